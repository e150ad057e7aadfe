/*
 * Drives the introduction pages with simulated touches and a manually advanced run loop, then
 * checks paging, the stored version, layout, disposal and the drawn pictures. A test opens the
 * screen on a stage sized by the current profile, sends touches through that stage, and runs the
 * clock with settle() before it reads the page and the strip's offset. The pages lie in one strip
 * that moves left, so page n rests at x = -n * W. Storage, layout settings and the application
 * version are process-wide, so the fixture makes the storage anew around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/shell/Common.h"
#include "app/shell/IntroduceScreen.h"
#include "app/shell/tests/AppStage.h"
#include "app/shell/tests/FilmScreens.h"
#include "engine/assets/StorageManager.h"
#include "engine/layout/Dimen.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/NativeApplication.h"
#include "platform/scene/ImageCompare.h"
#include "platform/scene/classic/Bitmap.h"
#include "platform/scene/classic/Stage.h"
#include "platform/tween/Juggler.h"

using kestrova::app::IntroduceScreen;

namespace {

// W and H are doubles, so that positions such as H / 3 (1334 / 3 = 444.67) are not truncated to
// whole pixels.
class IntroduceScreenTest : public apptest::AppStage {
 protected:
  void SetUp() override {
    AppStage::SetUp();
    // A fresh storage object keeps a version recorded by one test from hiding the pages in the
    // next.
    tarvine::StorageManager::resetInstance();
    tarvine::StorageManager::instance().setEnabled(true);
    useProfile(apptest::kProfiles[0]);
  }

  void TearDown() override {
    // Pending tweens go first, so that none is left to move the screen once it and its stage are
    // released.
    platform::Juggler::main().purge();
    screen.reset();
    stage.reset();
    tarvine::StorageManager::resetInstance();
    AppStage::TearDown();
  }

  // Replaces the stage, so it must run before open(), which adds the screen to whichever stage is
  // current. For "phone" the assets path becomes ui/phone and the stage measures 750 x 1334.
  void useProfile(const apptest::Profile& profile) {
    auto dimen = std::make_shared<tarvine::Dimen>();
    dimen->assetsPath = std::string("ui/") + profile.name;
    kestrova::app::Common::instance().setNativeDimen(dimen);
    stage = std::make_shared<platform::classic::Stage>(profile.w, profile.h, 0x484646);
    W = profile.w;
    H = profile.h;
  }

  // The screen on the stage with every picture loaded.
  void open() {
    screen = std::make_shared<IntroduceScreen>();
    stage->addChild(screen);
    platform::RunLoop::main().advance(16);
  }

  void touch(platform::TouchPhase phase, double x, double y) { stage->dispatchPointer({0, phase, x, y}); }
  // A finger down at x0, moved to x1 in `steps`, lifted after `ms` in all.
  void swipe(double x0, double x1, double ms, int steps = 4) {
    touch(platform::TouchPhase::Began, x0, H / 2);
    // Time passes before each move, so the gesture has a speed as well as a length. From 600 to
    // 375 in 600 ms and 4 steps, the moves land at 543.75, 487.5, 431.25 and 375, 150 ms apart;
    // the lift follows the last one with no further delay.
    for (int i = 1; i <= steps; ++i) {
      platform::RunLoop::main().advance(ms / steps);
      touch(platform::TouchPhase::Moved, x0 + (x1 - x0) * i / steps, H / 2);
    }
    touch(platform::TouchPhase::Ended, x1, H / 2);
  }
  void tap(double x, double y) {
    touch(platform::TouchPhase::Began, x, y);
    platform::RunLoop::main().advance(50);
    touch(platform::TouchPhase::Ended, x, y);
  }
  // Gives the slide after a lift time to end; the paging test expects the strip exactly on its
  // page after this.
  void settle() { platform::RunLoop::main().advance(250); }
  // The pictures the bitmaps under a display object show.
  static void collectPictures(const std::shared_ptr<platform::classic::DisplayObject>& node,
                              std::vector<platform::BitmapDataRef>& out) {
    // Walks the tree depth first. A bitmap ends its branch, and one that holds no picture adds
    // nothing to the list.
    if (auto bitmap = std::dynamic_pointer_cast<platform::classic::Bitmap>(node)) {
      if (bitmap->bitmapData()) out.push_back(bitmap->bitmapData());
      return;
    }
    if (auto box = std::dynamic_pointer_cast<platform::classic::DisplayObjectContainer>(node))
      for (int i = 0; i < box->numChildren(); ++i) collectPictures(box->getChildAt(i), out);
  }

  std::shared_ptr<platform::classic::Stage> stage;
  std::shared_ptr<IntroduceScreen> screen;
  double W = 0, H = 0;
};

TEST_F(IntroduceScreenTest, ShowsOncePerApplicationVersion) {
  EXPECT_TRUE(IntroduceScreen::isDisplay()) << "nothing stored after installation";
  open();
  int completes = 0;
  screen->addEventListener("complete", platform::makeListener([&](platform::Event&) { ++completes; }));
  ASSERT_NE(screen->startButton(), nullptr);
  const auto start = screen->startButton();
  // Five taps lead from page 0 to page 5. They are sent without settling in between, so a tap
  // during a slide has to count too.
  for (int i = 0; i < 5; ++i) tap(W / 2, H / 3);
  settle();
  ASSERT_EQ(screen->page(), 5);
  // The middle of the start control: its top edge lies at the fraction START_TOP of the stage
  // height.
  const double cx = W / 2, cy = H * IntroduceScreen::START_TOP + start->height() / 2;
  tap(cx, cy);
  tap(cx, cy);
  EXPECT_EQ(completes, 1) << "complete is sent once";
  EXPECT_FALSE(IntroduceScreen::isDisplay());
  EXPECT_EQ(tarvine::StorageManager::instance().getString("version", "__INTRODUCE"),
            platform::NativeApplication::DEFAULT_VERSION);

  // The pages return because the stored version no longer equals the running one.
  platform::NativeApplication::nativeApplication()->setVersionNumber("2.0.0");
  EXPECT_TRUE(IntroduceScreen::isDisplay()) << "a new version shows the pages again";
  // With the version back at the one stored above, a version change can no longer be the reason to
  // show the pages; the disabled storage has to be. Setting it back also leaves the shared
  // application object as it was for later tests.
  tarvine::StorageManager::instance().setEnabled(false);
  platform::NativeApplication::nativeApplication()->setVersionNumber(platform::NativeApplication::DEFAULT_VERSION);
  EXPECT_TRUE(IntroduceScreen::isDisplay()) << "without the cache the pages show every time";
}

TEST_F(IntroduceScreenTest, PagesLieSideBySideWithTheStartControlOnTheLast) {
  open();
  EXPECT_EQ(screen->totalPages(), 6);
  EXPECT_DOUBLE_EQ(screen->actualWidth(), 6 * W);
  EXPECT_EQ(screen->bitmapCount(), 7u);
  const auto start = screen->startButton();
  ASSERT_NE(start, nullptr);
  // The control is placed in strip coordinates: at W = 750 the sixth page begins at 3750, and the
  // control is centred within it.
  EXPECT_DOUBLE_EQ(start->x(), 5 * W + (W - start->width()) / 2);
  EXPECT_DOUBLE_EQ(start->y(), H * 0.86);
  EXPECT_EQ(screen->getChildIndex(start.get()), screen->numChildren() - 1) << "above every page";
}

TEST_F(IntroduceScreenTest, TapsFlicksAndDragsTurnPages) {
  open();
  struct Step {
    const char* what;
    double from, to, ms;  // a swipe; from == to: a tap
    int page;             // expected afterwards
  };
  // The steps share one screen, so each starts on the page the previous one left and their order
  // matters. Both speed and distance decide: 20% of the width in 120 ms turns the page, the same
  // 20% in 600 ms falls back, and 30% in 600 ms turns it.
  const Step steps[] = {
      {"flick right on the first page does nothing", 0.2, 0.6, 120, 0},
      {"tap turns to the next page", 0.5, 0.5, 50, 1},
      {"flick left turns to the next page", 0.7, 0.5, 120, 2},
      {"flick right turns back", 0.3, 0.5, 120, 1},
      {"slow drag left by 30% settles on the next page", 0.8, 0.5, 600, 2},
      {"slow drag left by 20% falls back", 0.8, 0.6, 600, 2},
      {"slow drag right by 30% settles on the previous page", 0.2, 0.5, 600, 1},
      {"slow drag right by 20% falls back", 0.2, 0.4, 600, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.from == s.to)
      tap(s.from * W, H / 3);
    else
      swipe(s.from * W, s.to * W, s.ms);
    settle();
    EXPECT_EQ(screen->page(), s.page);
    EXPECT_NEAR(screen->x(), -W * s.page, 1e-6);
  }
}

TEST_F(IntroduceScreenTest, TheStripIsClampedAndALastPageTapStaysPut) {
  open();
  swipe(0.1 * W, 0.9 * W, 600);
  // Read before any settling, so the strip must have been held at the edge during the drag itself,
  // not brought back afterwards.
  EXPECT_DOUBLE_EQ(screen->x(), 0) << "not pulled right of the first page";
  for (int i = 0; i < 5; ++i) tap(W / 2, H / 3);
  settle();
  ASSERT_EQ(screen->page(), 5);
  swipe(0.9 * W, 0.1 * W, 120);
  EXPECT_DOUBLE_EQ(screen->x(), -5 * W) << "not pulled left of the last page";
  settle();
  touch(platform::TouchPhase::Began, W / 2, H / 3);
  // A move of 8 pixels still counts as a tap, and there is no later page to turn to. The strip
  // rests at -3742 instead of -3750 on the phone, and the settling that follows must not pull it
  // back.
  touch(platform::TouchPhase::Moved, W / 2 + 8, H / 3);
  touch(platform::TouchPhase::Ended, W / 2 + 8, H / 3);
  settle();
  EXPECT_EQ(screen->page(), 5);
  EXPECT_DOUBLE_EQ(screen->x(), -5 * W + 8) << "the view stays where the finger left it";
}

TEST_F(IntroduceScreenTest, TouchesDoNotReachTheStageBeneath) {
  open();
  // Both the press and the lift must come back false, which is how the test tells that the screen
  // kept them.
  EXPECT_FALSE(stage->dispatchPointer({0, platform::TouchPhase::Began, W / 2, H / 2}));
  EXPECT_FALSE(stage->dispatchPointer({0, platform::TouchPhase::Ended, W / 2, H / 2}));
}

// Dispose releases the seven pictures whether the screen is still on the
// stage or was already taken off it (the editor left while it showed), and
// a second dispose has nothing left to do.
TEST_F(IntroduceScreenTest, DisposeReleasesThePicturesWithOrWithoutAParent) {
  for (bool onStage : {true, false}) {
    SCOPED_TRACE(onStage ? "on the stage" : "already removed");
    open();
    ASSERT_EQ(screen->bitmapCount(), 7u);
    // The references are gathered before the dispose, since the screen lets go of its pictures
    // then; holding them here makes it possible to ask each one afterwards whether it was
    // disposed.
    std::vector<platform::BitmapDataRef> pictures;
    for (int i = 0; i < screen->numChildren(); ++i) collectPictures(screen->getChildAt(i), pictures);
    ASSERT_EQ(pictures.size(), 7u);
    if (!onStage) stage->removeChild(screen.get());
    EXPECT_NO_THROW(screen->dispose());
    EXPECT_EQ(screen->parent(), nullptr);
    EXPECT_EQ(screen->bitmapCount(), 0u);
    for (const auto& picture : pictures) EXPECT_TRUE(picture->isDisposed());
    EXPECT_NO_THROW(screen->dispose());
  }
}

// Runs the picture comparison once per screen profile, on top of the same fixture.
class IntroduceScreenPictures : public IntroduceScreenTest,
                                public ::testing::WithParamInterface<apptest::Profile> {};

TEST_P(IntroduceScreenPictures, FirstAndLastPagesMatchTheirReferences) {
  // Takes the place of the phone stage that SetUp made, before the screen is opened on it.
  useProfile(GetParam());
  open();
  for (int page : {0, 5}) {
    while (screen->page() < page) tap(W / 2, H / 3);
    // A page caught in mid-slide would not match its reference, so the slide ends before the stage
    // is drawn. File names count pages from one: page 5 on the phone is introduce-phone-6.png.
    settle();
    auto picture = platform::BitmapData::create(static_cast<int>(W), static_cast<int>(H), false, 0);
    picture->draw(*stage);
    const std::string name = std::string("introduce-") + GetParam().name + "-" + std::to_string(page + 1) + ".png";
    std::string why;
    EXPECT_TRUE(platform::matchesReference(*picture, std::string(ANIMORA_SOURCE_DIR) + "/app/shell/tests/reference/" + name,
                                           std::string(ANIMORA_TEST_OUTPUT_DIR) + "/" + name, 8, 0.002, &why))
        << why;
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, IntroduceScreenPictures, ::testing::ValuesIn(apptest::kProfiles));

}  // namespace
