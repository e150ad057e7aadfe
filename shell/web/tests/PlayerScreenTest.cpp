#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/native/NavigationController.h"
#include "platform/native/Snapshot.h"
#include "platform/runtime/AppDirs.h"
#include "platform/scene/ImageCompare.h"
#include "shell/account/KSVArchiverTool.h"
#include "shell/web/KSVHelfScreenCommentsNoToken.h"
#include "shell/web/KSVNoNetworkView.h"
#include "shell/web/KSVTool.h"
#include "platform/native/MemoryWarning.h"
#include "platform/native/URLCache.h"
#include "platform/native/UserDefaults.h"
#include "shell/web/KSVWebView.h"
#include "platform/native/NetworkStatus.h"
#include "platform/native/UIDriver.h"
#include "shell/web/VVViewNoControlPlayerViewController.h"
#include "shell/web/tests/PlayerTestSupport.h"

namespace kestrova::shell::testing {
namespace {

using platform::native::Rect;
using Screen = VVViewNoControlPlayerViewController;

class PlayerScreenTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // The token is stored outside the fixture, so removing it makes each test start logged out;
    // those that need a login save one before open().
    KSVArchiverTool::removeToken();
  }
  // The screen pushed on a navigation stack over a home screen.
  void open(const std::string& url) {
    // An empty screen below, so that leaving the player screen has somewhere to go and can be
    // recognized.
    home = std::make_shared<platform::native::ViewController>();
    nav = platform::native::NavigationController::withRoot(home);
    window->setRootViewController(nav);
    screen = Screen::initWithUrl(url, 2, std::string("clip"), std::string("https://example.test/comments"));
    nav->pushViewController(screen, false);
    overlay = screen->mediaControl();
    advance(1);  // the player loads on the next turn
  }

  std::shared_ptr<platform::native::ViewController> home;
  std::shared_ptr<platform::native::NavigationController> nav;
  std::shared_ptr<Screen> screen;
};

TEST_F(PlayerScreenTest, PlayerAndCommentAreaTakeTheirRectangles) {
  struct Case {
    bool loggedIn;
    Rect comment;
  };
  // The player ends at 20 + 210.9375 = 230.9375. Logged in, the comment page takes whole points,
  // 232 to 666; logged out, the prompt starts exactly 2 below the player and reaches the bottom at
  // 232.9375 + 434.0625 = 667.
  for (const auto& c : {Case{true, {0, 232, 375, 434}}, Case{false, {0, 232.9375, 375, 434.0625}}}) {
    SCOPED_TRACE(c.loggedIn);
    if (c.loggedIn) KSVArchiverTool::saveToken("t-1", "u-1", "nick");
    else KSVArchiverTool::removeToken();
    if (screen) screen->mediaControl()->endPlay();
    open(makeClip());
    EXPECT_EQ(screen->playerView()->frame(), (Rect{0, 20, 375, 210.9375}));
    // The overlay's frame is in the player's own points, hence at y 0 and not 20.
    EXPECT_EQ(screen->mediaControl()->frame(), (Rect{0, 0, 375, 210.9375}));
    EXPECT_EQ(screen->commentArea()->frame(), c.comment);
    EXPECT_EQ(screen->commentAreaKind(), c.loggedIn ? Screen::CommentArea::CommentPage : Screen::CommentArea::LoginPrompt);
    EXPECT_EQ(screen->myUrl(), "https://example.test/comments");
    EXPECT_TRUE(nav->isNavigationBarHidden());
  }
}

TEST_F(PlayerScreenTest, TheSubPageTagIsInTheAgentWhileTheScreenShows) {
  auto agent = [] {
    return platform::native::UserDefaults::standardUserDefaults().stringForKey("UserAgent").value_or("");
  };
  const std::string tag = KSVTool::kSubwebTag;
  KSVTool::sharedManager()->removeUserAgent(tag);  // whatever an earlier screen left
  ASSERT_EQ(agent().find(tag), std::string::npos);
  open(makeClip());
  EXPECT_NE(agent().find(tag), std::string::npos) << "added as the screen appears";
  nav->popViewController(false);
  advance(1);
  EXPECT_EQ(agent().find(tag), std::string::npos) << "gone once it has left";
}

