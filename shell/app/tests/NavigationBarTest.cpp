/*
 * Checks the base screen's set-up, the bar a screen builds and the lookup of pictures by name.
 * Most tests describe a bar in a BarSpec and pass it to show, which puts a BarScreen in a
 * navigation controller and window and loads its view. They then read frames, fonts and colours
 * from the bar's subviews, or tap its buttons and compare the tags the screen has recorded. The
 * expected frames assume a bar 375 wide and 44 high that starts at y 20.
 */
#include <gtest/gtest.h>

#include "ShellScreenFixture.h"
#include "platform/native/NavigationController.h"
#include "shell/app/BundleImage.h"
#include "shell/app/RootViewController.h"

using namespace platform::native;
using kestrova::shell::BundleImage;
using kestrova::shell::MyNavigationBar;
using kestrova::shell::MyNavitaionItem;
using kestrova::shell::RootViewController;

namespace {

// What a screen passes to its bar.
struct BarSpec {
  std::optional<std::string> title;
  // A null title view leaves the bar with its title text only.
  std::shared_ptr<ImageView> titleView;
  std::vector<MyNavitaionItem> left, right;
  std::optional<Font> font;
};

// A screen that builds its bar from its viewDidLoad, as the shell's screens do.
class BarScreen : public RootViewController {
 public:
  explicit BarScreen(BarSpec spec) : spec_(std::move(spec)) {}
  // The tags of the tapped items, in the order of the taps.
  std::vector<int> tapped;

 protected:
  void viewDidLoad() override {
    // The base has to run first: it paints the view dark grey, which would otherwise overwrite the
    // white set next.
    RootViewController::viewDidLoad();
    view()->setBackgroundColor(Color::white());
    createMyNavigationBarWithBgImageName(std::nullopt, spec_.title, spec_.titleView, spec_.left, spec_.right,
                                         platform::callable_fn(this, [this](Control& c) { tapped.push_back(c.tag()); }),
                                         Color::rgb(255, 94, 96), Color::white(), spec_.font);
  }

 private:
  BarSpec spec_;
};

class NavigationBarTest : public ShellScreenFixture {
 protected:
  std::shared_ptr<BarScreen> show(BarSpec spec) {
    auto screen = std::make_shared<BarScreen>(std::move(spec));
    nav = NavigationController::withRoot(screen);
    window->setRootViewController(nav);
    // Asking for the view makes sure viewDidLoad has run, so the bar exists when show returns.
    screen->view();
    return screen;
  }
  std::shared_ptr<NavigationController> nav;
};

}  // namespace

TEST_F(NavigationBarTest, TheBaseSetUpHidesThePlatformBarAndMakesTheStatusBarLight) {
  // A plain base screen is used here, since BarScreen would change the background and build a bar.
  auto screen = std::make_shared<RootViewController>();
  auto navigation = NavigationController::withRoot(screen);
  window->setRootViewController(navigation);
  screen->view();
  EXPECT_TRUE(navigation->isNavigationBarHidden());
  EXPECT_EQ(StatusBar::style(), StatusBarStyle::LightContent);
  EXPECT_FALSE(screen->automaticallyAdjustsScrollViewInsets());
  EXPECT_EQ(screen->view()->backgroundColor(), Color::rgb(51, 51, 51));
  EXPECT_EQ(screen->navigation(), nullptr) << "no bar until the screen builds one";
}

TEST_F(NavigationBarTest, ATitleOnlyBarShowsItsTitleCentredInTheGivenFontAndColour) {
  auto screen = show({"登录", nullptr, {}, {}, Font::boldSystem(15)});
  auto bar = screen->navigation();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->frame(), (Rect{0, 20, 375, 44}));
  EXPECT_EQ(bar->backgroundColor(), Color::rgb(255, 94, 96));
  EXPECT_EQ(bar->superview(), screen->view());
  EXPECT_EQ(screen->view()->subviews().back(), bar) << "on top of what the screen added";
  // The background comes first and the title after it, so the title is drawn on top; the tests
  // find both by these positions.
  ASSERT_EQ(bar->subviews().size(), 2u);
  auto background = std::dynamic_pointer_cast<ImageView>(bar->subviews()[0]);
  ASSERT_TRUE(background);
  EXPECT_EQ(background->frame(), (Rect{0, 0, 375, 44}));
  // No picture name was given, so the background view is there but empty.
  EXPECT_EQ(background->image(), nullptr);
  auto title = std::dynamic_pointer_cast<Label>(bar->subviews()[1]);
  ASSERT_TRUE(title);
  // The label spans the whole bar, which makes its centred text sit in the middle of the screen's
  // width.
  EXPECT_EQ(title->frame(), (Rect{0, 0, 375, 44}));
  EXPECT_EQ(title->text(), "登录");
  EXPECT_EQ(title->font(), Font::boldSystem(15));
  EXPECT_EQ(title->textColor(), Color::white());
  EXPECT_EQ(title->textAlignment(), TextAlignment::Center);
  EXPECT_TRUE(title->backgroundColor().isClear());
  expectPicture("title-bar.png");
}

