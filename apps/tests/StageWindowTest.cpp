/*
 * Drives a StageWindow in both directions through SDL. On the way out, a stage snapshot is
 * presented and the window's pixels are read back and compared with a separately scaled copy. On
 * the way in, SDL events are pushed to the queue, and handleEvents turns them into calls on a
 * Recorder. The stage measures 750 by 1334 and the window may be smaller, so window->scale() links
 * the two coordinate systems in both tests.
 */
#include <gtest/gtest.h>
#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/animoraMobile.h"
#include "apps/HostShell.h"
#include "apps/StageWindow.h"
#include "bridge/native/ExtensionEntry.h"
#include "bridge/stage/ApplicationBridge.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/AppDirs.h"
#include "platform/runtime/Capabilities.h"
#include "platform/runtime/PNGCodec.h"
#include "platform/scene/ImageCompare.h"
#include "platform/scene/classic/Stage.h"
#include "platform/scene/classic/TextField.h"

namespace {

namespace fs = std::filesystem;
using host::StageWindow;

// What the window handed on.
struct Recorder : StageWindow::Input {
  // One entry per touches() call, so a test can tell two fingers in one batch from two batches of
  // one finger.
  std::vector<std::vector<platform::TouchSample>> touchBatches;
  std::string text;
  int backspaces = 0;
  void touches(const std::vector<platform::TouchSample>& s) override { touchBatches.push_back(s); }
  void typed(const std::string& t) override { text += t; }
  void backspace() override { ++backspaces; }
};

class StageWindowTest : public ::testing::Test {
 protected:
  // The last argument of setenv is 0, so a video driver already chosen in the environment is kept
  // and "offscreen" is only the default.
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The process id keeps test processes that run at the same time out of each other's pictures.
    out = fs::path(ANIMORA_TEST_OUTPUT_DIR) / ("window-" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
  }
  void TearDown() override {
    // The window has to go before the video subsystem it was made with is shut down.
    window.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // The headless picture scaled to the window as a second, independent path would.
  static platform::BitmapDataRef scaledTo(const platform::BitmapData& picture, int w, int h) {
    auto scaled = platform::BitmapData::create(w, h, true, 0xFF000000);
    platform::Matrix m;
    // Each axis has its own factor, because the window's whole-pixel size may not keep the exact
    // ratio. A 375 by 667 window gives 0.5 on both.
    m.scale(static_cast<double>(w) / picture.width(), static_cast<double>(h) / picture.height());
    scaled->draw(picture, &m, true);
    return scaled;
  }
  // SDL copies the event into its queue, so passing the address of a by-value parameter is fine.
  static void push(SDL_Event e) { SDL_PushEvent(&e); }
  static SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    // Motion and button events use different members of the SDL_Event union, so each kind fills
    // its own. The motion also says that the left button is held, which makes it a drag.
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }

