#pragma once
// The native video player screen: the SDK's player view in the video area
// (0, 20, W, W / 16 x 9) with the application's control overlay over it,
// and below it (from y = W / 16 x 9 + 22 to the bottom) the comment area:
// the comment page when somebody is logged in, the login prompt otherwise.
// The overlay's full-screen switch turns the whole screen into landscape on
// phones (the screen's view takes a quarter turn of its own, `isNeedCorrect`)
// and only enlarges the player on tablets; its back buttons leave full
// screen first, then the screen. Leaving ends the player and the overlay for
// good; each opening makes a new screen.
//
// `commentArea()` is the comment page's container (PlayerCommentPage, at
// whole points, loading `myUrl`) or the login prompt (at its rectangle,
// fractions kept), white; the prompt's tap is `HelfScreenButtonClick`,
// which ends playing and pushes the login screen from the installed maker.
// The view's quarter turn is the view's own (`rotation()` reads it in
// radians); with the status bar's orientation landscape the window shows
// the turned screen upright.
//
// W and H are the main screen's width and height, read when used.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Callable.h"
#include "platform/native/ViewController.h"
#include "platform/sdk/VideoPlayerView.h"
#include "shell/web/DeviceState.h"
#include "shell/web/PlayerCommentPage.h"
#include "shell/web/VVPlayerMediaControl.h"

namespace kestrova::shell {

class VVViewNoControlPlayerViewController : public platform::native::ViewController {
 public:
  static constexpr double kAnimationSeconds = 0.25;
  // Interface orientation masks.
  static constexpr int kMaskPortrait = 2;
  static constexpr int kMaskLandscape = 24;

  // The comment area's kind, by who is logged in when the screen is made.
  enum class CommentArea { LoginPrompt, CommentPage };

  static std::shared_ptr<VVViewNoControlPlayerViewController> initWithUrl(
      const std::optional<std::string>& url, int videoType, const std::optional<std::string>& title,
      const std::optional<std::string>& commentUrl);

  const std::shared_ptr<platform::sdk::VideoPlayerView>& playerView() const { return playerView_; }
  const std::shared_ptr<VVPlayerMediaControl>& mediaControl() const { return mediaControl_; }
  // The login prompt or the comment page's container.
  const platform::native::ViewRef& commentArea() const { return commentArea_; }
  // The comment page (logged in), or null.
  const std::shared_ptr<PlayerCommentPage>& commentPage() const { return commentPage_; }
  CommentArea commentAreaKind() const { return commentKind_; }
  const std::string& myUrl() const { return myUrl_; }
  bool isFullScreen() const { return isFullScreen_; }
  bool isRotating() const { return isRotating_; }
  bool isNeedCorrect() const { return isNeedCorrect_; }
  double rotation() { return view()->turn().radians(); }

  // The video area and the page area for the main screen's size now.
  static platform::native::Rect videoArea();
  static platform::native::Rect pageArea();

  void backButtonTapped();
  void fullScreenButtonTapped();
  void forceLandscape(Orientation orientation);
  void HelfScreenButtonClick();
  // What the login prompt opens (the login screen); unset, the prompt only ends playing.
  void setLoginScreenMaker(platform::Callable<platform::native::ViewControllerRef()> maker) {
    loginScreenMaker_ = std::move(maker);
  }

  bool shouldAutorotate() const { return !isRotating_; }
  int supportedInterfaceOrientations() const;
  Orientation preferredInterfaceOrientationForPresentation() const;

 protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

 public:
  // The shared URL cache lets go of every response.
  void didReceiveMemoryWarning() override;

 private:
  void createWebView(const std::optional<std::string>& commentUrl);
  void playerFrameChanged(const platform::native::Rect& frame);
  void switchToFullScreen();
  void turnOffFullScreen();
  void leave();
  void endPlaying();
  void rotationDone(bool finished);
  void animateLayout(const platform::native::Rect& playerFrame, bool rotates);
  static bool isSpecialSystem();

  std::shared_ptr<platform::sdk::VideoPlayerView> playerView_;
  std::shared_ptr<VVPlayerMediaControl> mediaControl_;
  platform::native::ViewRef commentArea_;
  CommentArea commentKind_ = CommentArea::LoginPrompt;
  std::shared_ptr<PlayerCommentPage> commentPage_;
  std::string myUrl_;
  bool isFullScreen_ = false;
  bool isRotating_ = false;
  bool isNeedCorrect_ = false;
  platform::Callable<platform::native::ViewControllerRef()> loginScreenMaker_;
};

}  // namespace kestrova::shell