TEST_F(NavigationBarTest, WithoutATitleFontTheTitleIsBoldTwenty) {
  auto screen = show({"注册", nullptr, {}, {}, std::nullopt});
  // Subview 1 is the title label, behind it lies the background at 0.
  auto title = std::dynamic_pointer_cast<Label>(screen->navigation()->subviews()[1]);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->font(), Font::boldSystem(20));
}

TEST_F(NavigationBarTest, ATallTitleViewIsCentredOnTheBarAndDrawnAspectFit) {
  auto logo = std::make_shared<ImageView>(Rect{0, 0, 100, 10000}, BundleImage::imageWithBundleName("toplogo"));
  ASSERT_TRUE(logo->image());
  auto screen = show({"", logo, {}, {}, Font::boldSystem(15)});
  // Only the position changes, not the size. The middle of the bar is at 187.5 and 22, so x is
  // 187.5 - 50 = 137.5 and y is 22 - 5000 = -4978.
  EXPECT_EQ(logo->frame(), (Rect{375.0 / 2 - 50, -4978, 100, 10000}));
  EXPECT_EQ(logo->contentMode(), ContentMode::AspectFit);
  EXPECT_EQ(logo->superview(), screen->navigation());
  expectPicture("logo-bar.png");
}

TEST_F(NavigationBarTest, ItemButtonsLineUpFromTheirEdges) {
  MyNavitaionItem plain{"菜单", "", ""};
  MyNavitaionItem pictured{"", "item", "item"};
  auto screen = show({std::nullopt, nullptr, {plain, pictured}, {pictured, pictured}, std::nullopt});
  auto bar = screen->navigation();
  // Left items are tagged from 1000 and right items from 2000. The first right item ends at 345 +
  // 20 = 365, 10 short of the bar's end, and the second starts 30 further left: its width of 20
  // and a gap of 10. Pictured items are 20 wide and two thirds of that high, about 13.3.
  struct Case {
    int tag;
    Rect frame;
    double fontSize;
  } cases[] = {
      {1000, {15, 16, 25, 12}, 12},
      {1001, {10 + 10, 12, 20, 20.0 * 2 / 3}, 12},
      {2000, {345, 12, 20, 20.0 * 2 / 3}, 14},
      {2001, {315, 12, 20, 20.0 * 2 / 3}, 14},
  };
  for (const auto& c : cases) {
    auto button = std::dynamic_pointer_cast<Button>(bar->viewWithTag(c.tag));
    ASSERT_TRUE(button) << c.tag;
    EXPECT_EQ(button->frame(), c.frame) << c.tag;
    EXPECT_EQ(button->titleFont(), Font::system(c.fontSize)) << c.tag;
  }
  auto grey = std::dynamic_pointer_cast<Button>(bar->viewWithTag(1000));
  EXPECT_EQ(grey->title(), "菜单");
  EXPECT_EQ(grey->titleColor(), Color::gray()) << "an item without a picture has a grey title";
  EXPECT_EQ(grey->backgroundImage(), nullptr);
  // An item with a picture keeps a black title colour, unlike the grey of the text item.
  EXPECT_EQ(std::dynamic_pointer_cast<Button>(bar->viewWithTag(2001))->titleColor(), Color::black());
  ASSERT_TRUE(std::dynamic_pointer_cast<Button>(bar->viewWithTag(2001))->backgroundImage());

  driver->tap(*bar->viewWithTag(2001));
  // The point is in window coordinates, so y 42 is 22 within the bar. Button 1000 covers x 15 to
  // 40 and button 1001 starts at 20, which leaves x 17 to button 1000 alone.
  driver->tap(Point{17, 20 + 22});  // the part of 1000 that 1001 (laid over it) leaves free
  EXPECT_EQ(screen->tapped, (std::vector<int>{2001, 1000}));
}

TEST_F(NavigationBarTest, PicturesComeFromTheApplicationAndItsBundleAndStretchFromTheirMiddle) {
  auto cap = BundleImage::resizedImageWithName("cap");
  ASSERT_TRUE(cap);
  // The caps are the left and top parts that keep their size when the picture is stretched.
  EXPECT_EQ(cap->leftCapWidth(), 12);
  EXPECT_EQ(cap->topCapHeight(), 7);
  EXPECT_TRUE(BundleImage::imageWithBundleName("back"));
  EXPECT_TRUE(BundleImage::imageWithBundleName("add"));
  // Unknown and empty names, relative and absolute paths all have to give null. So does "item",
  // although the item buttons in the test above do get a picture under that name.
  for (std::string missing : {"nothing", "", "../app/item", "item", "/etc/passwd"}) {
    EXPECT_EQ(BundleImage::imageWithBundleName(missing), nullptr) << missing;
  }
  EXPECT_EQ(BundleImage::imageWithName("../storage/x"), nullptr);
  // A missing picture gives null here too, before any caps could be set on it.
  EXPECT_EQ(BundleImage::resizedImageWithName("nothing"), nullptr);
}
