/*
 * Covers the shell's two buttons and its helpers for markup, cache pruning and the device id. The
 * button tests put a control into the fixture's window, send touches and count the actions that
 * arrive. The helper tests call ObjectHelpers directly; pruning works on the cache folder that the
 * fixture has set for the test.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "ShellScreenFixture.h"
#include "platform/native/DeviceId.h"
#include "shell/app/KSVButton.h"
#include "shell/app/MyButton.h"
#include "shell/app/ObjectHelpers.h"

using namespace platform::native;
using kestrova::shell::KSVButton;
using kestrova::shell::MyButton;
using kestrova::shell::ObjectHelpers;
namespace fs = std::filesystem;

namespace {
class WidgetsTest : public ShellScreenFixture {
 protected:
  void TearDown() override {
    platform::native::DeviceId::reset();
    ShellScreenFixture::TearDown();
  }
};
}  // namespace

TEST_F(WidgetsTest, TheBackButtonShowsItsBundlePictureAndWhiteTitleAndSendsItsAction) {
  int taps = 0;
  window->setBackgroundColor(Color::rgb(255, 94, 96));
  auto back = KSVButton::initWithFrame({10, 20, 44, 44}, "back", "返回",
                                       platform::callable_fn(owner.get(), [&taps] { ++taps; }));
  window->addSubview(back);
  EXPECT_EQ(back->frame(), (Rect{10, 20, 44, 44}));
  EXPECT_EQ(back->title(), "返回");
  EXPECT_EQ(back->titleColor(), Color::white());
  EXPECT_EQ(back->titleFont(), Font::system(15));
  ASSERT_TRUE(back->image());
  EXPECT_EQ(back->image()->size(), (Size{22, 22}));
  driver->tap(*back);
  EXPECT_EQ(taps, 1);
  // An unknown picture name leaves the button without an image and is no error. It is never added
  // to the window, so the reference picture doesn't show it.
  auto none = KSVButton::initWithFrame({0, 0, 44, 44}, "no-such-picture", "x", {});
  EXPECT_EQ(none->image(), nullptr);
  expectPicture("back-button.png");
}

TEST_F(WidgetsTest, AButtonThatNeverHighlightsStillSendsItsActions) {
  int taps = 0;
  auto button = std::make_shared<MyButton>(ButtonType::Custom, Rect{0, 100, 100, 40});
  button->addTarget(Control::Action(platform::callable_fn(owner.get(), [&taps] { ++taps; })),
                    ControlEvent::TouchUpInside);
  window->addSubview(button);
  // The touch is sent in two halves, so that the highlight can be checked while the finger is
  // still down.
  window->sendTouch(TouchPhase::Began, {50, 120});
  EXPECT_FALSE(button->isHighlighted());
  window->sendTouch(TouchPhase::Ended, {50, 120});
  EXPECT_EQ(taps, 1);
}

// The results are those of cutting the text at each bracket of either kind and keeping every other
// piece, starting with the first. "a>b<c>d" gives a, b, c, d, of which a and c stay.
TEST_F(WidgetsTest, MarkupIsStrippedPieceByPiece) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"<p>手机号已注册</p>", "手机号已注册"},
      {"no brackets", "no brackets"},
      {"a>b<c>d", "ac"},  // a lone ">" swaps what counts as inside
      {"a<b", "a"},
      {"a>b", "a"},
      {"", ""},
      {"<<x>>y", "xy"},
  };
  for (const auto& c : cases) EXPECT_EQ(ObjectHelpers::removeHTML(c.in), c.out) << c.in;
}

TEST_F(WidgetsTest, CachePruningKeepsTheFirstAndTheLastFourEntries) {
  fs::path caches = root / "cache";
  auto make = [&](int files) {
    fs::remove_all(caches);
    fs::create_directories(caches);
    for (int i = 0; i < files; ++i) std::ofstream(caches / ("f" + std::to_string(i))) << "x";
  };
  make(6);
  ObjectHelpers::deleteCaches();
  // Six entries are too few for pruning, so even f1, which is neither first nor among the last
  // four, stays.
  EXPECT_EQ(std::distance(fs::directory_iterator(caches), fs::directory_iterator()), 6);
  make(10);
  ObjectHelpers::deleteCaches();
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(caches)) left.push_back(e.path().filename().string());
  // A directory iterator promises no order, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"f0", "f6", "f7", "f8", "f9"}));

  // A folder among the entries goes with everything in it.
  make(0);
  // Removing b takes c and both files along, so the pruning must cope with listed entries that are
  // already gone.
  fs::create_directories(caches / "b" / "c");
  for (const char* f : {"a", "b/c/1", "b/c/2", "d", "e", "f", "g"}) std::ofstream(caches / f) << "x";
  // Listed: a, b, b/c, b/c/1, b/c/2, d, e, f, g -> 1..4 go.
  ObjectHelpers::deleteCaches();
  EXPECT_TRUE(fs::exists(caches / "a"));
  EXPECT_FALSE(fs::exists(caches / "b"));
  for (const char* f : {"d", "e", "f", "g"}) EXPECT_TRUE(fs::exists(caches / f)) << f;
}

TEST_F(WidgetsTest, TheDeviceIdIsOneStableUuidText) {
  std::string id = ObjectHelpers::getUuid();
  // 32 hex digits and four dashes.
  EXPECT_EQ(id.size(), 36u);
  EXPECT_TRUE(platform::native::DeviceId::isWellFormed(id));
  platform::native::DeviceId::reset();
  // The same id after a reset shows that reset does not lead to a new one.
  EXPECT_EQ(ObjectHelpers::getUuid(), id);
}
