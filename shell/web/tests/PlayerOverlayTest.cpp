#include <cmath>

#include "shell/web/PlayerMenus.h"
#include "shell/web/tests/PlayerTestSupport.h"

namespace kestrova::shell::testing {
namespace {

using Bars = VVPlayerMediaControl::BarsState;
using Timer = VVPlayerMediaControl::DisplayTimerState;

TEST_F(PlayerTest, TotalTimeShowsHoursFromOneHourOn) {
  struct Case {
    double total;
    const char* shown;
    bool longTime;
  };
  // Fractions of a second are dropped, not rounded: 3599.6 stays "59:59" and does not turn into an
  // hour, while the slider keeps the exact total. 7322 is 2 * 3600 + 2 * 60 + 2, hence "02:02:02".
  const Case cases[] = {{3599.6, "59:59", false}, {3600.0, "01:00:00", true}, {3600.5, "01:00:00", true},
                        {0, "00:00", false},       {75.9, "01:15", false},      {7322, "02:02:02", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    // Ending the previous overlay stops its timers and takes its observers off the shared
    // notification center before the next one is made.
    if (overlay) overlay->endPlay();
    standIn(c.total, 0);
    prepared();
    EXPECT_EQ(overlay->controls().progressSlider->maximumValue(), c.total);
    EXPECT_EQ(overlay->totalTimeStr(), c.shown);
    EXPECT_EQ(overlay->isLongTime(), c.longTime);
  }
}

TEST_F(PlayerTest, ReadyStartsPlayingWithBarsDownAndTheDisplayRunning) {
  standIn();
  EXPECT_TRUE(overlay->controls().playerLoadingView->isAnimating());
  EXPECT_FALSE(overlay->controls().progressSlider->isEnabled());
  EXPECT_EQ(overlay->displayTimerState(), Timer::None);
  prepared("");
  EXPECT_EQ(overlay->controls().titleLabel->text(), "没有title");
  EXPECT_TRUE(overlay->controls().titleLabel->isHidden());
  EXPECT_FALSE(overlay->controls().playerLoadingView->isAnimating());
  EXPECT_TRUE(overlay->controls().progressSlider->isEnabled());
  EXPECT_TRUE(stand->playing);
  EXPECT_TRUE(overlay->isToPlay());
  EXPECT_EQ(overlay->barsState(), Bars::Hidden);
  EXPECT_EQ(overlay->displayTimerState(), Timer::Running);
  // The labels are filled by the running display, so it needs a moment: 100 s and 200 s read as
  // "01:40" and "03:20".
  advance(100);
  EXPECT_EQ(overlay->controls().timeLabel->text(), "01:40");
  EXPECT_EQ(overlay->controls().alltimeLabel->text(), "03:20");
  EXPECT_TRUE(overlay->controls().playButton->isHidden());
  EXPECT_FALSE(overlay->controls().pauseButton->isHidden());
}

TEST_F(PlayerTest, BufferBarRoundsBothTimesAndShowsNothingForAZeroTotal) {
  struct Case {
    double buffered, total;
    float progress;
  };
  // Both times are rounded before dividing: 10.4 of 20.6 gives 10 / 21. A total of 0.4 rounds to 0
  // as well, and then the bar is empty instead of showing the result of a division by zero.
  const Case cases[] = {{10.4, 20.6, 10.0f / 21.0f}, {0, 0, 0}, {0.3, 0.4, 0}, {5, 10, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    if (overlay) overlay->endPlay();
    standIn(c.total, 0);
    stand->buffered = c.buffered;
    overlay->refreshMediaControl();
    EXPECT_FLOAT_EQ(overlay->controls().bufferProgressView->progress(), c.progress);
  }
}

TEST_F(PlayerTest, TapShowsTheBarsWhichHideFiveSecondsLater) {
  standIn();
  prepared();
  advance(10);
  const auto middle = overlay->frameInWindow().center();
  driver->tap(middle);
  advance(299);
  EXPECT_EQ(overlay->barsState(), Bars::Hidden);  // a double tap may still follow
  advance(1);
  EXPECT_EQ(overlay->barsState(), Bars::Appearing);
  EXPECT_FALSE(overlay->controls().topControlView->isHidden());
  // The fade-in takes 0.5 s and the hide is due 5 s after it ends, 5500 ms from its start: 510 +
  // 4980 = 5490 still shows the bars, 30 more starts the fade-out.
  advance(510);
  EXPECT_EQ(overlay->barsState(), Bars::Shown);
  advance(4980);
  EXPECT_EQ(overlay->barsState(), Bars::Shown);
  advance(30);
  EXPECT_EQ(overlay->barsState(), Bars::Disappearing);
  advance(510);
  EXPECT_EQ(overlay->barsState(), Bars::Hidden);
  EXPECT_TRUE(overlay->controls().bottomControlView->isHidden());
  EXPECT_EQ(overlay->displayTimerState(), Timer::Parked);
  // A tap while shown hides at once.
  overlay->handleTapGesture(1);
  // Called directly, the tap skips the 300 ms wait for a second one; 520 ms let the fade-in
  // finish, so the next tap finds the bars shown.
  advance(520);
  overlay->handleTapGesture(1);
  EXPECT_EQ(overlay->barsState(), Bars::Disappearing);
}

TEST_F(PlayerTest, ShowDuringTheFadeOutIsRetriedAndHidesFiveSecondsAfterTheFadeIn) {
  standIn();
  prepared();
  overlay->showControl();
  advance(520);
  overlay->hideControl();
  ASSERT_EQ(overlay->barsState(), Bars::Disappearing);
  overlay->showControl();  // asks again in 0.2 s
  // The retry repeats every 0.2 s until the fade-out is over: those at 0.2 s and 0.4 s come too
  // early. The fade-in then runs from 0.6 s to 1.1 s, which puts the hide at 6.1 s, between the
  // checks at 6.07 s and 6.17 s.
  advance(200);
  EXPECT_EQ(overlay->barsState(), Bars::Disappearing);
  advance(420);  // fade-out ended at 0.5 s; the retry at 0.6 s starts the fade-in
  EXPECT_EQ(overlay->barsState(), Bars::Appearing);
  advance(500);
  ASSERT_EQ(overlay->barsState(), Bars::Shown);
  advance(4950);
  EXPECT_EQ(overlay->barsState(), Bars::Shown);
  advance(100);
  EXPECT_EQ(overlay->barsState(), Bars::Disappearing);
}

TEST_F(PlayerTest, EachPlayOrPausePressRestartsTheHide) {
  standIn();
  prepared();
  overlay->showControl();
  advance(520);
  overlay->pauseButtonTapped();
  EXPECT_FALSE(stand->playing);
  EXPECT_FALSE(overlay->isToPlay());
  advance(3000);
  overlay->playButtonTapped();
  EXPECT_TRUE(stand->playing);
  // By the end of this wait the pause lies almost 8 s back, so a hide counted from it would have
  // come; the hide counts from the latest press.
  advance(4990);
  EXPECT_EQ(overlay->barsState(), Bars::Shown);
  advance(20);
  EXPECT_EQ(overlay->barsState(), Bars::Disappearing);
}

TEST_F(PlayerTest, SliderReleasedOutsideJumpsBackAndSendsNoSeek) {
  standIn(200, 100);
  prepared();
  auto& slider = *overlay->controls().progressSlider;
  overlay->sliderTouchDown(slider);
  EXPECT_TRUE(overlay->isSeeking());
  // The pan recognizer is off while the slider is held, so the same finger cannot also start a
  // drag on the picture.
  EXPECT_FALSE(overlay->gestureView()->hasPanRecognizer());
  slider.setValue(150);
  // 101 differs from both the start at 100 and the dragged 150, so the check shows that the slider
  // takes the player's time at release.
  stand->current = 101;
  overlay->sliderTouchUpOutSide(slider);
  EXPECT_TRUE(stand->seeks.empty());
  EXPECT_EQ(slider.value(), 101);
  EXPECT_FALSE(overlay->isSeeking());
  EXPECT_TRUE(overlay->gestureView()->hasPanRecognizer());
}

TEST_F(PlayerTest, SliderReleasedInsideSeeksAndHoldsTheSliderUntilTheSeekIsDone) {
  standIn(200, 100);
  prepared();
  auto& slider = *overlay->controls().progressSlider;
  overlay->sliderTouchDown(slider);
  slider.setValue(150);
  overlay->sliderTouchUpInside(slider);
  ASSERT_EQ(stand->seeks.size(), 1u);
  EXPECT_EQ(stand->seeks[0], 150);
  EXPECT_FALSE(overlay->controls().bufferLoadingView->isHidden());
  advance(300);  // the display runs but does not move the slider
  EXPECT_EQ(slider.value(), 150);
  EXPECT_TRUE(overlay->isSeeking());
  // The release only sends the seek; the seeking state lasts until the player reports the end
  // through this notification.
  platform::sdk::PlayerNotificationCenter::defaultCenter().post(
      platform::sdk::PlayerNotificationCenter::kSeekStateChanged, platform::Value::map({{"SeekState", 1}}));
  EXPECT_FALSE(overlay->isSeeking());
  EXPECT_TRUE(overlay->gestureView()->hasPanRecognizer());
  EXPECT_EQ(overlay->displayTimerState(), Timer::Parked);  // bars are down
}

TEST_F(PlayerTest, BufferingTextShowsThePercentageBelowAHundred) {
  standIn();
  prepared();
  auto& center = platform::sdk::PlayerNotificationCenter::defaultCenter();
  center.post(platform::sdk::PlayerNotificationCenter::kLoadStateChanged, platform::Value::map({{"LoadState", 4}}));
  EXPECT_FALSE(overlay->controls().bufferLoadingView->isHidden());
  EXPECT_TRUE(overlay->isBufferingTimerRunning());
  struct Case {
    int percent;
    const char* text;
  };
  // Only 0 to 99 is shown as a number; 100 and the negative value leave the plain text. Each 100
  // ms step gives the buffering timer time to read the new value.
  for (const auto& c : {Case{0, "加载中...0%"}, Case{42, "加载中...42%"}, Case{99, "加载中...99%"},
                        Case{100, "加载中..."}, Case{-1, "加载中..."}}) {
    stand->percent = c.percent;
    advance(100);
    EXPECT_EQ(overlay->controls().loadingLabel->text(), c.text);
  }
  center.post(platform::sdk::PlayerNotificationCenter::kLoadStateChanged, platform::Value::map({{"LoadState", 2}}));
  EXPECT_TRUE(overlay->controls().bufferLoadingView->isHidden());
  EXPECT_FALSE(overlay->isBufferingTimerRunning());
  EXPECT_EQ(overlay->controls().loadingLabel->text(), "加载中...");
}

TEST_F(PlayerTest, FullScreenRunsTheScreensHandlersOnce) {
  standIn();
  int entered = 0, left = 0;
  overlay->setSwitchToFullScreen(platform::callable_fn<void()>(owner.get(), [&] { ++entered; }));
  overlay->setTurnOffFullScreen(platform::callable_fn<void()>(owner.get(), [&] { ++left; }));
  overlay->enterOrExitFullScreen(true);
  overlay->enterOrExitFullScreen(true);
  EXPECT_EQ(entered, 1);
  EXPECT_TRUE(stand->isFullScreen());
  EXPECT_EQ(platform::native::StatusBar::style(), platform::native::StatusBarStyle::LightContent);
  overlay->switchFullScreenButtonTapped();
  EXPECT_EQ(left, 1);
  EXPECT_FALSE(stand->isFullScreen());
  EXPECT_EQ(platform::native::StatusBar::style(), platform::native::StatusBarStyle::Default);
  EXPECT_FALSE(overlay->isShowControl());
}

TEST_F(PlayerTest, AFileThatDoesNotDecodeShowsThePlayersErrorView) {
  // The process id keeps test processes that run side by side from writing the same file.
  std::string path = std::string(ANIMORA_TEST_OUTPUT_DIR) + "/not-a-video-" + std::to_string(::getpid()) + ".mp4";
  std::filesystem::create_directories(ANIMORA_TEST_OUTPUT_DIR);
  FILE* f = std::fopen(path.c_str(), "w");
  std::fputs("no video here", f);
  std::fclose(f);
  auto p = std::make_shared<platform::sdk::VideoPlayerView>(platform::native::Rect{0, 20, 375, 210.9375}, true,
                                                            false, path, 2, "x");
  attach(p);
  p->prepareToPlay();
  advance(1);
  const auto& loading = *overlay->controls().playerLoadingView;
  EXPECT_FALSE(loading.isHidden());
  EXPECT_FALSE(loading.isAnimating());
  EXPECT_EQ(loading.errorCode(), platform::sdk::VideoPlayerView::kErrorCannotDecode);
  EXPECT_EQ(loading.label()->text(), PlayerLoadingView::messageFor(1));
  // Its back button still leaves.
  int back = 0;
  overlay->setBackButtonTappedToDo(platform::callable_fn<void()>(owner.get(), [&] { ++back; }));
  driver->tap(*loading.backButton());
  EXPECT_EQ(back, 1);
}

TEST_F(PlayerTest, EndPlayStopsEverything) {
  standIn();
  prepared();
  overlay->showControl();
  // Ended at the very start of the fade-in, so a fade and a hide could still be waiting; the 10 s
  // at the end run past them.
  overlay->endPlay();
  EXPECT_EQ(overlay->displayTimerState(), Timer::None);
  EXPECT_TRUE(overlay->registerNotifications().empty());
  EXPECT_FALSE(overlay->gestureView()->hasPanRecognizer());
  EXPECT_FALSE(overlay->gestureView()->hasTapRecognizers());
  EXPECT_EQ(overlay->playerView(), nullptr);
  EXPECT_EQ(platform::sdk::PlayerNotificationCenter::defaultCenter().observerCount(
                platform::sdk::PlayerNotificationCenter::kPrepared),
            0u);
  EXPECT_TRUE(overlay->menus().expandViewArray().empty());
  advance(10000);  // the display stays stopped whatever runs out
  EXPECT_EQ(overlay->displayTimerState(), Timer::None);
}

TEST_F(PlayerTest, TouchesOnTheFreeAreaPassToTheGestureView) {
  standIn();
  prepared();
  // With the bars down nothing else in the middle may take the touch, or taps and drags would not
  // reach the gestures.
  auto hit = window->hitTest(overlay->frameInWindow().center());
  EXPECT_EQ(hit, overlay->gestureView());
}

}  // namespace
}  // namespace kestrova::shell::testing