TEST_F(PlayerScreenTest, AMemoryWarningEmptiesTheUrlCache) {
  open(makeClip());
  // The cache and its counter are shared by the process, so only growth can be checked, not a
  // fixed count.
  const int before = platform::native::URLCache::sharedURLCache().emptied();
  platform::native::MemoryWarning::post();
  advance(1);
  EXPECT_GT(platform::native::URLCache::sharedURLCache().emptied(), before);
}

TEST_F(PlayerScreenTest, LoggedInTheCommentPagesContainerLoadsTheCommentAddress) {
  // Forced to Wifi so that the failure checked below comes from the page engine and not from a
  // missing network.
  platform::native::NetworkStatus::setForced(platform::native::NetworkType::Wifi);
  KSVArchiverTool::saveToken("t-1", "u-1", "nick");
  open(makeClip());
  auto page = screen->commentPage();
  ASSERT_TRUE(page);
  auto container = page->container();
  EXPECT_EQ(screen->commentArea(), container);
  EXPECT_EQ(container->superview(), screen->view());
  EXPECT_EQ(container->tag(), PlayerCommentPage::kContainerTag);
  EXPECT_EQ(container->frame(), (Rect{0, 232, 375, 434}));
  EXPECT_EQ(container->backgroundColor().rgbValue(), 0xFFFFFFu);
  // Without a display the page engine refuses every load at once: the page
  // was asked for, and its failure shows the no-network view.
  EXPECT_EQ(page->state(), PlayerCommentPage::State::Failed);
  EXPECT_FALSE(container->noNetWorkView->isHidden());
  EXPECT_TRUE(container->ksvWebView->isHidden());

  // Without a comment address nothing is loaded: the loading view stays.
  screen->mediaControl()->endPlay();
  // open() always passes a comment address, so this screen is built by hand with none.
  home = std::make_shared<platform::native::ViewController>();
  nav = platform::native::NavigationController::withRoot(home);
  window->setRootViewController(nav);
  screen = Screen::initWithUrl(makeClip(), 2, std::string("clip"), std::nullopt);
  nav->pushViewController(screen, false);
  overlay = screen->mediaControl();
  EXPECT_EQ(screen->commentPage()->state(), PlayerCommentPage::State::Loading);
  EXPECT_FALSE(screen->commentPage()->container()->loadingView->isHidden());
  EXPECT_TRUE(screen->commentPage()->container()->noNetWorkView->isHidden());
  // The forced type would otherwise carry over into later tests.
  platform::native::NetworkStatus::reset();
}

TEST_F(PlayerScreenTest, OfflineTheCommentPageShowsItsNoNetworkViewAndItsRetryTells) {
  platform::native::NetworkStatus::setForced(platform::native::NetworkType::NotReachable);
  KSVArchiverTool::saveToken("t-1", "u-1", "nick");
  open(makeClip());
  auto container = screen->commentPage()->container();
  EXPECT_FALSE(container->noNetWorkView->isHidden());
  EXPECT_TRUE(container->ksvWebView->isHidden());
  // Fires the button's action without a touch; with the network still forced off, the answer is a
  // message on the screen.
  container->noNetWorkView->button()->sendActions(platform::native::ControlEvent::TouchUpInside);
  auto texts = driver->visibleTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "网络异常！请点击重新加载。"), texts.end());
  platform::native::NetworkStatus::reset();
}

