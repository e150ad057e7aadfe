// The control overlay's gestures on their own, over a recording stand-in
// of the overlay's narrow side: what taps and drags ask of the overlay.

#include <gtest/gtest.h>

#include "shell/web/PlayerGestures.h"
#include "shell/web/SystemVolume.h"
#include "shell/web/tests/PlayerHostRecorder.h"

namespace kestrova::shell::testing {
namespace {

using Asked = std::vector<std::string>;
using platform::native::Point;

// The gestures are built on a reference to the recorder, so the recorder must be made first and
// released last.
class PlayerGesturesTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    host = std::make_unique<PlayerHostRecorder>(platform::native::Rect{0, 20, 375, 375.0 / 16 * 9});
    gestures = std::make_unique<PlayerGestures>(*host);
  }
  void TearDown() override {
    gestures.reset();
    host.reset();
    PlayerTest::TearDown();
  }
  // A pan at a point of the overlay (the stand-in's frame starts at y 20).
  PanEvent pan(PanState state, Point translation, Point velocity, Point at, int touches = 1) const {
    // The event carries a window point, and the recorder's inMediaControl takes the 20 off again:
    // {170, 100} goes in as {170, 120} and comes back as {170, 100}.
    return {state, touches, translation, velocity, {at.x, at.y + 20}};
  }
  void down(Point at) { gestures->touchDown({at.x, at.y + 20}); }

  std::unique_ptr<PlayerHostRecorder> host;
  std::unique_ptr<PlayerGestures> gestures;
};

TEST_F(PlayerGesturesTest, TapsShowOrHideTheBarsAndToggleWhatThePlayerDoes) {
  struct Case {
    const char* what;
    int taps;
    bool barsUp, menuOpen, playing, toPlay;
    Asked asked;
  };
  // One tap only turns the bars around, and asks for the menu to close only if one is open. Two
  // taps read the player first, then pause if it plays or is still meant to play, and start it
  // only when neither holds; they ask for the menu to close even when none is open.
  const Case cases[] = {
      {"one tap, bars down", 1, false, false, false, false, {"showControl"}},
      {"one tap, bars up", 1, true, false, false, false, {"hideControl"}},
      {"one tap, bars up, a menu open", 1, true, true, false, false, {"closeOpenMenu", "hideControl"}},
      {"two taps, playing", 2, false, false, true, false, {"readPlaying", "closeOpenMenu", "pauseButtonTapped"}},
      {"two taps, waiting to play", 2, false, false, false, true,
       {"readPlaying", "closeOpenMenu", "pauseButtonTapped"}},
      {"two taps, paused", 2, true, true, false, false, {"readPlaying", "closeOpenMenu", "playButtonTapped"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host->barsUp = c.barsUp;
    host->menuOpen = c.menuOpen;
    host->video->playing = c.playing;
    host->toPlay = c.toPlay;
    gestures->tap(c.taps);
    EXPECT_EQ(host->take(), c.asked);
  }
}

TEST_F(PlayerGesturesTest, AHorizontalDragSeeksAndEndsAsTheSlidersRelease) {
  struct Case {
    const char* what;
    bool live;
    PanState last;
    double endX;
    Asked atStart, atEnd;
  };
  // Only a release inside counts as a seek: the end at x 180 goes to sliderTouchUpInside, while x
  // 40 and a cancelled drag both go to sliderTouchUpOutSide. A live video still asks to start
  // seeking, but its release reaches neither.
  const Case cases[] = {
      {"released inside", false, PanState::Ended, 180, {"closeOpenMenu", "startSeeking"},
       {"closeOpenMenu", "sliderTouchUpInside"}},
      {"released at the edge", false, PanState::Ended, 40, {"closeOpenMenu", "startSeeking"},
       {"closeOpenMenu", "sliderTouchUpOutSide"}},
      {"cancelled", false, PanState::Cancelled, 180, {"closeOpenMenu", "startSeeking"},
       {"closeOpenMenu", "sliderTouchUpOutSide"}},
      {"a live video does not seek", true, PanState::Ended, 180, {"closeOpenMenu", "startSeeking"},
       {"closeOpenMenu"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host->live = c.live;
    host->controls().progressSlider->setMaximumValue(200);
    host->controls().progressSlider->setValue(100);
    // Hidden beforehand, so that the check after the first pan tells whether the pan itself showed
    // the hint.
    host->controls().sliderHintView->setHidden(true);
    down({150, 100});
    gestures->pan(pan(PanState::Began, {20, 2}, {500, 0}, {170, 100}));
    EXPECT_EQ(gestures->panType(), PanKind::Seek);
    EXPECT_EQ(gestures->originSliderValue(), 100);
    EXPECT_EQ(host->controls().sliderHintView->isHidden(), c.live);
    EXPECT_EQ(host->take(), c.atStart);
    gestures->pan(pan(c.last, {30, 2}, {0, 0}, {c.endX, 100}));
    EXPECT_EQ(host->take(), c.atEnd);
    EXPECT_EQ(gestures->panType(), PanKind::Undecided);
    // -1 marks that no drag is under way; during the drag this held 100, where the slider stood at
    // the start.
    EXPECT_EQ(gestures->originSliderValue(), -1);
    advance(600);
    EXPECT_TRUE(host->controls().sliderHintView->isHidden()) << "the hint fades out by the gestures' own call";
    // The alpha is back at 1 after the fade, or the hint would be transparent the next time it is
    // shown.
    EXPECT_EQ(host->controls().sliderHintView->alpha(), 1);
  }
}

TEST_F(PlayerGesturesTest, ABrightnessDragStopsTheFadeAndAsksForItAgainWhenReleased) {
  // Where the vertical drag begins picks what it changes: x 100 of the 375 wide overlay gives
  // brightness, and x 300 further down gives the volume.
  down({100, 100});
  gestures->pan(pan(PanState::Began, {0, -10}, {0, -1500}, {100, 90}));
  EXPECT_EQ(gestures->panType(), PanKind::Brightness);
  EXPECT_NEAR(SystemVolume::brightness(), 0.6, 1e-12);
  EXPECT_FALSE(host->controls().brightnessView->isHidden());
  gestures->pan(pan(PanState::Ended, {0, -10}, {0, 0}, {100, 90}));
  // The record spans both pans: the first two calls come from the start of the drag, the last two
  // from its release.
  EXPECT_EQ(host->take(), (Asked{"closeOpenMenu", "cancelBrightnessFade", "closeOpenMenu", "hideBrightnessLater"}));

  down({300, 100});
  gestures->pan(pan(PanState::Began, {0, 10}, {0, 1300}, {300, 110}, 2));
  EXPECT_EQ(host->take(), Asked{}) << "two fingers change nothing";
  gestures->pan(pan(PanState::Began, {0, 10}, {0, 1300}, {300, 110}));
  EXPECT_EQ(gestures->panType(), PanKind::Volume);
  EXPECT_NEAR(SystemVolume::volume(), 0.4, 1e-12);
}

}  // namespace
}  // namespace kestrova::shell::testing
