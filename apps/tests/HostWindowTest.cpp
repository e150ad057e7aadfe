/*
 * Runs the host's screens in a real GTK window and checks both directions: what the window shows
 * and what the mouse and keys deliver. For output, the app's stage is rendered to a bitmap, handed
 * to the stage view, drawn by the WindowPresenter and captured again for comparison. For input,
 * pointer and key calls on the presenter travel through the stage view to a Recorder. The run loop
 * is on a manual clock, so app time moves only when a test advances it, while drawing is waited
 * for in real time.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/animoraMobile.h"
#include "apps/HostScreens.h"
#include "apps/HostShell.h"
#include "bridge/native/ExtensionEntry.h"
#include "bridge/stage/ApplicationBridge.h"
#include "platform/core/RunLoop.h"
#include "platform/native/GtkSupport.h"
#include "platform/native/Snapshot.h"
#include "platform/native/StatusBar.h"
#include "platform/native/UIDriver.h"
#include "platform/native/UserDefaults.h"
#include "platform/native/WindowPresenter.h"
#include "platform/runtime/AppDirs.h"
#include "platform/runtime/Capabilities.h"
#include "platform/runtime/PNGCodec.h"
#include "platform/scene/ImageCompare.h"
#include "platform/scene/classic/Stage.h"
#include "shell/home/KSVHomeViewController.h"
#include "shell/home/MainBundle.h"

namespace {

namespace fs = std::filesystem;
namespace pn = platform::native;
using namespace std::chrono_literals;

// What the stage's view handed on.
struct Recorder : pn::StageView::Input {
  // One entry per call, not per finger, so a test can tell two fingers reported together from two
  // separate reports.
  std::vector<std::vector<platform::TouchSample>> touchBatches;
  std::string text;
  int backspaces = 0;
  void touches(const std::vector<platform::TouchSample>& s) override { touchBatches.push_back(s); }
  void typed(const std::string& t) override { text += t; }
  void backspace() override { ++backspaces; }
};

class HostWindowTest : public ::testing::Test {
 protected:
  // Without a display the fatal assertion here keeps the test body from running. The folder name
  // holds the test's name and the process id, so runs side by side do not delete each other's
  // pictures.
  void SetUp() override {
    ASSERT_TRUE(pn::GtkSupport::available()) << "no display";
    out = fs::path(ANIMORA_TEST_OUTPUT_DIR) / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
    platform::RunLoop::main().reset();
    platform::RunLoop::main().useManualClock(0);
  }
  void TearDown() override {
    presenter.reset();
    platform::RunLoop::main().reset();
  }
  // The headless picture scaled to the window as a second, independent path would.
  static platform::BitmapDataRef scaledTo(const platform::BitmapData& picture, int w, int h) {
    // Starts from opaque black and scales each axis on its own, so a window whose height was
    // rounded to a whole pixel is still filled exactly.
    auto scaled = platform::BitmapData::create(w, h, true, 0xFF000000);
    platform::Matrix m;
    m.scale(static_cast<double>(w) / picture.width(), static_cast<double>(h) / picture.height());
    scaled->draw(picture, &m, true);
    return scaled;
  }
  // Asks for a redraw and waits up to ten seconds for it. The frame count is read before update(),
  // so a frame drawn earlier cannot pass for the new one. Call it after a change of content and
  // before capture(), or the capture may show the former picture.
  bool drawn(pn::UIDriver& driver) {
    const int before = presenter->framesDrawn();
    presenter->update();
    return driver.waitUntil([&] { return presenter->isMapped() && presenter->framesDrawn() > before; }, 10s);
  }

  fs::path out;
  std::unique_ptr<pn::WindowPresenter> presenter;
};

TEST_F(HostWindowTest, TheWindowShowsTheHomeScreenAndTheStagePushedOverIt) {
  platform::Capabilities::setScreenResolution(750, 1334);
  // Storage and cache go below the test's own output folder, and the folders must be set before
  // createWritableFolders() makes them.
  platform::AppDirs::setFolders(ANIMORA_APP_DIR, out / "storage", out / "cache");
  platform::AppDirs::createWritableFolders();
  kestrova::native::declareExtension();
  auto shell = std::make_shared<host::HostShell>(375);
  host::HostShell::install(shell);
  kestrova::ane::ApplicationBridge::install();
  auto nativeStage = std::make_shared<platform::classic::Stage>(750, 1334);
  auto app = kestrova::app::animoraMobile::create();
  nativeStage->addChild(app);  // the launch picture is up while the UI loads

  // The stage is 750 x 1334 pixels at 2 pixels per point, which gives the 375 points of width the
  // shell was created with.
  host::HostScreens screens(750, 1334, 2);
  shell->attachStageScreen(screens.stageScreen());
  pn::UIDriver driver(screens.window());
  // The window's status strip is not one of the views: hidden, so the window
  // can be compared with the views' own picture.
  pn::StatusBar::setHidden(true);
  presenter = pn::WindowPresenter::open(screens.window(), "animora");
  ASSERT_LE(presenter->scale().value, 1.0);
  // 1334 / 750 is about 1.779; the tolerance leaves room for a window size in whole pixels.
  EXPECT_NEAR(static_cast<double>(presenter->height()) / presenter->width(), 1334.0 / 750, 0.01);

  // Before the shell takes the window the stage's screen is its root.
  auto headless = app->sceneGraph()->snapshot();
  // The screens do not learn of the shell's root by themselves here: follow() passes its state on,
  // and is called again once the shell has chosen its root.
  screens.follow(shell->homeIsRoot(), shell->stageShown());
  EXPECT_EQ(screens.topScreen(), "stage");
  screens.stageView()->present(*headless);
  ASSERT_TRUE(drawn(driver));
  auto shown = presenter->capture();
  platform::PNGCodec::writeFile(*headless, (out / "headless.png").string());
  platform::PNGCodec::writeFile(*shown, (out / "window.png").string());
  std::string why;
  // Two comparisons with different aims. The first renders the same views without a window and
  // allows hardly any difference. The second starts from the stage's own bitmap and scales it by
  // another route, so its limits are looser (8 and 0.01 instead of 2 and 0.001); it would notice a
  // mistake shared by the window and the view rendering.
  EXPECT_TRUE(platform::imagesMatch(*shown, *pn::Snapshot::render(*screens.window(), presenter->scale()), 2, 0.001,
                                    &why))
      << why;
  EXPECT_TRUE(platform::imagesMatch(*shown, *scaledTo(*headless, presenter->width(), presenter->height()), 8, 0.01,
                                    &why))
      << why;

  // The shell takes the window: this version's pages were seen before, so
  // the home screen is the root; then the stage is pushed over it.
  pn::UserDefaults::standardUserDefaults().setObject(
      platform::Value(*kestrova::shell::MainBundle::objectForInfoDictionaryKey("CFBundleVersion")), "CFBundleVersion");
  shell->featureORHomeToRoot();
  screens.follow(shell->homeIsRoot(), shell->stageShown());
  EXPECT_EQ(screens.topScreen(), "home");
  ASSERT_TRUE(drawn(driver));
  auto home = presenter->capture();
  platform::PNGCodec::writeFile(*home, (out / "window-home.png").string());
  const double s = presenter->scale().value;
  // Positions are given in points and multiplied by the window's scale: at 0.5, point (10, 30) is
  // read at pixel (5, 15).
  EXPECT_EQ(home->getPixel(static_cast<int>(10 * s), static_cast<int>(30 * s)), 0xFF5E60u);  // the shell's bar
  EXPECT_EQ(home->getPixel(static_cast<int>(100 * s), static_cast<int>(300 * s)), 0xFFFFFFu);

  // Twenty steps of a sixtieth of a second, about 333 ms on the manual clock. The UI loads while
  // these steps run and has to be there before the stage is pushed.
  for (int i = 0; i < 20; ++i) platform::RunLoop::main().advance(1000.0 / 60);
  ASSERT_TRUE(app->isUILoaded());
  // No follow() afterwards: the push itself must change both the shell's stageShown() and the top
  // screen.
  ASSERT_TRUE(shell->pushViewController(kestrova::shell::KSVHomeViewController::sharedHomeViewController(),
                                        screens.stageScreen()));
  EXPECT_TRUE(shell->stageShown());
  EXPECT_EQ(screens.topScreen(), "stage");
  pn::StatusBar::setHidden(true);  // the stage's screen shows the strip again
  screens.stageView()->present(*app->sceneGraph()->snapshot());
  ASSERT_TRUE(drawn(driver));
  auto stage = presenter->capture();
  platform::PNGCodec::writeFile(*stage, (out / "window-stage.png").string());
  EXPECT_TRUE(platform::imagesMatch(*stage, *pn::Snapshot::render(*screens.window(), presenter->scale()), 2, 0.001,
                                    &why))
      << why;
  // A fixed colour in the middle, because the comparison above would also pass if the window and
  // the view rendering were blank alike.
  EXPECT_EQ(stage->getPixel(presenter->width() / 2, presenter->height() / 2), 0x484646u);

  nativeStage->removeChild(app.get());
}

TEST_F(HostWindowTest, TheMouseIsOneFingerAndWithCtrlTwoMirroredThroughTheCentre) {
  host::HostScreens screens(750, 1334, 2);
  auto input = std::make_shared<Recorder>();
  screens.setStageInput(input);
  presenter = pn::WindowPresenter::open(screens.window(), "input");
  const double s = presenter->scale().value;
  presenter->pointer(0, 100, 200, false);
  presenter->pointer(1, 110, 220, false);
  presenter->pointer(2, 110, 220, false);
  ASSERT_EQ(input->touchBatches.size(), 3u);
  EXPECT_EQ(input->touchBatches[0].size(), 1u);
  EXPECT_EQ(input->touchBatches[0][0].phase, platform::TouchPhase::Began);
  // Window pixels divided by the scale are points, and times 2 they are stage pixels: at a scale
  // of 0.5, x = 100 becomes 200 points and 400 stage pixels.
  EXPECT_NEAR(input->touchBatches[0][0].x, 100 / s * 2, 1e-9);
  EXPECT_NEAR(input->touchBatches[1][0].y, 220 / s * 2, 1e-9);
  EXPECT_EQ(input->touchBatches[2][0].phase, platform::TouchPhase::Ended);

  input->touchBatches.clear();
  // The modifier counts at the press alone: the two calls after it pass false, yet the second
  // finger stays until the release.
  presenter->pointer(0, 100, 200, true);  // Ctrl or Alt held
  presenter->pointer(1, 50, 150, false);
  presenter->pointer(2, 50, 150, false);
  ASSERT_EQ(input->touchBatches.size(), 3u);
  for (const auto& batch : input->touchBatches) {
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[1].id, 1);
    // The two fingers add up to the stage's size. At a scale of 1 the press at (100, 200) is (200,
    // 400) on the stage, and its partner (550, 934).
    EXPECT_NEAR(batch[0].x + batch[1].x, 750, 1e-9);  // mirrored through the centre
    EXPECT_NEAR(batch[0].y + batch[1].y, 1334, 1e-9);
  }
  // The second finger has to lift in the same batch, or the stage would go on seeing a touch that
  // never ends.
  EXPECT_EQ(input->touchBatches[2][1].phase, platform::TouchPhase::Ended);

  // Typing goes to the stage, which has the focus since it was touched.
  screens.window()->typeText("你好");
  // Text typed into the window and a key from the presenter end up in the same input, in order.
  // Backspace arrives as a call of its own, so the recorded text keeps its "a".
  presenter->key('a');
  presenter->key(0xff08);  // BackSpace
  EXPECT_EQ(input->text, "你好a");
  EXPECT_EQ(input->backspaces, 1);
}

}  // namespace