TEST_F(PlayerScreenTest, LoggedOutTheLoginPromptStandsWhereTheCommentsWouldBe) {
  open(makeClip());
  auto prompt = std::dynamic_pointer_cast<KSVHelfScreenCommentsNoToken>(screen->commentArea());
  ASSERT_TRUE(prompt);
  EXPECT_EQ(screen->commentPage(), nullptr);
  EXPECT_EQ(prompt->superview(), screen->view());
  EXPECT_TRUE(prompt->button->image());
  EXPECT_EQ(prompt->button->frame().width, 375);
}

TEST_F(PlayerScreenTest, PlaysTheFileWithTheOverlaysTimings) {
  open(makeClip(2));
  auto& player = *screen->playerView();
  EXPECT_TRUE(player.isPlaying());
  // The total is still empty here: the label waits for the display to run, although the player
  // already plays.
  EXPECT_EQ(screen->mediaControl()->controls().alltimeLabel->text(), "");
  advance(1150);
  EXPECT_NEAR(player.currentPlaybackTime(), 1.15, 0.02);
  // The clip has 25 pictures a second, and the one shown is the last that has begun: 1.15 * 25 =
  // 28.75 gives picture 28, at 1.12 s. The 1e-6 keeps a product just under a whole number from
  // falling one picture back.
  EXPECT_NEAR(player.currentPicture()->time, std::floor(player.currentPlaybackTime() * 25 + 1e-6) / 25, 1e-6);
  EXPECT_EQ(screen->mediaControl()->controls().alltimeLabel->text(), "00:02");
  EXPECT_EQ(screen->mediaControl()->controls().timeLabel->text(), "00:01") << player.currentPlaybackTime();
  // A seek drag on the picture, released inside: the player shows the picture at the new time.
  auto overlay = screen->mediaControl();
  // Paused, the clock no longer moves the time, so the position after the seek can be compared
  // closely with the slider.
  player.pause();
  touchDownAt({100, 100});
  overlay->handlePanGesture(panAt(PanState::Began, {20, 0}, {-50, 0}, {120, 100}));
  overlay->handlePanGesture(panAt(PanState::Ended, {20, 0}, {0, 0}, {120, 100}));
  advance(1);
  EXPECT_FALSE(overlay->isSeeking());
  EXPECT_NEAR(player.currentPlaybackTime(), overlay->controls().progressSlider->value(), 1e-9);
  EXPECT_NEAR(player.currentPicture()->time, std::floor(player.currentPlaybackTime() * 25 + 1e-6) / 25, 1e-6);
}

TEST_F(PlayerScreenTest, FullScreenOnAPhoneTurnsTheViewAndBackRestoresIt) {
  open(makeClip());
  screen->fullScreenButtonTapped();
  EXPECT_TRUE(screen->isFullScreen());
  EXPECT_TRUE(screen->isRotating());
  EXPECT_FALSE(screen->shouldAutorotate());
  EXPECT_EQ(DeviceState::statusBarOrientation(), Orientation::LandscapeRight);
  // The view is turned a quarter and keeps the window's 375 by 667 as its frame; inside it the
  // player is laid out in the turned points, 667 by 375.
  EXPECT_DOUBLE_EQ(screen->rotation(), std::numbers::pi / 2);
  EXPECT_EQ(screen->view()->frame(), (Rect{0, 0, 375, 667}));
  EXPECT_EQ(screen->playerView()->frame(), (Rect{0, 0, 667, 375}));
  EXPECT_TRUE(screen->commentArea()->isHidden());
  EXPECT_TRUE(DeviceState::isStatusBarHidden());
  advance(300);
  EXPECT_FALSE(screen->isRotating());
  EXPECT_EQ(screen->mediaControl()->frame(), (Rect{0, 0, 667, 375}));
  // The overlay's back button in full screen only leaves full screen.
  screen->mediaControl()->backButtonTapped();
  EXPECT_FALSE(screen->isFullScreen());
  EXPECT_DOUBLE_EQ(screen->rotation(), 0);
  EXPECT_EQ(screen->view()->frame(), (Rect{0, 0, 375, 667}));
  EXPECT_EQ(screen->playerView()->frame(), (Rect{0, 20, 375, 210.9375}));
  EXPECT_FALSE(screen->commentArea()->isHidden());
  EXPECT_EQ(DeviceState::statusBarOrientation(), Orientation::Portrait);
  advance(300);
  EXPECT_EQ(nav->topViewController(), screen);
  // Pressed again it leaves the screen and ends the player.
  screen->mediaControl()->backButtonTapped();
  advance(600);
  EXPECT_EQ(nav->topViewController(), home);
  EXPECT_EQ(screen->playerView()->state(), platform::sdk::VideoPlayerView::State::Stopped);
  EXPECT_TRUE(screen->playerView()->subviews().empty());
  EXPECT_EQ(screen->commentArea(), nullptr);
}

