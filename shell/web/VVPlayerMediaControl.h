#pragma once
// The player's own control overlay, laid over the SDK's player view: a top
// bar (back), a bottom bar (play and pause, position slider over the
// buffered part, elapsed and total time, full screen), the SDK loading view
// until the video is ready, a buffering indicator with its percentage and a
// seek hint. It listens to the player's notifications, refreshes its time
// display every 0.1 s while the bars are up or a seek runs, hides the bars
// 5 s after the last interaction, switches full screen and hands "back" to
// the screen. Its gesture view turns taps and drags on the picture into
// show/hide, play/pause, seeking, volume and brightness; its menus choose
// definition, gestures and picture shape (their buttons stay hidden). The
// gestures (PlayerGestures) and menus (PlayerMenus) are its own members and
// reach it only through the narrow sides it implements for them
// (PlayerGesturesHost, PlayerMenusHost).
//
// Bars: Hidden -> Appearing (0.5 s fade in) -> Shown (hide pending 5 s out)
// -> Disappearing (0.5 s fade out) -> Hidden, one stored state; isShowing
// (a fade runs) and isShowControl (up, or fading out) are read from it. The display timer is Running,
// Parked (bars down outside a seek) or absent; endPlay ends everything and
// the overlay is not used again. Main thread only; every delayed call is a
// run-loop timer bound to the overlay.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Callable.h"
#include "platform/core/RunLoop.h"
#include "platform/native/Timer.h"
#include "platform/native/View.h"
#include "platform/sdk/PlayerNotificationCenter.h"
#include "platform/sdk/VideoPlayerView.h"
#include "shell/web/PlayerControlLayout.h"
#include "shell/web/PlayerGestureView.h"
#include "shell/web/PlayerGesturesHost.h"
#include "shell/web/PlayerMenusHost.h"
#include "shell/web/PlayerPanRules.h"

namespace kestrova::shell {

class PlayerMenus;
class PlayerGestures;

class VVPlayerMediaControl : public platform::native::View, public PlayerMenusHost, public PlayerGesturesHost {
 public:
  enum class BarsState { Hidden, Appearing, Shown, Disappearing };
  enum class DisplayTimerState { None, Running, Parked };
  using Handler = platform::Callable<void()>;

  static constexpr double kHideDelaySeconds = 5;
  static constexpr double kRetrySeconds = 0.2;
  static constexpr double kFadeSeconds = 0.5;
  static constexpr double kRefreshSeconds = 0.1;
  static constexpr const char* kBufferingText = "加载中...";
  static constexpr const char* kNoTitle = "没有title";

  // Builds the overlay as its layout file would and runs awakeFromNib.
  static std::shared_ptr<VVPlayerMediaControl> instanceMediaControl();
  static std::shared_ptr<VVPlayerMediaControl> initWithFrame(const platform::native::Rect& frame);
  ~VVPlayerMediaControl() override;
  void awakeFromNib();
  void endPlay();

  void setSwitchToFullScreen(Handler h) { switchToFullScreen_ = std::move(h); }
  void setTurnOffFullScreen(Handler h) { turnOffFullScreen_ = std::move(h); }
  void setBackButtonTappedToDo(Handler h) { backButtonTappedToDo_ = std::move(h); }
  std::shared_ptr<platform::sdk::VideoPlayerView> playerView() const override { return playerView_.lock(); }
  void setPlayerView(const std::shared_ptr<platform::sdk::VideoPlayerView>& player);
  const std::shared_ptr<PlayerGestureView>& gestureView() const { return gestureView_; }
  const PlayerControlLayout& controls() const override { return ui_; }
  PlayerMenus& menus() { return *menus_; }

  // Bars and the display.
  void showControl() override;
  void hideControl() override;
  void hideControlLater() override;
  void quickHideControl();
  void cancelDelayedHide() override;
  void pauseTimer();
  void resumeTimer();
  void refreshMediaControl();
  void bufferLoading();
  std::string convertTime(double seconds) const override;
  void loadComplete();
  void enterOrExitFullScreen(bool fullScreen);
  BarsState barsState() const { return barsState_; }
  DisplayTimerState displayTimerState() const { return displayTimer_; }
  bool isBufferingTimerRunning() const { return loadingTimer_ != nullptr; }

  // Actions.
  void backButtonTapped();
  void backButton();
  void playButtonTapped() override;
  void pauseButtonTapped() override;
  void switchFullScreenButtonTapped();
  void sliderTouchDown(PlayerSlider& slider);
  void sliderTouchUpInside(PlayerSlider& slider) override;
  void sliderTouchUpOutSide(PlayerSlider& slider) override;
  void sliderTouchCancel(PlayerSlider& slider);
  void sliderValueChanged(PlayerSlider& slider);
  void sliderTouchDragInside(PlayerSlider&) {}
  void sliderTouchDragOutside(PlayerSlider&) {}

