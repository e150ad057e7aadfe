/*
 * Lays out a 16:9 player above a comment area and animates between that layout and full screen.
 * initWithUrl builds the player and the comment area, and viewDidLoad hangs the control overlay on
 * the player and connects its callbacks to the full-screen switches and to leave(). A switch sets
 * the status bar and the view's turn, then animateLayout resizes the player, whose frame observer
 * hides or shows the comment area. Between switches isNeedCorrect_ records that the last one left
 * a rotation to undo, while isRotating_ holds off autorotation until the animation ends. Both ways
 * out of the screen run endPlaying before they touch the navigation stack.
 */
#include "shell/web/VVViewNoControlPlayerViewController.h"

#include <cmath>
#include <numbers>

#include "platform/native/NavigationController.h"
#include "platform/native/Screen.h"
#include "platform/native/StatusBar.h"
#include "platform/native/URLCache.h"
#include "platform/native/ViewAnimation.h"
#include "shell/account/KSVArchiverTool.h"
#include "shell/web/KSVANEHelfCommentsViewController.h"
#include "shell/web/KSVHelfScreenCommentsNoToken.h"
#include "shell/web/KSVTool.h"

namespace kestrova::shell {

using namespace platform::native;

namespace {
double screenWidth() { return Screen::mainBounds().width; }
double screenHeight() { return Screen::mainBounds().height; }
}  // namespace

// At a width of 375 the height is 375 / 16 * 9 = 210.9375, so the video ends at y = 230.9375.
Rect VVViewNoControlPlayerViewController::videoArea() {
  const double w = screenWidth();
  return {0, 20, w, w / 16 * 9};
}

// Starts 2 points below the video's foot: at 375 x 667 that is y = 232.9375 with a height of
// 434.0625, which ends exactly at 667. createWebView repeats this arithmetic, so a change here has
// to be made there too.
Rect VVViewNoControlPlayerViewController::pageArea() {
  const double w = screenWidth();
  return {0, w / 16 * 9 + 22, w, screenHeight() - w / 16 * 9 - 22};
}

// The range is half open: 8.0 and 8.2 match, 8.3 does not. On these systems the switches can ask
// the device to rotate through forceLandscape where others turn the view, and they leave
// isRotating_ alone.
bool VVViewNoControlPlayerViewController::isSpecialSystem() {
  const double v = DeviceState::systemVersion();
  return v >= 8.0 && v < 8.3;
}

std::shared_ptr<VVViewNoControlPlayerViewController> VVViewNoControlPlayerViewController::initWithUrl(
    const std::optional<std::string>& url, int videoType, const std::optional<std::string>& title,
    const std::optional<std::string>& commentUrl) {
  // The shared pointer has to exist before createWebView runs, because shared_from_this works only
  // on an object that a shared_ptr already owns. This is why the set-up is in a factory and not in
  // the constructor.
  auto screen = std::make_shared<VVViewNoControlPlayerViewController>();
  screen->isFullScreen_ = false;
  screen->playerView_ = std::make_shared<platform::sdk::VideoPlayerView>(videoArea(), true, false, url.value_or(""),
                                                                         videoType, title.value_or(""));
  // Has to come before createWebView, which loads the page from myUrl_ and ignores its own
  // argument.
  if (!DeviceState::isTablet()) screen->myUrl_ = commentUrl.value_or("");
  screen->playerView_->setControlStyle(1);
  screen->view()->addSubview(screen->playerView_);
  screen->playerView_->addFrameObserver(
      platform::callable_mp(screen.get(), &VVViewNoControlPlayerViewController::playerFrameChanged));
  screen->createWebView(commentUrl);
  return screen;
}

void VVViewNoControlPlayerViewController::createWebView(const std::optional<std::string>&) {
  const double w = screenWidth(), h = screenHeight();
  auto token = KSVArchiverTool::Token();
  // A stored token without an id counts as logged out, just like no token at all.
  if (!token || !token->tokenId) {
    // The login prompt keeps the fractions of its rectangle; its button
    // takes the upper half.
    commentKind_ = CommentArea::LoginPrompt;
    // The first rectangle places the prompt on the screen, the second places the button inside the
    // prompt. At 375 x 667 the button is (667 - 210.9375 - 20) / 2 = 218.03125 high.
    commentArea_ = KSVHelfScreenCommentsNoToken::initWithFrame(
        Rect{0, w / 16 * 9 + 22, w, h - w / 16 * 9 - 22}, Rect{0, 0, w, (h - w / 16 * 9 - 20) / 2},
        KSVANEHelfCommentsViewController::kPromptImage, "",
        platform::callable_mp(this, &VVViewNoControlPlayerViewController::HelfScreenButtonClick));
  } else {
    // The comment page's container sits at whole points and loads `myUrl`.
    commentKind_ = CommentArea::CommentPage;
    commentPage_ = PlayerCommentPage::make(Rect{0, w / 16 * 9 + 22, w, h - w / 16 * 9 - 22}, myUrl_,
                                           shared_from_this());
    commentArea_ = commentPage_->container();
  }
  commentArea_->setBackgroundColor(Color::white());
  view()->addSubview(commentArea_);
}

// Needs playerView_, so the player must be created before the view loads. Playback is prepared
// last, when the overlay and its callbacks are in place.
void VVViewNoControlPlayerViewController::viewDidLoad() {
  mediaControl_ = VVPlayerMediaControl::instanceMediaControl();
  mediaControl_->setFrame(playerView_->bounds());
  mediaControl_->setPlayerView(playerView_);
  playerView_->setOverlay(mediaControl_, mediaControl_->gestureView());
  mediaControl_->setSwitchToFullScreen(
      platform::callable_mp(this, &VVViewNoControlPlayerViewController::switchToFullScreen));
  mediaControl_->setTurnOffFullScreen(
      platform::callable_mp(this, &VVViewNoControlPlayerViewController::turnOffFullScreen));
  mediaControl_->setBackButtonTappedToDo(platform::callable_mp(this, &VVViewNoControlPlayerViewController::leave));
  playerView_->prepareToPlay();
}

// The tag registered here is taken back in viewDidDisappear; the two calls have to stay paired, or
// pages made after this screen would still carry it.
void VVViewNoControlPlayerViewController::viewWillAppear(bool) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
  StatusBar::setStyle(StatusBarStyle::LightContent);
  view()->setBackgroundColor(Color::black());
  // While the player shows, its comment page and every page made meanwhile
  // carry the sub-page tag.
  KSVTool::sharedManager()->registerUserAgent(KSVTool::kSubwebTag);
}

