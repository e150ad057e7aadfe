#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/native/Button.h"
#include "platform/native/Snapshot.h"
#include "platform/native/StatusBar.h"
#include "platform/native/tests/NativeTestSupport.h"

namespace platform::native {
namespace {

using testing::NativeTest;

// Records where the finger is in its own points.
class TouchTrace : public View {
 public:
  using View::View;
  std::vector<Point> seen;
  void touchesBegan(const Touch& t) override { seen.push_back(convertFromWindow(t.location)); }
  void touchesMoved(const Touch& t) override { seen.push_back(convertFromWindow(t.location)); }
  void touchesEnded(const Touch& t) override { seen.push_back(convertFromWindow(t.location)); }
};

// A screen turned to landscape the way a phone screen turns itself: its
// view keeps the portrait frame and takes a clockwise quarter turn, so its
// bounds are 667 x 375; a blue picture fills them, a red button sits in
// the landscape's top-right corner.
class TurnTest : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    window->setBackgroundColor(Color::white());
    screen = View::make(Rect{0, 0, 375, 667});
    screen->setBackgroundColor(Color::black());
    window->addSubview(screen);
    picture = View::make<TouchTrace>(Rect{0, 20, 375, 211});
    picture->setBackgroundColor(Color::rgb(32, 64, 192));
    screen->addSubview(picture);
    button = View::make<Button>(ButtonType::Custom, Rect{600, 0, 67, 40});
    button->setBackgroundColor(Color::rgb(224, 32, 32));
    button->addTarget(platform::callable_fn<void()>(owner.get(), [this] { ++presses; }), ControlEvent::TouchUpInside);
  }
  void TearDown() override {
    StatusBar::reset();
    NativeTest::TearDown();
  }
  // What the screen does when it goes full screen, and back.
  void turnToLandscape() {
    StatusBar::setOrientation(Orientation::LandscapeRight);
    screen->setTurn(QuarterTurn::fromRadians(std::numbers::pi / 2));
    picture->setFrame(Rect{0, 0, 667, 375});
    screen->addSubview(button);
  }
  void turnBack() {
    StatusBar::setOrientation(Orientation::Portrait);
    screen->setTurn(QuarterTurn());
    picture->setFrame(Rect{0, 20, 375, 211});
    button->removeFromSuperview();
  }
  static uint32_t rgbAt(const BitmapData& b, int x, int y) { return b.getPixel(x, y) & 0xFFFFFFu; }

  ViewRef screen;
  std::shared_ptr<TouchTrace> picture;
  std::shared_ptr<Button> button;
  int presses = 0;
};