  // Notifications.
  void registerNotification();
  void removeAllNotifications();
  const std::vector<std::string>& registerNotifications() const { return registerNotifications_; }
  void playerIsPreparedToPlayNotification(const platform::sdk::PlayerNotification& note);
  void playerLoadStateDidChange(const platform::sdk::PlayerNotification& note);
  void playerSeekStateDidChange(const platform::sdk::PlayerNotification& note);
  void playerError(const platform::sdk::PlayerNotification& note);
  void playerDidFinish(const platform::sdk::PlayerNotification& note);
  void playerTagActive(const platform::sdk::PlayerNotification& note);
  void playerLinkDidOpen(const platform::sdk::PlayerNotification& note);

  // Gestures.
  void touchesBeganAt(platform::native::Point window);
  void handleTapGesture(int taps);
  void handlePanGesture(const PanEvent& event);
  void hideBrightnessView();
  PanKind panType() const;
  double originSliderValue() const;
  void setPanGestureAttached(bool attached) override;
  // Menus.
  void menuRowChosen(int index, int row);

  void setFrame(const platform::native::Rect& frame) override;
  platform::native::ViewRef hitTest(platform::native::Point p) override;

  // Flags, read by the screen, the menus and tests.
  bool isShowing() const override { return barsState_ == BarsState::Appearing || barsState_ == BarsState::Disappearing; }
  bool isShowControl() const override { return barsState_ == BarsState::Shown || barsState_ == BarsState::Disappearing; }
  bool isSeeking() const { return isSeeking_; }
  bool isLongTime() const { return isLongTime_; }
  bool isFullScreen() const { return isFullScreen_; }
  bool isPlaying() const { return isPlaying_; }
  bool isToPlay() const override { return isToPlay_; }
  bool isLive() const override { return isLive_; }
  bool isDisablePanGesture() const override { return isDisablePanGesture_; }
  void setDisablePanGesture(bool disabled) override { isDisablePanGesture_ = disabled; }
  const std::string& totalTimeStr() const { return totalTimeStr_; }

 private:
  VVPlayerMediaControl() = default;
  // The rest of the hosts' sides.
  platform::native::Rect overlayBounds() const override { return bounds(); }
  platform::native::Rect overlayFrame() const override { return frame(); }
  std::weak_ptr<const void> callOwner() const override { return weak_from_this(); }
  bool readPlaying() override;
  bool isMenuOpen() const override;
  void closeOpenMenu() override;
  void startSeeking() override;
  void hideBrightnessLater() override;
  void cancelBrightnessFade() override;
  platform::native::Point inMediaControl(platform::native::Point window) const override;
  void initView();
  void initGesture();
  void wireActions();
  void afterDelay(double seconds, void (VVPlayerMediaControl::*method)(), std::vector<platform::RunLoop::Id>& ids);
  void cancelAll(std::vector<platform::RunLoop::Id>& ids);
  void fadeBars(double alpha, void (VVPlayerMediaControl::*done)(bool));
  void showFinished(bool finished);
  void hideFinished(bool finished);
  void brightnessFaded(bool finished);
  void setButtonImages();
  void stopBufferingTimer();

  Handler switchToFullScreen_;
  Handler turnOffFullScreen_;
  Handler backButtonTappedToDo_;
  std::weak_ptr<platform::sdk::VideoPlayerView> playerView_;
  std::vector<std::string> registerNotifications_;
  std::string totalTimeStr_;
  std::shared_ptr<platform::native::Timer> refreshTimeTimer_;
  DisplayTimerState displayTimer_ = DisplayTimerState::None;
  std::shared_ptr<platform::native::Timer> loadingTimer_;
  std::shared_ptr<PlayerGestureView> gestureView_;
  PlayerControlLayout ui_;
  std::unique_ptr<PlayerMenus> menus_;
  bool built_ = false;

  BarsState barsState_ = BarsState::Hidden;
  bool isSeeking_ = false;
  bool isLongTime_ = false;
  bool isFullScreen_ = false;
  bool isPlaying_ = false;
  bool isToPlay_ = false;
  bool isLive_ = false;
  bool isDisablePanGesture_ = false;

  std::unique_ptr<PlayerGestures> gestures_;

  std::vector<platform::RunLoop::Id> delayedHides_;
  std::vector<platform::RunLoop::Id> delayedShows_;
  std::vector<platform::RunLoop::Id> delayedBrightnessFades_;
};

}  // namespace kestrova::shell