void VVViewNoControlPlayerViewController::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  URLCache::sharedURLCache().removeAllCachedResponses();
}

void VVViewNoControlPlayerViewController::viewDidDisappear(bool animated) {
  ViewController::viewDidDisappear(animated);
  KSVTool::sharedManager()->removeUserAgent(KSVTool::kSubwebTag);
}

// Takes full screen from the player's width and not from isFullScreen_. On a phone 375 points
// wide, the video area is 375 wide and shows the comments, while a full-screen player 667 wide
// hides them and the status bar. The exact comparison works because videoArea() takes its width
// from the same source.
void VVViewNoControlPlayerViewController::playerFrameChanged(const Rect& frame) {
  const bool full = frame.width != screenWidth();
  if (commentArea_) commentArea_->setHidden(full);
  DeviceState::setStatusBarHidden(full);
  StatusBar::setStyle(StatusBarStyle::LightContent);
}

// ---- rotation ------------------------------------------------------------

int VVViewNoControlPlayerViewController::supportedInterfaceOrientations() const {
  if (DeviceState::isTablet()) return kMaskLandscape;
  const Orientation device = DeviceState::deviceOrientation();
  if (DeviceState::isLandscape(device)) return kMaskLandscape;
  if (device == Orientation::PortraitUpsideDown) return isFullScreen_ ? kMaskPortrait : kMaskLandscape;
  return kMaskPortrait;
}

