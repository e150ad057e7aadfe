/*
 * Drives the control overlay from three sources: player notifications, touches and run-loop
 * timers. A factory builds the views and awakeFromNib() wires them; the prepared notification then
 * leads to loadComplete(), which starts playback and the display timer. From there barsState_,
 * displayTimer_ and isSeeking_ decide together what may run: fades move the bars, and the timer is
 * parked when they go down unless a seek still needs it. The player is held weakly, so its users
 * lock it and test for null. endPlay() comes last and undoes the timers, recognizers and
 * observers.
 */
#include "shell/web/VVPlayerMediaControl.h"

#include <cmath>
#include <cstdio>

#include "platform/native/Screen.h"
#include "platform/native/StatusBar.h"
#include "platform/native/ViewAnimation.h"
#include "shell/app/BundleImage.h"
#include "shell/web/DeviceState.h"
#include "shell/web/PlayerGestures.h"
#include "shell/web/PlayerMenus.h"

namespace kestrova::shell {

using namespace platform::native;
using platform::sdk::PlayerNotification;
using platform::sdk::PlayerNotificationCenter;

namespace {
constexpr double kDefaultWidth = 375;
// A 16:9 picture: 375 / 16 * 9 gives 210.9375 points.
constexpr double kDefaultHeight = 375.0 / 16 * 9;
}  // namespace

std::shared_ptr<VVPlayerMediaControl> VVPlayerMediaControl::instanceMediaControl() {
  return initWithFrame({0, 0, kDefaultWidth, kDefaultHeight});
}

// The shared_ptr has to own the overlay before awakeFromNib() hands it to the gestures and menus,
// because callOwner() relies on weak_from_this(), which is empty until then.
std::shared_ptr<VVPlayerMediaControl> VVPlayerMediaControl::initWithFrame(const Rect& frame) {
  std::shared_ptr<VVPlayerMediaControl> overlay(new VVPlayerMediaControl());
  // Goes to the base setter, since the views that the override lays out do not exist until build()
  // has run.
  overlay->View::setFrame(frame);
  overlay->ui_.build(*overlay);
  overlay->built_ = true;
  overlay->ui_.layOut(frame.size());
  // Runs after the layout because setButtonImages() sizes the bar backgrounds from the holders'
  // frames.
  overlay->awakeFromNib();
  return overlay;
}

// Repeats the timer part of endPlay() for an overlay released without it; the delayed calls and
// repeating timers would otherwise stay scheduled after the overlay is gone.
VVPlayerMediaControl::~VVPlayerMediaControl() {
  for (auto* ids : {&delayedHides_, &delayedShows_, &delayedBrightnessFades_}) cancelAll(*ids);
  if (refreshTimeTimer_) refreshTimeTimer_->invalidate();
  if (loadingTimer_) loadingTimer_->invalidate();
}

// The order matters: initView() creates gestureView_, which initGesture() uses without a test, and
// menus_ must exist before any slider or prepared handler runs.
void VVPlayerMediaControl::awakeFromNib() {
  registerNotification();
  initView();
  initGesture();
  menus_ = std::make_unique<PlayerMenus>(*this);
  menus_->addExpandTableView();
  for (const auto& button : {ui_.iconButton, ui_.lockScreenButton, ui_.tagButton, ui_.screenSizeButton,
                             ui_.definitionButton, ui_.moreButton})
    button->setHidden(true);
  ui_.titleLabel->setHidden(true);
  setButtonImages();
  wireActions();
  // The loading view's ring sizes scale with the screen width against 375 points.
  const float w = static_cast<float>(Screen::mainBounds().width);
  auto& loading = *ui_.playerLoadingView;
  Point centre;
  if (auto player = playerView()) centre = player->center();
  // The loading view's children are addressed by position, so reordering them breaks this block.
  // On a 375-point screen child 2 is 50 by 60 and child 3 is 90 square; on a 750-point screen both
  // double.
  loading.subviews()[2]->setFrame({0, 0, w * 50 / 375, w * 60 / 375});
  loading.subviews()[2]->setCenter(centre);
  loading.subviews()[3]->setFrame({0, 0, w * 90 / 375, w * 90 / 375});
  loading.subviews()[3]->setCenter(centre);
  // Read back after setCenter(), so that child 4 lines up with the final place of child 3, 10
  // points below it and equally wide.
  const Rect ring = loading.subviews()[3]->frame();
  loading.subviews()[4]->setFrame({ring.x, ring.y + ring.height + 10, ring.width, 30});
  loading.subviews()[5]->setFrame({0, 5, 40, 40});
  ui_.playerLoadingView->fitTo(bounds());
}

void VVPlayerMediaControl::setButtonImages() {
  auto images = [](const std::shared_ptr<Button>& button, const char* normal, const char* highlighted) {
    button->setImage(BundleImage::imageWithBundleName(normal), ControlState::Normal);
    button->setImage(BundleImage::imageWithBundleName(highlighted), ControlState::Highlighted);
  };
  images(ui_.switchFullScreenButton, "full", "full copy");
  images(ui_.backButton, "playback", "playback_hover");
  images(ui_.playButton, "playaudio", "playaudio_hover");
  images(ui_.pauseButton, "pause", "pause_hover");
  images(ui_.playerLoadingView->backButton(), "playback", "playback_hover");
  for (const auto& bar : {ui_.topControlView, ui_.bottomControlView}) {
    // A bar's first child is its holder; the image is added inside it, over the 45% black fill.
    auto holder = bar->subviews()[0];
    auto background = std::make_shared<ImageView>(
        Rect{0, 0, holder->frame().width, holder->frame().height},
        BundleImage::imageWithBundleName(bar == ui_.topControlView ? "topVediobackground" : "downVediobackground"));
    holder->setBackgroundColor(Color{0, 0, 0, 0.45});
    holder->addSubview(background);
  }
}

void VVPlayerMediaControl::initView() {
  if (!gestureView_) gestureView_ = std::make_shared<PlayerGestureView>(bounds());
  ui_.bufferProgressView->setProgressTintColor(Color{0.6, 0.6, 0.6, 0.9});
  ui_.bufferProgressView->setTrackTintColor(Color{0.4, 0.4, 0.4, 0.6});
  ui_.progressSlider->setContinuous(false);
  // The part of the track right of the thumb is clear so that the buffer progress behind the
  // slider shows through.
  ui_.progressSlider->setMaximumTrackColor(Color::clear());
  // Stays disabled until loadComplete() has set the maximum to the video's duration; before that a
  // position would have no meaning.
  ui_.progressSlider->setEnabled(false);
  for (const auto& panel : {ui_.sliderHintView, ui_.bufferLoadingView}) {
    panel->setCornerRadius(5);
    panel->setClipsToBounds(true);
  }
  ui_.mediaControl->setClipsToBounds(true);
  for (const ViewRef& v : std::initializer_list<ViewRef>{ui_.sliderHintView, ui_.bufferLoadingView,
                                                         ui_.brightnessView, ui_.playerLockScreenView,
                                                         ui_.pauseButton})
    v->setHidden(true);
  ui_.playerLoadingView->fitTo(bounds());
  ui_.playerLoadingView->startAnimating();
  // The bars start down (as the layout file leaves them until the video is ready).
  for (const auto& bar : {ui_.topControlView, ui_.bottomControlView}) {
    // Alpha goes to 0 along with hiding, so that the first showControl() has a full fade from 0 to
    // 1 after it unhides the bars.
    bar->setAlpha(0);
    bar->setHidden(true);
  }
}

void VVPlayerMediaControl::wireActions() {
  auto tap = [this](const std::shared_ptr<Button>& button, void (VVPlayerMediaControl::*method)()) {
    button->addTarget(platform::callable_mp(this, method), ControlEvent::TouchUpInside);
  };
  tap(ui_.backButton, &VVPlayerMediaControl::backButtonTapped);
  // The loading view has its own back button, which ends in the same handler as the top bar's.
  tap(ui_.playerLoadingView->backButton(), &VVPlayerMediaControl::backButton);
  tap(ui_.playButton, &VVPlayerMediaControl::playButtonTapped);
  tap(ui_.pauseButton, &VVPlayerMediaControl::pauseButtonTapped);
  tap(ui_.switchFullScreenButton, &VVPlayerMediaControl::switchFullScreenButtonTapped);
  auto& slider = *ui_.progressSlider;
  slider.addAction(SliderEvent::TouchDown, platform::callable_mp(this, &VVPlayerMediaControl::sliderTouchDown));
  slider.addAction(SliderEvent::TouchUpInside, platform::callable_mp(this, &VVPlayerMediaControl::sliderTouchUpInside));
  slider.addAction(SliderEvent::TouchUpOutside,
                   platform::callable_mp(this, &VVPlayerMediaControl::sliderTouchUpOutSide));
  slider.addAction(SliderEvent::TouchCancel, platform::callable_mp(this, &VVPlayerMediaControl::sliderTouchCancel));
  slider.addAction(SliderEvent::ValueChanged, platform::callable_mp(this, &VVPlayerMediaControl::sliderValueChanged));
  slider.addAction(SliderEvent::DragInside, platform::callable_mp(this, &VVPlayerMediaControl::sliderTouchDragInside));
  slider.addAction(SliderEvent::DragOutside,
                   platform::callable_mp(this, &VVPlayerMediaControl::sliderTouchDragOutside));
}

// Kept as a weak pointer: the overlay never extends the player's life, and a player released
// elsewhere reads as null from playerView().
void VVPlayerMediaControl::setPlayerView(const std::shared_ptr<platform::sdk::VideoPlayerView>& player) {
  playerView_ = player;
}

// ---- delayed calls -------------------------------------------------------

void VVPlayerMediaControl::afterDelay(double seconds, void (VVPlayerMediaControl::*method)(),
                                      std::vector<platform::RunLoop::Id>& ids) {
  auto& loop = platform::RunLoop::main();
  // Ids of timers that have already run are dropped first, so repeated retries do not make the
  // list grow.
  std::erase_if(ids, [&](platform::RunLoop::Id id) { return !loop.hasTimer(id); });
  // The loop counts in milliseconds: the 5 s hide delay goes in as 5000, the 0.2 s retry as 200.
  ids.push_back(loop.setTimeout(seconds * 1000, platform::callable_mp(this, method)));
}

// The list can still hold ids of timers that have run, because pruning happens only in
// afterDelay().
void VVPlayerMediaControl::cancelAll(std::vector<platform::RunLoop::Id>& ids) {
  for (auto id : ids) platform::RunLoop::main().clearTimer(id);
  ids.clear();
}

// Also calls off the retries of hideControl(), which share this list; waiting retries of
// showControl() are kept in delayedShows_ and stay.
void VVPlayerMediaControl::cancelDelayedHide() { cancelAll(delayedHides_); }

// Adds a countdown and does not replace one already pending. A caller that wants the full 5 s
// again calls cancelDelayedHide() first, or the older timer hides the bars earlier.
void VVPlayerMediaControl::hideControlLater() {
  afterDelay(kHideDelaySeconds, &VVPlayerMediaControl::hideControl, delayedHides_);
}

// ---- bars ----------------------------------------------------------------

void VVPlayerMediaControl::fadeBars(double alpha, void (VVPlayerMediaControl::*done)(bool)) {
  // Only the top bar's animation carries the callback, so that it runs once for the pair; both
  // fades have the same length.
  ViewAnimation::animate(ui_.topControlView, Seconds(kFadeSeconds), {.alpha = alpha},
                         platform::callable_mp(this, done));
  ViewAnimation::animate(ui_.bottomControlView, Seconds(kFadeSeconds), {.alpha = alpha});
}

// A call during a fade is put off, not dropped. Made just as a 0.5 s fade starts, it looks again
// at about 0.2, 0.4 and 0.6 s, and the third look finds the fade over.
void VVPlayerMediaControl::showControl() {
  if (isShowing()) {
    afterDelay(kRetrySeconds, &VVPlayerMediaControl::showControl, delayedShows_);
    return;
  }
  if (barsState() == BarsState::Shown) return;
  // Resuming refreshes at once, so the times are current as the bars appear. A seek has already
  // resumed the timer itself, and before loading there is none to resume.
  if (!isSeeking_) resumeTimer();
  // Set before the fade starts, since isShowing() reads it to hold back other shows and hides.
  barsState_ = BarsState::Appearing;
  cancelDelayedHide();
  ui_.topControlView->setHidden(false);
  ui_.bottomControlView->setHidden(false);
  fadeBars(1, &VVPlayerMediaControl::showFinished);
}

// The countdown begins when the fade-in ends, so the hide starts about 5.5 s after showControl():
// 0.5 s of fade and 5 s fully up.
void VVPlayerMediaControl::showFinished(bool) {
  barsState_ = BarsState::Shown;
  hideControlLater();
}

void VVPlayerMediaControl::hideControl() {
  if (isShowing()) {
    // The retry goes into delayedHides_, so an interaction that cancels the pending hide cancels
    // this one too.
    afterDelay(kRetrySeconds, &VVPlayerMediaControl::hideControl, delayedHides_);
    return;
  }
  if (barsState() != BarsState::Shown) return;
  barsState_ = BarsState::Disappearing;
  // Several hides may be pending; the others are dropped so that none is left to cut short the
  // next time the bars are up.
  cancelDelayedHide();
  fadeBars(0, &VVPlayerMediaControl::hideFinished);
}

// The bars are hidden only now, because hiding them earlier would cut the fade off.
void VVPlayerMediaControl::hideFinished(bool) {
  barsState_ = BarsState::Hidden;
  ui_.topControlView->setHidden(true);
  ui_.bottomControlView->setHidden(true);
  // During a seek the timer keeps running with the bars down; the end of the seek parks it.
  if (!isSeeking_) pauseTimer();
}

// Takes the bars down without a fade. Running animations are cancelled before alpha is set, so
// that they cannot go on changing it.
void VVPlayerMediaControl::quickHideControl() {
  barsState_ = BarsState::Hidden;
  cancelDelayedHide();
  for (const auto& bar : {ui_.topControlView, ui_.bottomControlView}) {
    bar->cancelAnimations();
    bar->setAlpha(0);
    bar->setHidden(true);
  }
  if (!isSeeking_) pauseTimer();
}

// ---- display -------------------------------------------------------------

void VVPlayerMediaControl::pauseTimer() {
  // Running implies that refreshTimeTimer_ is set, which is why it is used without a test. From
  // None the call does nothing, so the state before loading and after endPlay() is kept.
  if (displayTimer_ != DisplayTimerState::Running) return;
  refreshTimeTimer_->invalidate();
  displayTimer_ = DisplayTimerState::Parked;
}

void VVPlayerMediaControl::resumeTimer() {
  // Works only from Parked, so it can neither start a second timer nor revive the display after
  // endPlay().
  if (displayTimer_ != DisplayTimerState::Parked) return;
  refreshTimeTimer_ = Timer::scheduled(Seconds(kRefreshSeconds), true,
                                       platform::callable_mp(this, &VVPlayerMediaControl::refreshMediaControl));
  displayTimer_ = DisplayTimerState::Running;
  // Brings the display up to date now, not at the first tick 0.1 s later.
  refreshMediaControl();
}

void VVPlayerMediaControl::refreshMediaControl() {
  auto player = playerView();
  if (!player) return;
  const double total = player->duration();
  const double current = player->currentPlaybackTime();
  const double buffered = player->playableDuration();
  // While a seek runs the thumb stays where the user put it; the player's position would pull it
  // back.
  if (!isSeeking_) ui_.progressSlider->setValue(current);
  // Adding 0.5 and truncating rounds to whole seconds: 30.4 s buffered of 120.3 s becomes 30 /
  // 120, a progress of 0.25.
  const float roundedBuffered = static_cast<float>(std::trunc(buffered + 0.5));
  const float roundedTotal = static_cast<float>(std::trunc(total + 0.5));
  // A total that rounds to 0 s shows nothing buffered.
  ui_.bufferProgressView->setProgress(roundedTotal == 0 ? 0.0f : roundedBuffered / roundedTotal);
  // Taken from the slider and not from the player, so that during a seek the label follows the
  // position being chosen.
  ui_.timeLabel->setText(convertTime(ui_.progressSlider->value()));
  ui_.alltimeLabel->setText(totalTimeStr_);
  isPlaying_ = player->isPlaying();
  ui_.playButton->setHidden(isPlaying_);
  ui_.pauseButton->setHidden(!isPlaying_);
}

void VVPlayerMediaControl::bufferLoading() {
  auto player = playerView();
  // Without a player the value is -1, which falls outside 0 to 99 and shows the plain text, as
  // does 100. A value of 42 appends "42%".
  const long percent = player ? player->bufferingProgress() : -1;
  if (percent >= 0 && percent < 100) {
    ui_.loadingLabel->setText(std::string(kBufferingText) + std::to_string(percent) + "%");
  } else {
    ui_.loadingLabel->setText(kBufferingText);
  }
}

std::string VVPlayerMediaControl::convertTime(double seconds) const {
  // The moment `seconds` after 1970-01-01 00:00 GMT, as hours, minutes and seconds of its day.
  const long long whole = static_cast<long long>(std::floor(seconds));
  // The second modulo brings negative times into the day: -0.5 floors to -1 and becomes 86399.
  // Times past a day wrap: 90000 s gives 3600, shown as 01:00:00.
  const long long ofDay = ((whole % 86400) + 86400) % 86400;
  char text[16];
  // The format follows the video's length, not the time being shown, so elapsed and total match:
  // in a video of 3725 s (01:02:05), 65 s reads 00:01:05. In a short one it reads 01:05.
  if (isLongTime_) {
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", ofDay / 3600, ofDay / 60 % 60, ofDay % 60);
  } else {
    std::snprintf(text, sizeof text, "%02lld:%02lld", ofDay / 60 % 60, ofDay % 60);
  }
  return text;
}

// Turns the overlay from loading to playing, once the player is prepared. The slider gets its
// range before it is enabled.
void VVPlayerMediaControl::loadComplete() {
  auto player = playerView();
  const double total = player ? player->duration() : 0;
  ui_.progressSlider->setMaximumValue(total);
  // Hours are shown from 3600 s on.
  if (total >= 3600) isLongTime_ = true;
  // Comes after isLongTime_ is set, because convertTime() reads it: 3600 s gives 01:00:00, where
  // the short form would give 00:00.
  totalTimeStr_ = convertTime(total);
  ui_.playerLoadingView->stopAnimating();
  ui_.progressSlider->setEnabled(true);
  isToPlay_ = true;
  quickHideControl();
  if (player) player->play();
  // Only the first load creates the timer here; a further prepared notification finds it Running
  // or Parked and adds no second one.
  if (displayTimer_ == DisplayTimerState::None) {
    refreshTimeTimer_ = Timer::scheduled(Seconds(kRefreshSeconds), true,
                                         platform::callable_mp(this, &VVPlayerMediaControl::refreshMediaControl));
    displayTimer_ = DisplayTimerState::Running;
    if (barsState_ == BarsState::Shown) pauseTimer();
  }
}

void VVPlayerMediaControl::enterOrExitFullScreen(bool fullScreen) {
  // A request for the mode already in force stops here, so the handlers run only on a real change.
  if (fullScreen == isFullScreen_) return;
  closeOpenMenu();
  if (auto player = playerView()) player->setFullScreen(fullScreen);
  // Updated before the handlers run, so that one which asks isFullScreen() gets the new mode.
  isFullScreen_ = fullScreen;
  if (fullScreen) {
    StatusBar::setStyle(StatusBarStyle::LightContent);
    if (switchToFullScreen_) switchToFullScreen_();
  } else {
    StatusBar::setStyle(StatusBarStyle::Default);
    if (turnOffFullScreen_) turnOffFullScreen_();
  }
}

void VVPlayerMediaControl::closeOpenMenu() {
  if (menus_) menus_->hideTableView(-1, false);
}

bool VVPlayerMediaControl::isMenuOpen() const { return menus_ && menus_->isExpand(); }

// Reads the player directly and refreshes the cached flag, which is otherwise as old as the last
// tick, or older while the timer is parked. No player counts as not playing.
bool VVPlayerMediaControl::readPlaying() {
  auto player = playerView();
  isPlaying_ = player && player->isPlaying();
  return isPlaying_;
}

// The flag is what keeps the hide paths from parking the timer; the resume is needed because a
// seek may begin with the bars already down.
void VVPlayerMediaControl::startSeeking() {
  isSeeking_ = true;
  resumeTimer();
}

// ---- buttons -------------------------------------------------------------

void VVPlayerMediaControl::backButtonTapped() {
  // Leaving is the handler's task; playback and timers are not ended here.
  if (backButtonTappedToDo_) backButtonTappedToDo_();
}

void VVPlayerMediaControl::backButton() { backButtonTapped(); }

void VVPlayerMediaControl::playButtonTapped() {
  auto player = playerView();
  // Asks the player again, because the cached flag can be out of date and would then skip or
  // repeat the command.
  isPlaying_ = player && player->isPlaying();
  ui_.playButton->setHidden(true);
  ui_.pauseButton->setHidden(false);
  // Records the user's wish, even with no player or one that is already playing.
  isToPlay_ = true;
  if (!isPlaying_ && player) player->play();
  closeOpenMenu();
  // Cancel and schedule together restart the countdown: a tap 3 s after it began moves the hide
  // from 5 s to 8 s.
  cancelDelayedHide();
  hideControlLater();
}

// Mirror of playButtonTapped(): the buttons swap at once without waiting for a refresh, and
// pause() is sent only to a player that is playing.
void VVPlayerMediaControl::pauseButtonTapped() {
  auto player = playerView();
  isPlaying_ = player && player->isPlaying();
  ui_.playButton->setHidden(false);
  ui_.pauseButton->setHidden(true);
  isToPlay_ = false;
  if (isPlaying_ && player) player->pause();
  closeOpenMenu();
  cancelDelayedHide();
  hideControlLater();
}

void VVPlayerMediaControl::switchFullScreenButtonTapped() {
  enterOrExitFullScreen(!isFullScreen_);
  // The bars count as down from here, whatever they show.
  barsState_ = BarsState::Hidden;
  cancelDelayedHide();
}

// ---- slider --------------------------------------------------------------

void VVPlayerMediaControl::sliderTouchDown(PlayerSlider& slider) {
  // Must be set before the timer resumes, since resumeTimer() refreshes at once and would
  // otherwise move the thumb under the finger.
  isSeeking_ = true;
  resumeTimer();
  // No hide may be pending while the finger is down; the touch-up handlers schedule a new one.
  cancelDelayedHide();
  closeOpenMenu();
  gestures_->setOriginSliderValue(slider.value());
  // Detached so that the same drag is not also taken as a pan on the picture.
  setPanGestureAttached(false);
}

// Commits the drag. isSeeking_ stays true and the pan recognizer stays off until the player
// reports the seek done, so the thumb does not jump back to the old position meanwhile.
void VVPlayerMediaControl::sliderTouchUpInside(PlayerSlider& slider) {
  // With a menu open no hide is scheduled, so the bars stay up beneath it.
  if (!menus_->isExpand()) hideControlLater();
  ui_.bufferLoadingView->setHidden(false);
  if (auto player = playerView()) player->seekTo(slider.value());
}

// A touch the system cancels still seeks to the thumb's position, unlike a release outside the
// slider.
void VVPlayerMediaControl::sliderTouchCancel(PlayerSlider& slider) { sliderTouchUpInside(slider); }

// Abandons the drag. No seek is sent, so no seek-done notification will follow, and the flag,
// timer and pan recognizer are put back here.
void VVPlayerMediaControl::sliderTouchUpOutSide(PlayerSlider& slider) {
  isSeeking_ = false;
  if (barsState_ == BarsState::Hidden) pauseTimer();
  if (!menus_->isExpand()) hideControlLater();
  if (!isDisablePanGesture_) setPanGestureAttached(true);
  auto player = playerView();
  // Returns the thumb to where playback really is, or to 0 without a player.
  slider.setValue(player ? player->currentPlaybackTime() : 0);
}

void VVPlayerMediaControl::sliderValueChanged(PlayerSlider& slider) {
  ui_.alltimeLabel->setText(totalTimeStr_);
  ui_.timeLabel->setText(convertTime(slider.value()));
}

// ---- notifications -------------------------------------------------------

void VVPlayerMediaControl::registerNotification() {
  registerNotifications_.clear();
  auto& center = PlayerNotificationCenter::defaultCenter();
  auto observe = [&](const char* name, void (VVPlayerMediaControl::*handler)(const PlayerNotification&)) {
    center.addObserver(name, platform::callable_mp(this, handler));
    registerNotifications_.emplace_back(name);
  };
  // An event added here needs the same pair of name and method in removeAllNotifications(), or its
  // observer outlives endPlay().
  observe(PlayerNotificationCenter::kPrepared, &VVPlayerMediaControl::playerIsPreparedToPlayNotification);
  observe(PlayerNotificationCenter::kLoadStateChanged, &VVPlayerMediaControl::playerLoadStateDidChange);
  observe(PlayerNotificationCenter::kSeekStateChanged, &VVPlayerMediaControl::playerSeekStateDidChange);
  observe(PlayerNotificationCenter::kError, &VVPlayerMediaControl::playerError);
  observe(PlayerNotificationCenter::kFinished, &VVPlayerMediaControl::playerDidFinish);
  observe(PlayerNotificationCenter::kTagActive, &VVPlayerMediaControl::playerTagActive);
  observe(PlayerNotificationCenter::kLinkOpened, &VVPlayerMediaControl::playerLinkDidOpen);
}

void VVPlayerMediaControl::removeAllNotifications() {
  auto& center = PlayerNotificationCenter::defaultCenter();
  const std::pair<const char*, void (VVPlayerMediaControl::*)(const PlayerNotification&)> handlers[] = {
      {PlayerNotificationCenter::kPrepared, &VVPlayerMediaControl::playerIsPreparedToPlayNotification},
      {PlayerNotificationCenter::kLoadStateChanged, &VVPlayerMediaControl::playerLoadStateDidChange},
      {PlayerNotificationCenter::kSeekStateChanged, &VVPlayerMediaControl::playerSeekStateDidChange},
      {PlayerNotificationCenter::kError, &VVPlayerMediaControl::playerError},
      {PlayerNotificationCenter::kFinished, &VVPlayerMediaControl::playerDidFinish},
      {PlayerNotificationCenter::kTagActive, &VVPlayerMediaControl::playerTagActive},
      {PlayerNotificationCenter::kLinkOpened, &VVPlayerMediaControl::playerLinkDidOpen}};
  for (const auto& [name, handler] : handlers) center.removeObserver(name, platform::callable_mp(this, handler));
  registerNotifications_.clear();
}

void VVPlayerMediaControl::playerIsPreparedToPlayNotification(const PlayerNotification& note) {
  std::vector<std::string> formats;
  const auto list = note.userInfo.get("SendFormatArray");
  for (size_t i = 0; i < list.length(); ++i) formats.push_back(list.at(i).toString());
  menus_->updateFormat(formats, note.userInfo.get("Format").toString());
  const std::string title = note.userInfo.get("ShowTitle").toString();
  // An empty title shows the kNoTitle text instead.
  ui_.titleLabel->setText(title.empty() ? kNoTitle : title);
  // Comes last because it starts playback; the menu's formats and the title are in place by then.
  loadComplete();
}

void VVPlayerMediaControl::stopBufferingTimer() {
  if (loadingTimer_) loadingTimer_->invalidate();
  // Cleared as well as invalidated, because a null pointer is how isBufferingTimerRunning() and
  // the stalled branch tell that no timer runs.
  loadingTimer_.reset();
}

void VVPlayerMediaControl::playerLoadStateDidChange(const PlayerNotification& note) {
  const int state = static_cast<int>(note.userInfo.get("LoadState").toNumber());
  if (state == platform::sdk::VideoPlayerView::kLoadStatePlayable) {
    ui_.bufferLoadingView->setHidden(true);
    stopBufferingTimer();
    // Drops the last percentage, so that the next stall does not open with an old number before
    // its first tick.
    ui_.loadingLabel->setText(kBufferingText);
  } else if (state == platform::sdk::VideoPlayerView::kLoadStateStalled) {
    ui_.bufferLoadingView->setHidden(false);
    // Stalled may be reported several times in a row; the test keeps it to one timer.
    if (!loadingTimer_)
      loadingTimer_ = Timer::scheduled(Seconds(kRefreshSeconds), true,
                                       platform::callable_mp(this, &VVPlayerMediaControl::bufferLoading));
  }
}

// Completes what sliderTouchUpInside() left open; other seek states are ignored.
void VVPlayerMediaControl::playerSeekStateDidChange(const PlayerNotification& note) {
  if (static_cast<int>(note.userInfo.get("SeekState").toNumber()) != platform::sdk::VideoPlayerView::kSeekStateDone)
    return;
  isSeeking_ = false;
  // The recognizer comes back only if panning has not been switched off by setDisablePanGesture().
  if (!isDisablePanGesture_) setPanGestureAttached(true);
  // If the bars went down during the seek, the timer was left running for it and is parked now.
  if (barsState_ == BarsState::Hidden) pauseTimer();
}

void VVPlayerMediaControl::playerError(const PlayerNotification& note) {
  ui_.playerLoadingView->showError(static_cast<int>(note.userInfo.get("ErrorState").toNumber()));
}

void VVPlayerMediaControl::playerDidFinish(const PlayerNotification&) {}
void VVPlayerMediaControl::playerTagActive(const PlayerNotification&) {}
void VVPlayerMediaControl::playerLinkDidOpen(const PlayerNotification&) {}

// ---- ending and view duties ----------------------------------------------

void VVPlayerMediaControl::endPlay() {
  if (refreshTimeTimer_) refreshTimeTimer_->invalidate();
  refreshTimeTimer_.reset();
  // With None, a late showControl() or startSeeking() cannot bring the timer back, as
  // resumeTimer() needs Parked.
  displayTimer_ = DisplayTimerState::None;
  stopBufferingTimer();
  for (auto* ids : {&delayedHides_, &delayedShows_, &delayedBrightnessFades_}) cancelAll(*ids);
  DeviceState::setStatusBarHidden(false);
  if (menus_) menus_->tearDown();
  if (gestureView_) gestureView_->removeRecognizers();
  playerView_.reset();
  removeAllNotifications();
}

void VVPlayerMediaControl::setFrame(const Rect& frame) {
  View::setFrame(frame);
  // Until the views are built only the frame itself is set; initWithFrame() does the first layout.
  if (!built_) return;
  ui_.layOut(frame.size());
  if (gestureView_) gestureView_->setFrame(bounds());
  ui_.playerLoadingView->fitTo(bounds());
  ui_.playerLockScreenView->fitTo(bounds());
}

// ---- gestures ------------------------------------------------------------

void VVPlayerMediaControl::initGesture() {
  // Created before the callbacks are attached, since they use gestures_ without a test.
  gestures_ = std::make_unique<PlayerGestures>(*this);
  gestureView_->onTouchDown = platform::callable_mp(this, &VVPlayerMediaControl::touchesBeganAt);
  gestureView_->onTap = platform::callable_mp(this, &VVPlayerMediaControl::handleTapGesture);
  gestureView_->onPan = platform::callable_mp(this, &VVPlayerMediaControl::handlePanGesture);
  gestureView_->setPanRecognizerAttached(true);
}

void VVPlayerMediaControl::touchesBeganAt(Point window) { gestures_->touchDown(window); }
void VVPlayerMediaControl::handleTapGesture(int taps) { gestures_->tap(taps); }
void VVPlayerMediaControl::handlePanGesture(const PanEvent& event) { gestures_->pan(event); }
PanKind VVPlayerMediaControl::panType() const { return gestures_->panType(); }
double VVPlayerMediaControl::originSliderValue() const { return gestures_->originSliderValue(); }

void VVPlayerMediaControl::menuRowChosen(int index, int row) { menus_->rowChosen(index, row); }

void VVPlayerMediaControl::setPanGestureAttached(bool attached) {
  // Only the pan recognizer is switched; taps on the picture are not touched here.
  if (gestureView_) gestureView_->setPanRecognizerAttached(attached);
}

Point VVPlayerMediaControl::inMediaControl(Point window) const {
  // Before the overlay is in a window its own frame is the reference.
  if (ui_.mediaControl->window() == nullptr) {
    Point p = window;
    // Subtracts the frame origin of each view up to the root: with the media control at (0, 0) in
    // an overlay at (20, 30), the point (100, 80) becomes (80, 50).
    for (auto v = ui_.mediaControl; v; v = v->superview()) p = {p.x - v->frame().x, p.y - v->frame().y};
    return p;
  }
  return ui_.mediaControl->convertFromWindow(window);
}

void VVPlayerMediaControl::hideBrightnessView() {
  ViewAnimation::animate(ui_.brightnessView, Seconds(PlayerGestures::kBrightnessFadeSeconds), {.alpha = 0},
                         platform::callable_mp(this, &VVPlayerMediaControl::brightnessFaded));
}

void VVPlayerMediaControl::brightnessFaded(bool) {
  ui_.brightnessView->setHidden(true);
  // Made opaque again once hidden, so that the next change of brightness only has to unhide it.
  ui_.brightnessView->setAlpha(1);
}

void VVPlayerMediaControl::hideBrightnessLater() {
  afterDelay(PlayerGestures::kBrightnessHideDelaySeconds, &VVPlayerMediaControl::hideBrightnessView,
             delayedBrightnessFades_);
}

// Stops a fade that is still waiting for its delay; one already running is not stopped here.
void VVPlayerMediaControl::cancelBrightnessFade() { cancelAll(delayedBrightnessFades_); }

// Returning null for the overlay's bare areas lets the touch go on to what lies beneath, while
// hits on the bars and buttons are kept.
ViewRef VVPlayerMediaControl::hitTest(Point p) {
  ViewRef hit = View::hitTest(p);
  if (hit.get() == this || hit == ui_.mediaControl) return nullptr;
  return hit;
}

}  // namespace kestrova::shell
