#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/core/RunLoop.h"
#include "platform/native/GtkSupport.h"
#include "platform/native/Label.h"
#include "platform/native/NavigationController.h"
#include "platform/native/Screen.h"
#include "platform/native/Snapshot.h"
#include "platform/native/StageView.h"
#include "platform/native/UIDriver.h"
#include "platform/native/WindowPresenter.h"
#include "platform/runtime/PNGCodec.h"
#include "platform/scene/ImageCompare.h"

namespace platform::native {
namespace {

using namespace std::chrono_literals;

// A home screen: white, with a red bar titled in Chinese.
class HomeScreen : public ViewController {
 protected:
  void viewDidLoad() override {
    view()->setBackgroundColor(Color::white());
    auto bar = View::make(Rect{0, 20, 375, 44});
    bar->setBackgroundColor(Color::rgb(255, 94, 96));
    auto title = View::make<Label>(Rect{0, 0, 375, 44});
    title->setText("首页");
    title->setTextColor(Color::white());
    title->setFont(Font::boldSystem(15));
    title->setTextAlignment(TextAlignment::Center);
    bar->addSubview(title);
    view()->addSubview(bar);
  }
};

// The stage's screen: one stage view filling it.
class StageScreen : public ViewController {
 public:
  std::shared_ptr<StageView> stage;

 protected:
  void loadView() override {
    stage = std::make_shared<StageView>(Screen::mainBounds(), 750, 1334);
    setView(stage);
  }
};

// Records what reaches the stage.
struct StageInputProbe : StageView::Input {
  std::vector<std::vector<platform::TouchSample>> touchBatches;
  std::string text;
  void touches(const std::vector<platform::TouchSample>& s) override { touchBatches.push_back(s); }
  void typed(const std::string& t) override { text += t; }
  void backspace() override {
    if (!text.empty()) text.pop_back();
  }
};

class WindowPresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GtkSupport::available()) << "no display";
    platform::RunLoop::main().reset();
    platform::RunLoop::main().useManualClock(0);
    Screen::setMain({375, 667}, 2);
    window = Window::make(Screen::mainBounds());
    window->makeKeyAndVisible();
    driver = std::make_unique<UIDriver>(window);
  }
  void TearDown() override { platform::RunLoop::main().reset(); }

  // A stage frame: sky above, a green field, a red square in the middle.
  static platform::BitmapDataRef stageFrame() {
    auto f = platform::BitmapData::create(750, 1334, true, 0xFF80C0FF);
    f->fillRect(platform::Rectangle(0, 900, 750, 434), 0xFF30A040);
    f->fillRect(platform::Rectangle(275, 567, 200, 200), 0xFFE03030);
    return f;
  }

  std::shared_ptr<Window> window;
  std::unique_ptr<UIDriver> driver;
};

TEST_F(WindowPresenterTest, TheWindowShowsWhatTheHeadlessPictureShows) {
  auto home = std::make_shared<HomeScreen>();
  auto nav = NavigationController::withRoot(home);
  nav->setNavigationBarHidden(true);
  window->setRootViewController(nav);
  auto presenter = WindowPresenter::open(window, "animora");
  ASSERT_EQ(presenter->width(), 375);
  ASSERT_EQ(presenter->height(), 667);
  ASSERT_TRUE(driver->waitUntil([&] { return presenter->isMapped() && presenter->framesDrawn() > 0; }, 10s));

  auto stageScreen = std::make_shared<StageScreen>();
  nav->pushViewController(stageScreen, true);
  stageScreen->stage->present(*stageFrame());
  const int before = presenter->framesDrawn();
  presenter->update();
  ASSERT_TRUE(driver->waitUntil([&] { return presenter->framesDrawn() > before; }, 10s));

  auto shown = presenter->capture();
  auto headless = Snapshot::render(*window, presenter->scale());
  const std::string out = ANIMORA_TEST_OUTPUT_DIR;
  std::filesystem::create_directories(out);
  platform::PNGCodec::writeFile(*shown, out + "/window-stage.png");
  platform::PNGCodec::writeFile(*headless, out + "/headless-stage.png");
  std::string why;
  EXPECT_TRUE(platform::imagesMatch(*shown, *headless, 2, 0.001, &why)) << why;
  EXPECT_EQ(shown->getPixel(187, 333), 0xE03030u);  // the stage's red square, scaled into the view

  // Back to the home screen: the window shows the native root again.
  nav->popViewController(true);
  const int again = presenter->framesDrawn();
  presenter->update();
  ASSERT_TRUE(driver->waitUntil([&] { return presenter->framesDrawn() > again; }, 10s));
  auto home2 = presenter->capture();
  platform::PNGCodec::writeFile(*home2, out + "/window-home.png");
  EXPECT_TRUE(platform::imagesMatch(*home2, *Snapshot::render(*window, presenter->scale()), 2, 0.001, &why)) << why;
  EXPECT_EQ(home2->getPixel(10, 30), 0xFF5E60u);
}

TEST_F(WindowPresenterTest, TheMouseIsOneFingerAndCtrlMakesTwoOnTheStage) {
  auto nav = NavigationController::withRoot(std::make_shared<HomeScreen>());
  window->setRootViewController(nav);
  auto stageScreen = std::make_shared<StageScreen>();
  nav->pushViewController(stageScreen, false);
  auto probe = std::make_shared<StageInputProbe>();
  stageScreen->stage->setInput(probe);
  auto presenter = WindowPresenter::open(window, "animora");
  presenter->pointer(0, 100, 200, false);
  presenter->pointer(1, 110, 220, false);
  presenter->pointer(2, 110, 220, false);
  ASSERT_EQ(probe->touchBatches.size(), 3u);
  EXPECT_EQ(probe->touchBatches[0].size(), 1u);
  EXPECT_DOUBLE_EQ(probe->touchBatches[0][0].x, 200);  // stage pixels: two per point
  EXPECT_DOUBLE_EQ(probe->touchBatches[1][0].y, 440);
  presenter->pointer(0, 100, 200, true);
  ASSERT_EQ(probe->touchBatches.back().size(), 2u);
  EXPECT_DOUBLE_EQ(probe->touchBatches.back()[1].x, 750 - 200);
  EXPECT_DOUBLE_EQ(probe->touchBatches.back()[1].y, 1334 - 400);
  presenter->pointer(2, 100, 200, false);
  // Keys go to the stage once it was touched.
  presenter->key('h');
  presenter->key('i');
  presenter->key(0xff08);  // BackSpace
  EXPECT_EQ(probe->text, "h");
}

}  // namespace
}  // namespace platform::native