Orientation VVViewNoControlPlayerViewController::preferredInterfaceOrientationForPresentation() const {
  // Keeps the landscape side the status bar already has, so presenting does not flip the picture
  // by 180 degrees; from a portrait bar it falls to LandscapeLeft.
  const auto landscape = DeviceState::statusBarOrientation() == Orientation::LandscapeRight
                             ? Orientation::LandscapeRight
                             : Orientation::LandscapeLeft;
  if (DeviceState::isTablet()) return landscape;
  const Orientation device = DeviceState::deviceOrientation();
  if (DeviceState::isLandscape(device)) return landscape;
  if (device == Orientation::PortraitUpsideDown && !isFullScreen_) return landscape;
  return Orientation::Portrait;
}

void VVViewNoControlPlayerViewController::forceLandscape(Orientation orientation) {
  DeviceState::forceOrientation(orientation);
}

// Ignores whether the animation finished or was cut short. Otherwise an interrupted one would
// leave isRotating_ set and shouldAutorotate() false.
void VVViewNoControlPlayerViewController::rotationDone(bool) { isRotating_ = false; }

// Pass rotates as true exactly when isRotating_ was set, since the completion attached here is
// what clears it. The overlay lies inside the player, so its target starts at (0, 0) whatever the
// player's origin, and both animations take the same time to keep the two aligned.
void VVViewNoControlPlayerViewController::animateLayout(const Rect& playerFrame, bool rotates) {
  ViewAnimation::Completion done;
  if (rotates) done = platform::callable_mp(this, &VVViewNoControlPlayerViewController::rotationDone);
  ViewAnimation::animate(playerView_, Seconds(kAnimationSeconds), {.frame = playerFrame}, done);
  ViewAnimation::animate(mediaControl_, Seconds(kAnimationSeconds),
                         {.frame = Rect{0, 0, playerFrame.width, playerFrame.height}});
}

void VVViewNoControlPlayerViewController::switchToFullScreen() {
  const Rect f = view()->frame();
  // Sorting the sides makes the targets independent of how the view lies now: 375 x 667 and 667 x
  // 375 both give l = 667 and s = 375.
  const double l = std::max(f.width, f.height), s = std::min(f.width, f.height);
  isFullScreen_ = true;
  if (DeviceState::isTablet()) {
    animateLayout({0, 0, l, s}, false);
    return;
  }
  const bool special = isSpecialSystem();
  if (!special) isRotating_ = true;
  // The previous switch left a rotation behind. Going to full screen now means undoing it, so the
  // view takes the plain landscape frame l x s without a turn, or the device is asked to rotate on
  // the special systems.
  if (isNeedCorrect_) {
    // Picks the landscape side in order of preference: the status bar's own, then the device's,
    // then LandscapeRight.
    Orientation bar = DeviceState::statusBarOrientation();
    if (!DeviceState::isLandscape(bar)) {
      const Orientation device = DeviceState::deviceOrientation();
      bar = DeviceState::isLandscape(device) ? device : Orientation::LandscapeRight;
    }
    DeviceState::setStatusBarOrientation(bar);
    if (special) {
      forceLandscape(DeviceState::isLandscape(bar) ? bar : Orientation::LandscapeRight);
    } else {
      view()->setTurn(QuarterTurn());
      ViewAnimation::animate(view(), Seconds(kAnimationSeconds), {.frame = Rect{0, 0, l, s}});
    }
    isNeedCorrect_ = false;
  } else {
    // From the plain portrait layout the view itself is turned by 90 degrees. Its frame stays
    // upright, 375 x 667, while the player inside it gets 667 x 375 and so fills the turned view.
    DeviceState::setStatusBarOrientation(Orientation::LandscapeRight);
    view()->setTurn(QuarterTurn::fromRadians(std::numbers::pi / 2));
    ViewAnimation::animate(view(), Seconds(kAnimationSeconds), {.frame = Rect{0, 0, s, l}});
    isNeedCorrect_ = true;
  }
  animateLayout({0, 0, l, s}, !special);
}

