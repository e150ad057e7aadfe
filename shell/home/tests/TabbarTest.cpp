/*
 * Checks the tab bar by itself: its layout, which icon is highlighted, and what it reports to the
 * screen under it. The fixture puts the shared bar and its separate create button into the window
 * and sets a Recorder as delegate, which writes each call down as text. Taps go in through
 * `driver`; the tests then compare the recorded calls with the highlighted icons. Login state
 * matters, since items 2 and 4 report differently without one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/native/ImageView.h"
#include "shell/app/BundleImage.h"
#include "shell/home/MyTabbar.h"
#include "shell/home/tests/HomeFixture.h"

namespace {

using kestrova::shell::BundleImage;
using kestrova::shell::MyTabbar;
using platform::native::ImageView;
using platform::native::Point;
using platform::native::Rect;

// Exact comparison, pixel by pixel. The sizes are compared first because the loops run over the
// first picture's size and would read outside a smaller second one. Both images must have pixels.
bool samePixels(const platform::native::Image& a, const platform::native::Image& b) {
  const auto& pa = *a.pixels();
  const auto& pb = *b.pixels();
  if (pa.width() != pb.width() || pa.height() != pb.height()) return false;
  for (int y = 0; y < pa.height(); ++y)
    for (int x = 0; x < pa.width(); ++x)
      if (pa.getPixel32(x, y) != pb.getPixel32(x, y)) return false;
  return true;
}

// Writes down what the bar asks of the screen under it.
struct Recorder : platform::Object, kestrova::shell::MyTabbarDelegate {
  void tag(int index) override { calls.push_back("tag " + std::to_string(index)); }
  void doubleTag(int index) override { calls.push_back("doubleTag " + std::to_string(index)); }
  void ToAir() override { calls.push_back("ToAir"); }
  std::vector<std::string> calls;
};

class TabbarTest : public home_test::HomeWorld {
 protected:
  void SetUp() override {
    HomeWorld::SetUp();
    build();
  }
  // The button is added after the bar and to the window itself, so it lies over the bar's upper
  // edge. The fixture's `recorder` member keeps the delegate alive for the length of a test.
  void build() {
    bar = MyTabbar::sharedMyTabbar();
    bar->createMyTabbar();
    recorder = std::make_shared<Recorder>();
    bar->setDelegate(recorder);
    window->addSubview(bar);
    window->addSubview(bar->imgaeView());
  }
  // The names of the pictures the four icons show, "" for none.
  std::vector<std::string> icons() const {
    static const char* names[] = {"myhome", "moments", "discover", "me"};
    std::vector<std::string> shown;
    // Icons carry tags 89 to 92, that is j + 88 for items 1 to 4. Each is identified by comparing
    // its pixels with the plain and the "_hover" picture of that item, since an image does not
    // tell its name here.
    for (int j = 1; j <= 4; ++j) {
      auto icon = std::dynamic_pointer_cast<ImageView>(bar->viewWithTag(j + 88));
      std::string name;
      for (const std::string suffix : {"", "_hover"}) {
        const std::string candidate = names[j - 1] + suffix;
        auto image = BundleImage::imageWithBundleName(candidate);
        if (icon && icon->image() && image && samePixels(*icon->image(), *image))
          name = candidate;
      }
      shown.push_back(name);
    }
    return shown;
  }
  Point itemCentre(int tag) const { return bar->viewWithTag(tag)->frameInWindow().center(); }

  std::shared_ptr<MyTabbar> bar;
  std::shared_ptr<Recorder> recorder;
};

TEST_F(TabbarTest, LaysOutFourItemsAroundTheCreateButton) {
  EXPECT_EQ(bar->frame(), (Rect{0, 618, 375, 49}));
  // Four items of 77.25 take 309 of the 375 points and leave a gap of 66 in the middle, from 154.5
  // to 220.5, for the 63-point button.
  const double xs[] = {0, 77.25, 220.5, 297.75};
  // The sizes alone are compared; where an icon lies is checked through its centre, the middle of
  // a 77.25 by 49 item.
  const Rect iconFrames[] = {{0, 0, 23, 38}, {0, 0, 37, 37}, {0, 0, 25, 38}, {0, 0, 27, 39}};
  for (int i = 0; i < 4; ++i) {
    auto item = bar->viewWithTag(i + 1);
    ASSERT_TRUE(item) << i;
    EXPECT_EQ(item->frame(), (Rect{xs[i], 0, 77.25, 49})) << i;
    auto icon = item->viewWithTag(i + 89);
    ASSERT_TRUE(icon) << i;
    EXPECT_EQ(icon->frame().size(), iconFrames[i].size()) << i;
    EXPECT_EQ(icon->center(), (Point{77.25 / 2, 24.5})) << i;
  }
  EXPECT_EQ(bar->backgroundColor(), platform::native::Color::rgb(247, 247, 247));
  ASSERT_TRUE(bar->imgaeView());
  // The button is centred on (187.5, 637), so its top is at 605.5, 12.5 points above the bar's top
  // at 618.
  EXPECT_EQ(bar->imgaeView()->frame(), (Rect{187.5 - 31.5, 637 - 31.5, 63, 63}));
  EXPECT_FALSE(bar->imgaeView()->isDescendantOf(*bar)) << "the button is the screen's, above the bar";
  EXPECT_TRUE(bar->imgaeView()->image()) << "the bundle's \"add\" picture";
  EXPECT_EQ(icons(), (std::vector<std::string>{"myhome_hover", "moments", "discover", "me"}));
}

TEST_F(TabbarTest, SelectionShowsOneIconOrNone) {
  struct Case {
    int k;
    std::vector<std::string> icons;
  };
  // Items are numbered 1 to 4, so 0 and 5 match none and clear the highlight. The last row shows
  // that a selection after that works again.
  const Case cases[] = {
      {3, {"myhome", "moments", "discover_hover", "me"}},
      {4, {"myhome", "moments", "discover", "me_hover"}},
      {0, {"myhome", "moments", "discover", "me"}},
      {5, {"myhome", "moments", "discover", "me"}},
      {1, {"myhome_hover", "moments", "discover", "me"}},
  };
  for (const auto& c : cases) {
    bar->selectItemWithIndex(c.k);
    EXPECT_EQ(icons(), c.icons) << c.k;
  }
}

TEST_F(TabbarTest, TapsWithoutLogin) {
  struct Case {
    int item;
    bool twice;
    std::vector<std::string> calls;
    std::vector<std::string> icons;
  };
  // The rows run in order on one bar, so the highlight carries over. Without a login items 2 and 4
  // report 4, which is no tab's index, and the highlight stays on item 3 from the first row. A
  // double tap reports "tag" for its first tap and then "doubleTag".
  const Case cases[] = {
      {3, false, {"tag 2"}, {"myhome", "moments", "discover_hover", "me"}},
      {2, false, {"tag 4"}, {"myhome", "moments", "discover_hover", "me"}},
      {4, false, {"tag 4"}, {"myhome", "moments", "discover_hover", "me"}},
      {4, true, {"tag 4", "doubleTag 4"}, {"myhome", "moments", "discover_hover", "me"}},
      {1, false, {"tag 0"}, {"myhome_hover", "moments", "discover", "me"}},
      {1, true, {"tag 0", "doubleTag 0"}, {"myhome_hover", "moments", "discover", "me"}},
  };
  for (const auto& c : cases) {
    recorder->calls.clear();
    advance(1000);  // apart from the previous case's taps
    if (c.twice) driver->doubleTap(itemCentre(c.item));
    else driver->tap(itemCentre(c.item));
    EXPECT_EQ(recorder->calls, c.calls) << c.item << (c.twice ? " twice" : "");
    EXPECT_EQ(icons(), c.icons) << c.item;
  }
}

TEST_F(TabbarTest, TapsWithLogin) {
  login();
  driver->tap(itemCentre(3));
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"tag 2"}));
  EXPECT_EQ(icons(), (std::vector<std::string>{"myhome", "moments", "discover_hover", "me"}));
  advance(1000);
  recorder->calls.clear();
  driver->doubleTap(itemCentre(4));
  // With a login item 4 reports its own index, 3, and takes the highlight, where without one it
  // reported 4 and left the highlight alone.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"tag 3", "doubleTag 3"}));
  EXPECT_EQ(icons(), (std::vector<std::string>{"myhome", "moments", "discover", "me_hover"}));
}

TEST_F(TabbarTest, CreateButtonReachesTheDelegateWithOrWithoutLogin) {
  driver->tap(bar->imgaeView()->frameInWindow().center());
  advance(1000);
  login();
  // y 612 lies between the button's top at 605.5 and the bar's top at 618, so the button has to
  // take touches outside the bar's frame.
  driver->tap(Point{187.5, 612});  // above the bar: the button straddles its edge
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"ToAir", "ToAir"}));
}

TEST_F(TabbarTest, AGoneDelegateGetsNothing) {
  // Releases the fixture's reference while the bar still has the delegate set. There is no value
  // to compare: reaching SUCCEED() after both taps is the result.
  recorder.reset();
  driver->tap(itemCentre(1));
  driver->tap(bar->imgaeView()->frameInWindow().center());
  SUCCEED();
}

TEST_F(TabbarTest, OneBarForTheProcess) {
  EXPECT_EQ(MyTabbar::sharedMyTabbar(), bar);
  startWorld(home_test::kPlus);
  // The fixture still holds the old bar, so the new one cannot have the same address and the
  // pointer comparison means what it says. On this profile the bar's top is at 687, which is 736
  // less 49.
  auto fresh = MyTabbar::sharedMyTabbar();
  EXPECT_NE(fresh, bar) << "a reset makes a fresh bar";
  EXPECT_EQ(fresh->frame(), (Rect{0, 687, 414, 49}));
}

TEST_F(TabbarTest, Picture) {
  // Taken straight after build(), with no tap, so the picture shows the first item highlighted.
  expectPicture("tabbar-phone.png");
}

}  // namespace
