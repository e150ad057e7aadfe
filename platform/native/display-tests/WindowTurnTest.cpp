#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "platform/core/RunLoop.h"
#include "platform/native/Button.h"
#include "platform/native/GtkSupport.h"
#include "platform/native/Screen.h"
#include "platform/native/Snapshot.h"
#include "platform/native/StatusBar.h"
#include "platform/native/UIDriver.h"
#include "platform/native/WindowPresenter.h"
#include "platform/runtime/PNGCodec.h"
#include "platform/scene/ImageCompare.h"

namespace platform::native {
namespace {

using namespace std::chrono_literals;

// A screen that turns itself to landscape the way the phone's video player
// does on its full-screen button: the interface is held landscape right and
// the screen's view takes a clockwise quarter turn, its picture filling the
// landscape bounds; a second button (top right of the landscape) turns it
// back.
class TurningScreen : public ViewController {
 public:
  std::shared_ptr<Button> turn, back;
  ViewRef picture;

 protected:
  void viewDidLoad() override {
    view()->setBackgroundColor(Color::white());
    picture = View::make(Rect{0, 20, 375, 211});
    picture->setBackgroundColor(Color::rgb(32, 64, 192));
    view()->addSubview(picture);
    turn = View::make<Button>(ButtonType::Custom, Rect{20, 300, 100, 44});
    turn->setBackgroundColor(Color::rgb(48, 160, 64));
    turn->addTarget(platform::callable_mp(this, &TurningScreen::toLandscape), ControlEvent::TouchUpInside);
    view()->addSubview(turn);
    back = View::make<Button>(ButtonType::Custom, Rect{600, 0, 67, 40});
    back->setBackgroundColor(Color::rgb(224, 32, 32));
    back->addTarget(platform::callable_mp(this, &TurningScreen::toPortrait), ControlEvent::TouchUpInside);
  }

 private:
  void toLandscape() {
    StatusBar::setOrientation(Orientation::LandscapeRight);
    view()->setTurn(QuarterTurn::fromRadians(std::numbers::pi / 2));
    picture->setFrame(Rect{0, 0, 667, 375});
    turn->removeFromSuperview();
    view()->addSubview(back);
  }
  void toPortrait() {
    StatusBar::setOrientation(Orientation::Portrait);
    view()->setTurn(QuarterTurn());
    picture->setFrame(Rect{0, 20, 375, 211});
    back->removeFromSuperview();
    view()->addSubview(turn);
  }
};

class WindowTurnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GtkSupport::available()) << "no display";
    platform::RunLoop::main().reset();
    platform::RunLoop::main().useManualClock(0);
    Screen::setMain({375, 667}, 2);
    StatusBar::reset();
    StatusBar::setHidden(true);  // the bar is not part of the views' picture
    window = Window::make(Screen::mainBounds());
    window->makeKeyAndVisible();
    driver = std::make_unique<UIDriver>(window);
  }
  void TearDown() override {
    StatusBar::reset();
    platform::RunLoop::main().reset();
  }
  // A click of the mouse at a point of the window as it is shown (pixels).
  void click(WindowPresenter& presenter, double x, double y) {
    presenter.pointer(0, x, y, false);
    presenter.pointer(2, x, y, false);
  }
  // Waits until GTK has given the drawing the presenter's size and drawn it.
  bool settled(WindowPresenter& presenter) {
    const int before = presenter.framesDrawn();
    presenter.update();
    return driver->waitUntil(
        [&] {
          return presenter.allocatedWidth() == presenter.width() && presenter.allocatedHeight() == presenter.height() &&
                 presenter.framesDrawn() > before;
        },
        10s);
  }
  void expectShownAsHeadless(WindowPresenter& presenter, const std::string& name) {
    auto shown = presenter.capture();
    auto headless = Snapshot::render(*window, presenter.scale());
    const std::string out = ANIMORA_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(out);
    platform::PNGCodec::writeFile(*shown, out + "/window-" + name + ".png");
    std::string why;
    EXPECT_TRUE(platform::imagesMatch(*shown, *headless, 2, 0.001, &why)) << why;
  }

  std::shared_ptr<Window> window;
  std::unique_ptr<UIDriver> driver;
};

TEST_F(WindowTurnTest, ALandscapeScreenTurnsTheWindowAndBack) {
  auto screen = std::make_shared<TurningScreen>();
  window->setRootViewController(screen);
  auto presenter = WindowPresenter::open(window, "animora");
  const double s = presenter->scale().value;
  ASSERT_TRUE(driver->waitUntil([&] { return presenter->isMapped() && presenter->framesDrawn() > 0; }, 10s));
  ASSERT_EQ(presenter->width(), static_cast<int>(std::lround(375 * s)));
  ASSERT_EQ(presenter->height(), static_cast<int>(std::lround(667 * s)));

  // The screen's button turns it: the window takes the landscape size.
  click(*presenter, 70 * s, 322 * s);
  ASSERT_EQ(StatusBar::orientation(), Orientation::LandscapeRight);
  ASSERT_TRUE(settled(*presenter)) << presenter->allocatedWidth() << " x " << presenter->allocatedHeight();
  EXPECT_EQ(presenter->width(), static_cast<int>(std::lround(667 * s)));
  EXPECT_EQ(presenter->height(), static_cast<int>(std::lround(375 * s)));
  expectShownAsHeadless(*presenter, "landscape");
  auto landscape = presenter->capture();
  EXPECT_EQ(landscape->getPixel(static_cast<int>(630 * s), static_cast<int>(20 * s)) & 0xFFFFFF, 0xE02020u)
      << "the back button at the landscape's top right";
  EXPECT_EQ(landscape->getPixel(static_cast<int>(20 * s), static_cast<int>(350 * s)) & 0xFFFFFF, 0x2040C0u)
      << "the picture fills the landscape";

  // The mouse reaches the turned screen where it is shown: its back button
  // turns it back, and the window is a portrait phone again.
  click(*presenter, 630 * s, 20 * s);
  ASSERT_EQ(StatusBar::orientation(), Orientation::Portrait);
  ASSERT_TRUE(settled(*presenter)) << presenter->allocatedWidth() << " x " << presenter->allocatedHeight();
  EXPECT_EQ(presenter->width(), static_cast<int>(std::lround(375 * s)));
  EXPECT_EQ(presenter->height(), static_cast<int>(std::lround(667 * s)));
  expectShownAsHeadless(*presenter, "portrait");
  EXPECT_EQ(presenter->capture()->getPixel(static_cast<int>(70 * s), static_cast<int>(322 * s)) & 0xFFFFFF, 0x30A040u);
}

}  // namespace
}  // namespace platform::native