void VVViewNoControlPlayerViewController::turnOffFullScreen() {
  const Rect f = view()->frame();
  const double l = std::max(f.width, f.height), s = std::min(f.width, f.height);
  isFullScreen_ = false;
  if (DeviceState::isTablet()) {
    animateLayout(videoArea(), false);
    return;
  }
  const bool special = isSpecialSystem();
  const Orientation device = DeviceState::deviceOrientation();
  // Reverses the turn made by switchToFullScreen: the view goes back to no turn and an upright
  // frame, and the player to the video area.
  if (isNeedCorrect_) {
    if (!special) isRotating_ = true;
    DeviceState::setStatusBarOrientation(Orientation::Portrait);
    view()->setTurn(QuarterTurn());
    ViewAnimation::animate(view(), Seconds(kAnimationSeconds), {.frame = Rect{0, 0, s, l}});
    isNeedCorrect_ = false;
    animateLayout(videoArea(), !special);
    return;
  }
  // The device is upright and there is no rotation to undo, so shrinking the player is enough;
  // isRotating_ stays untouched and animateLayout gets false.
  if (device == Orientation::Portrait || device == Orientation::PortraitUpsideDown) {
    animateLayout(videoArea(), false);
    return;
  }
  if (!special) isRotating_ = true;
  if (special) {
    forceLandscape(Orientation::Portrait);
  } else {
    // The view turns against the window's landscape side: LandscapeRight gives -90 degrees, the
    // other side +90. The status bar must be read here, before it is set to Portrait below, or the
    // side would be lost.
    view()->setTurn(QuarterTurn::fromRadians(DeviceState::statusBarOrientation() == Orientation::LandscapeRight
                                                 ? -std::numbers::pi / 2
                                                 : std::numbers::pi / 2));
    ViewAnimation::animate(view(), Seconds(kAnimationSeconds), {.frame = Rect{0, 0, l, s}});
  }
  DeviceState::setStatusBarOrientation(Orientation::Portrait);
  // Tells the next switchToFullScreen to remove this rotation and not add a second one.
  isNeedCorrect_ = true;
  animateLayout(videoArea(), !special);
}

// ---- leaving -------------------------------------------------------------

void VVViewNoControlPlayerViewController::fullScreenButtonTapped() {
  // Asks the player for its state and passes the opposite, so the overlay drives the switch and
  // its callbacks do the layout.
  mediaControl_->enterOrExitFullScreen(!playerView_->isFullScreen());
}

void VVViewNoControlPlayerViewController::leave() {
  if (playerView_->isFullScreen()) {
    mediaControl_->enterOrExitFullScreen(false);
    return;
  }
  backButtonTapped();
}

// Shared by both exits. The overlay can still be null when the view was never loaded, hence its
// check. The observer to remove is named by a callable made from the same object and method as in
// initWithUrl, so the two expressions must stay alike.
void VVViewNoControlPlayerViewController::endPlaying() {
  playerView_->shutdown();
  if (mediaControl_) mediaControl_->endPlay();
  DeviceState::setStatusBarOrientation(Orientation::Portrait);
  playerView_->removeFrameObserver(
      platform::callable_mp(this, &VVViewNoControlPlayerViewController::playerFrameChanged));
}

void VVViewNoControlPlayerViewController::backButtonTapped() {
  endPlaying();
  if (commentArea_) commentArea_->removeFromSuperview();
  commentArea_.reset();
  commentPage_.reset();
  if (auto nav = navigationController()) nav->popViewController(true);
}

// Unlike backButtonTapped this pushes and does not pop, so the screen stays on the stack under the
// login screen with its player ended and its comment area gone. A maker that returns null pushes
// nothing, but playing has ended by then.
void VVViewNoControlPlayerViewController::HelfScreenButtonClick() {
  endPlaying();
  if (commentArea_) commentArea_->removeFromSuperview();
  commentArea_.reset();
  commentPage_.reset();
  auto nav = navigationController();
  if (nav && loginScreenMaker_) {
    if (auto login = loginScreenMaker_()) nav->pushViewController(login, true);
  }
}

}  // namespace kestrova::shell