TEST_F(TurnTest, QuarterTurnsReadRadiansAndTurnPointsInTheirBox) {
  struct Case {
    double radians;
    int quarters;
    Point topLeftTo;  // where (0, 0) of a 4 x 2 box lands
    Size size;
  };
  const double q = std::numbers::pi / 2;
  const Case cases[] = {{0, 0, {0, 0}, {4, 2}},
                        {q, 1, {2, 0}, {2, 4}},
                        {-q, 3, {0, 4}, {2, 4}},
                        {2 * q, 2, {4, 2}, {4, 2}},
                        {5 * q, 1, {2, 0}, {2, 4}},
                        {std::nan(""), 0, {0, 0}, {4, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radians);
    const QuarterTurn t = QuarterTurn::fromRadians(c.radians);
    EXPECT_EQ(t.quarters(), c.quarters);
    EXPECT_EQ(t.applyInBox(Point{0, 0}, Size{4, 2}), c.topLeftTo);
    EXPECT_EQ(t.apply(Size{4, 2}), c.size);
    // The inverse brings every point back.
    const Point p{3, 1.5};
    EXPECT_EQ(t.inverse().applyInBox(t.applyInBox(p, Size{4, 2}), t.apply(Size{4, 2})), p);
  }
}

TEST_F(TurnTest, ATurnedViewLaysOutInItsTurnedBoundsAndConvertsThroughTheTurn) {
  turnToLandscape();
  EXPECT_EQ(screen->frame(), (Rect{0, 0, 375, 667}));
  EXPECT_EQ(screen->bounds(), (Rect{0, 0, 667, 375}));
  // The landscape's top-right corner is the portrait's bottom-right.
  EXPECT_EQ(button->frameInWindow(), (Rect{335, 600, 40, 67}));
  EXPECT_EQ(button->convertToWindow(Point{0, 0}), (Point{375, 600}));
  EXPECT_EQ(button->convertFromWindow(Point{355, 630}), (Point{30, 20}));
  EXPECT_EQ(window->hitTest(Point{355, 630}), button);
  EXPECT_EQ(window->hitTest(Point{355, 590}), picture);
  // Back to portrait: the frame and bounds agree again.
  turnBack();
  EXPECT_EQ(screen->bounds(), (Rect{0, 0, 375, 667}));
  EXPECT_EQ(picture->frameInWindow(), (Rect{0, 20, 375, 211}));
  EXPECT_EQ(window->hitTest(Point{355, 630}), screen);
}

TEST_F(TurnTest, TheWindowIsPresentedTurnedWhileTheInterfaceIsHeldOtherwise) {
  struct Case {
    Orientation orientation;
    int quarters;
    Size presented;
  };
  const Case cases[] = {{Orientation::Portrait, 0, {375, 667}},
                        {Orientation::LandscapeRight, 3, {667, 375}},
                        {Orientation::LandscapeLeft, 1, {667, 375}},
                        {Orientation::PortraitUpsideDown, 2, {375, 667}}};
  for (const Case& c : cases) {
    StatusBar::setOrientation(c.orientation);
    EXPECT_EQ(window->presentationTurn().quarters(), c.quarters);
    EXPECT_EQ(window->presentedSize(), c.presented);
  }
  // Only interface orientations are taken.
  StatusBar::setOrientation(Orientation::LandscapeRight);
  StatusBar::setOrientation(Orientation::FaceUp);
  StatusBar::setOrientation(Orientation::Unknown);
  EXPECT_EQ(StatusBar::orientation(), Orientation::LandscapeRight);
  // Held landscape right, the screen's own clockwise turn reads upright:
  // the button is at the presentation's top right.
  turnToLandscape();
  EXPECT_EQ(window->presentedRect(button->frameInWindow()), (Rect{600, 0, 67, 40}));
  EXPECT_EQ(window->presentedRect(picture->frameInWindow()), (Rect{0, 0, 667, 375}));
  EXPECT_EQ(window->windowPointFromPresented(Point{630, 20}), (Point{355, 630}));
}

TEST_F(TurnTest, FingersOnTheTurnedPresentationReachTheViewsInTheirOwnPoints) {
  turnToLandscape();
  auto at = [&](double x, double y) { return window->windowPointFromPresented(Point{x, y}); };
  // A tap on the button where the person sees it.
  window->sendTouch(TouchPhase::Began, at(630, 20));
  window->sendTouch(TouchPhase::Ended, at(630, 20));
  EXPECT_EQ(presses, 1);
  // A drag to the right along the landscape picture is a drag to the right
  // in the picture's own points.
  window->sendTouch(TouchPhase::Began, at(100, 200));
  window->sendTouch(TouchPhase::Moved, at(150, 200));
  window->sendTouch(TouchPhase::Ended, at(300, 200));
  EXPECT_EQ(picture->seen, (std::vector<Point>{{100, 200}, {150, 200}, {300, 200}}));
}

TEST_F(TurnTest, PicturesShowTheTurnedScreenUpright) {
  turnToLandscape();
  auto landscape = Snapshot::render(*window, {2});
  ASSERT_EQ(landscape->width(), 2 * 667);
  ASSERT_EQ(landscape->height(), 2 * 375);
  EXPECT_EQ(rgbAt(*landscape, 2 * 630, 2 * 20), 0xE02020u);  // the button, top right
  EXPECT_EQ(rgbAt(*landscape, 2 * 20, 2 * 20), 0x2040C0u);   // the picture fills the rest
  EXPECT_EQ(rgbAt(*landscape, 2 * 630, 2 * 360), 0x2040C0u);
  // The view's turn alone (the interface back in portrait) shows it sideways.
  StatusBar::setOrientation(Orientation::Portrait);
  auto sideways = Snapshot::render(*window, {1});
  ASSERT_EQ(sideways->width(), 375);
  EXPECT_EQ(rgbAt(*sideways, 355, 630), 0xE02020u);
  turnBack();
  auto portrait = Snapshot::render(*window, {1});
  ASSERT_EQ(portrait->width(), 375);
  ASSERT_EQ(portrait->height(), 667);
  EXPECT_EQ(rgbAt(*portrait, 10, 30), 0x2040C0u);
  EXPECT_EQ(rgbAt(*portrait, 10, 300), 0x000000u);
}

}  // namespace
}  // namespace platform::native