// In full screen the interface is held landscape: the window shows the
// turned screen upright with the player filling it, and a finger dragged
// along the landscape picture seeks (it is sideways in the player's own
// points, whatever the window's points say).
TEST_F(PlayerScreenTest, InFullScreenTheWindowIsHeldLandscapeAndADragAlongItSeeks) {
  using platform::native::Size;
  using platform::native::TouchPhase;
  open(makeClip());
  screen->fullScreenButtonTapped();
  advance(300);
  EXPECT_EQ(window->presentedSize(), (Size{667, 375}));
  EXPECT_EQ(window->presentedRect(screen->playerView()->frameInWindow()), (Rect{0, 0, 667, 375}));
  // Test points are given as the viewer sees them and turned back into the window's own points,
  // which sendTouch takes.
  auto at = [&](double x, double y) { return window->windowPointFromPresented({x, y}); };
  const double volume = SystemVolume::volume();
  window->sendTouch(TouchPhase::Began, at(200, 190));
  // Five moves of 20 points, 16 ms apart, go from x 200 to 300 at 1250 points a second. The finger
  // moves along the landscape picture, while its window points run along the other axis.
  for (int i = 1; i <= 5; ++i) {
    advance(16);
    window->sendTouch(TouchPhase::Moved, at(200 + 20 * i, 190));
  }
  EXPECT_TRUE(screen->mediaControl()->isSeeking());
  // An unchanged volume shows that the drag was not also taken as a vertical one that sets it.
  EXPECT_EQ(SystemVolume::volume(), volume);
  advance(16);
  window->sendTouch(TouchPhase::Ended, at(300, 190));
  screen->mediaControl()->backButtonTapped();
  advance(300);
  EXPECT_EQ(window->presentedSize(), (Size{375, 667}));
  EXPECT_EQ(window->presentedRect(screen->playerView()->frameInWindow()), (Rect{0, 20, 375, 210.9375}));
}

TEST_F(PlayerScreenTest, SpecialSystemsTurnTheDeviceInsteadOfTheView) {
  // With this version the view is not rotated at all: the screen only notes that a correction is
  // due, and leaving full screen clears it.
  DeviceState::setSystemVersion(8.1);
  open(makeClip());
  screen->fullScreenButtonTapped();
  EXPECT_FALSE(screen->isRotating());
  EXPECT_TRUE(screen->isNeedCorrect());
  DeviceState::setDeviceOrientation(Orientation::LandscapeLeft);
  screen->mediaControl()->enterOrExitFullScreen(false);
  EXPECT_FALSE(screen->isRotating());
  EXPECT_FALSE(screen->isNeedCorrect());
  EXPECT_EQ(DeviceState::statusBarOrientation(), Orientation::Portrait);
  // The view is turned again: entering full screen turns the device instead.
  DeviceState::setStatusBarOrientation(Orientation::LandscapeLeft);
}

TEST_F(PlayerScreenTest, TabletsOnlyEnlargeThePlayer) {
  DeviceState::setModel("iPad");
  open(makeClip());
  // A tablet keeps no comment address, although open() passes one.
  EXPECT_EQ(screen->myUrl(), "");
  screen->fullScreenButtonTapped();
  EXPECT_FALSE(screen->isRotating());
  EXPECT_DOUBLE_EQ(screen->rotation(), 0);
  EXPECT_EQ(screen->playerView()->frame(), (Rect{0, 0, 667, 375}));
  EXPECT_EQ(screen->supportedInterfaceOrientations(), Screen::kMaskLandscape);
}