  fs::path out;
  std::unique_ptr<StageWindow> window;
};

TEST_F(StageWindowTest, TheWindowShowsTheHeadlessPictureOfTheStartingStageScaledToTheDisplay) {
  platform::RunLoop::main().reset();
  // With a manual clock, loading moves on only when the test advances the loop, so the launch
  // picture is still up for the first comparison.
  platform::RunLoop::main().useManualClock(0);
  platform::Capabilities::setScreenResolution(750, 1334);
  platform::AppDirs::setFolders(ANIMORA_APP_DIR, out / "storage", out / "cache");
  platform::AppDirs::createWritableFolders();
  kestrova::native::declareExtension();
  auto shell = std::make_shared<host::HostShell>(375);
  host::HostShell::install(shell);
  kestrova::ane::ApplicationBridge::install();
  auto nativeStage = std::make_shared<platform::classic::Stage>(750, 1334);
  auto app = kestrova::app::animoraMobile::create();
  nativeStage->addChild(app);  // the launch picture is up while the UI loads

  window = StageWindow::open("animora", 750, 1334);
  ASSERT_LE(window->scale(), 1.0);
  // The window's sides are whole pixels, so the ratio of about 1.779 is met only nearly.
  EXPECT_NEAR(static_cast<double>(window->height()) / window->width(), 1334.0 / 750, 0.01);
  auto headless = app->sceneGraph()->snapshot();
  EXPECT_TRUE(window->present(*headless));
  EXPECT_FALSE(window->present(*headless));  // nothing changed: nothing drawn
  EXPECT_EQ(window->framesDrawn(), 1);

  auto shown = window->windowPixels();
  auto expected = scaledTo(*headless, window->width(), window->height());
  // Both pictures are written before the comparison, so a mismatch leaves them on disk to look at.
  platform::PNGCodec::writeFile(*headless, (out / "headless.png").string());
  platform::PNGCodec::writeFile(*shown, (out / "window.png").string());
  std::string why;
  EXPECT_TRUE(platform::imagesMatch(*shown, *expected, 8, 0.01, &why)) << why;

  // Once the UI is loaded the launch picture goes: a changed stage is drawn again.
  for (int i = 0; i < 20; ++i) platform::RunLoop::main().advance(1000.0 / 60);
  // The loop above ran twenty steps of 1000/60 ms, about 333 ms of manual time, in which loading
  // has to finish.
  ASSERT_TRUE(app->isUILoaded());
  EXPECT_TRUE(window->present(*app->sceneGraph()->snapshot()));
  EXPECT_EQ(window->framesDrawn(), 2);
  EXPECT_EQ(window->windowPixels()->getPixel(window->width() / 2, window->height() / 2), 0x484646u);

  nativeStage->removeChild(app.get());
  // The run loop is shared by the whole process and this fixture's TearDown doesn't reset it, so
  // the test does so itself.
  platform::RunLoop::main().reset();
}

TEST_F(StageWindowTest, TheMouseIsOneFingerAndWithCtrlTwoMirroredThroughTheCentre) {
  window = StageWindow::open("input", 750, 1334);
  const double s = window->scale();
  Recorder input;
  push(mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
  push(mouse(SDL_MOUSEMOTION, 110, 220));
  push(mouse(SDL_MOUSEBUTTONUP, 110, 220));
  EXPECT_TRUE(window->handleEvents(10, input));
  ASSERT_EQ(input.touchBatches.size(), 3u);
  EXPECT_EQ(input.touchBatches[0].size(), 1u);
  EXPECT_EQ(input.touchBatches[0][0].phase, platform::TouchPhase::Began);
  // Window pixels are divided by the scale to get stage units: at a scale of 0.5, x = 100 in the
  // window is 200 on the stage.
  EXPECT_NEAR(input.touchBatches[0][0].x, 100 / s, 1e-9);
  EXPECT_NEAR(input.touchBatches[1][0].y, 220 / s, 1e-9);
  EXPECT_EQ(input.touchBatches[2][0].phase, platform::TouchPhase::Ended);

  input.touchBatches.clear();
  // Ctrl is taken from SDL's modifier state, not from the mouse event, so it has to be set while
  // the press is handled.
  SDL_SetModState(KMOD_LCTRL);
  push(mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
  SDL_PumpEvents();
  EXPECT_TRUE(window->handleEvents(10, input));
  // Ctrl is let go before the drag and the release, yet both batches below still hold two samples:
  // the press decides the number of fingers for the whole gesture.
  SDL_SetModState(KMOD_NONE);
  push(mouse(SDL_MOUSEMOTION, 50, 150));
  push(mouse(SDL_MOUSEBUTTONUP, 50, 150));
  EXPECT_TRUE(window->handleEvents(10, input));
  ASSERT_EQ(input.touchBatches.size(), 3u);
  for (const auto& batch : input.touchBatches) {
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[1].id, 1);
    // At a scale of 0.5 the press at (100, 200) is (200, 400) on the stage and its twin is (550,
    // 934), so the sums are 750 and 1334.
    EXPECT_NEAR(batch[0].x + batch[1].x, 750, 1e-9);  // mirrored through the centre
    EXPECT_NEAR(batch[0].y + batch[1].y, 1334, 1e-9);
  }
  EXPECT_EQ(input.touchBatches[2][1].phase, platform::TouchPhase::Ended);

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // The event holds its text in a small fixed array, so the copy is bounded by the array's size.
  // The two characters take six bytes in UTF-8.
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "你好");
  push(text);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_BACKSPACE;
  push(key);
  EXPECT_TRUE(window->handleEvents(10, input));
  EXPECT_EQ(input.text, "你好");
  EXPECT_EQ(input.backspaces, 1);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  // False is how the window tells its caller to stop; the earlier calls, with no quit in the
  // queue, returned true.
  EXPECT_FALSE(window->handleEvents(10, input));
}

}  // namespace