TEST_F(PlayerScreenTest, PhoneOrientationsFollowHowTheDeviceIsHeld) {
  open(makeClip());
  struct Case {
    Orientation device;
    bool full;
    int mask;
    Orientation preferred;
  };
  // Upside down gives 24 outside full screen but 2 inside it, and face up gives the same as
  // portrait. Mask 24 goes with landscape left as the preferred orientation, 2 with portrait.
  const Case cases[] = {{Orientation::Portrait, false, 2, Orientation::Portrait},
                        {Orientation::LandscapeRight, false, 24, Orientation::LandscapeLeft},
                        {Orientation::PortraitUpsideDown, false, 24, Orientation::LandscapeLeft},
                        {Orientation::PortraitUpsideDown, true, 2, Orientation::Portrait},
                        {Orientation::FaceUp, false, 2, Orientation::Portrait}};
  for (const auto& c : cases) {
    DeviceState::setDeviceOrientation(c.device);
    // One screen serves all rows, so the button is pressed only where the state has to change:
    // into full screen for the fourth row and out of it for the fifth.
    if (c.full != screen->isFullScreen()) screen->fullScreenButtonTapped();
    advance(300);
    // Entering or leaving full screen moves the status bar orientation; setting it back leaves the
    // device and full screen as the only differences between rows.
    DeviceState::setStatusBarOrientation(Orientation::Portrait);
    EXPECT_EQ(screen->supportedInterfaceOrientations(), c.mask);
    EXPECT_EQ(screen->preferredInterfaceOrientationForPresentation(), c.preferred);
  }
}

TEST_F(PlayerScreenTest, TheLoginPromptEndsPlayingAndOpensTheLoginScreen) {
  open(makeClip());
  // The maker returns this same object, so the test can recognize it on top of the stack.
  auto login = std::make_shared<platform::native::ViewController>();
  screen->setLoginScreenMaker(
      platform::callable_fn<platform::native::ViewControllerRef()>(owner.get(), [&] { return login; }));
  // Opening the login screen also stops the player and drops the comment area, so nothing plays on
  // underneath.
  screen->HelfScreenButtonClick();
  advance(600);
  EXPECT_EQ(nav->topViewController(), login);
  EXPECT_FALSE(screen->playerView()->isPlaying());
  EXPECT_EQ(screen->commentArea(), nullptr);
}

TEST_F(PlayerScreenTest, ScreenPicturesMatchTheirReferences) {
  KSVArchiverTool::saveToken("t-1", "u-1", "nick");
  open(makeClip(2));
  advance(1000);
  std::string why;
  auto playing = platform::native::Snapshot::render(*window, {1});
  EXPECT_TRUE(platform::matchesReference(*playing,
                                         std::string(ANIMORA_SOURCE_DIR) + "/shell/web/tests/reference/playing.png",
                                         std::string(ANIMORA_TEST_OUTPUT_DIR) + "/playing.png", 8, 0.01, &why))
      << why;
  // Paused first, so that the picture stands still while the bars fade in; 600 ms is past the 0.5
  // s fade and far from the hide 5 s later.
  screen->mediaControl()->pauseButtonTapped();
  screen->mediaControl()->showControl();
  advance(600);
  auto bars = platform::native::Snapshot::render(*window, {1});
  EXPECT_TRUE(platform::matchesReference(*bars, std::string(ANIMORA_SOURCE_DIR) + "/shell/web/tests/reference/bars.png",
                                         std::string(ANIMORA_TEST_OUTPUT_DIR) + "/bars.png", 8, 0.01, &why))
      << why;
}

}  // namespace
}  // namespace kestrova::shell::testing
