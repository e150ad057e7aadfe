/*
 * Exercises paging, view animation, timers and a page control on a manual clock. Time passes only
 * when a test calls advance, so states in the middle of a movement can be checked without waiting.
 * Gestures enter through the driver and the window, and the tests then read the views' offsets,
 * frames and flags. Callbacks are tied to the fixture's owner and write into locals of the test.
 */
#include <gtest/gtest.h>

#include "platform/native/Button.h"
#include "platform/native/ImageView.h"
#include "platform/native/PageControl.h"
#include "platform/native/ScrollView.h"
#include "platform/native/Timer.h"
#include "platform/native/ViewAnimation.h"
#include "platform/native/tests/NativeTestSupport.h"

namespace platform::native {
namespace {

using testing::NativeTest;

class MotionTest : public NativeTest {
 protected:
  // Three full-screen pages with a button on the last one.
  void SetUp() override {
    // The base set-up makes the window that the pager is added to, so it has to run first.
    NativeTest::SetUp();
    pager = std::make_shared<ScrollView>(Rect{0, 0, 375, 667});
    pager->setContentSize({3 * 375, 0});
    pager->setPagingEnabled(true);
    for (int i = 0; i < 3; ++i) pager->addSubview(std::make_shared<ImageView>(Rect{i * 375.0, 0, 375, 667}));
    // In content points: x 750 is where the third page starts, and y 300 to 637 covers the height
    // at which the tests touch.
    start = std::make_shared<Button>(ButtonType::System, Rect{750, 300, 375, 337});
    pager->addSubview(start);
    window->addSubview(pager);
  }
  std::shared_ptr<ScrollView> pager;
  std::shared_ptr<Button> start;
};

TEST_F(MotionTest, PagingSettlesOnAPageAndReportsTheEnd) {
  std::vector<double> ends;
  pager->setDidEndDecelerating(platform::callable_fn<void(ScrollView&)>(owner.get(), [&](ScrollView& s) {
    ends.push_back(s.contentOffset().x);
  }));
  // The cases share one pager, so each starts on the page where the one before it ended, and their
  // order matters: the last drag starts on page 2 and has nowhere further to go.
  struct Case {
    double fromX, toX, page;
  };
  // A flick of more than 50 points turns a page; less falls back; never past the ends.
  for (const Case& c : {Case{300, 200, 1}, Case{300, 280, 1}, Case{300, 100, 2}, Case{100, 300, 1},
                        Case{100, 300, 0}, Case{300, 50, 1}, Case{300, 50, 2}, Case{300, 50, 2}}) {
    driver->pan({c.fromX, 400}, {c.toX, 400});
    advance(ScrollView::kSettleMs + 20);
    EXPECT_EQ(pager->contentOffset().x, c.page * 375) << c.fromX << "->" << c.toX;
  }
  // Eight gestures give eight reports: a drag that falls back to its page and one held at the last
  // page also report their end.
  EXPECT_EQ(ends.size(), 8u);
}

TEST_F(MotionTest, SettlingIsAnimated) {
  driver->pan({300, 400}, {200, 400});
  // The clock has not moved yet, so the offset is just the 100 points the finger travelled.
  EXPECT_EQ(pager->contentOffset().x, 100);
  EXPECT_TRUE(pager->isDecelerating());
  advance(150);
  EXPECT_GT(pager->contentOffset().x, 100);
  EXPECT_LT(pager->contentOffset().x, 375);
  advance(200);
  EXPECT_EQ(pager->contentOffset().x, 375);
  EXPECT_FALSE(pager->isDecelerating());
}

TEST_F(MotionTest, TapsReachAButtonInsideTheContentButDragsScroll) {
  int taps = 0;
  start->addTarget(platform::callable_fn<void()>(owner.get(), [&] { ++taps; }), ControlEvent::TouchUpInside);
  driver->tap({100, 400});  // page 0: the button is two pages to the right
  EXPECT_EQ(taps, 0);
  // With page 2 showing, the window point (100, 400) is (850, 400) in the content, inside the
  // button.
  pager->setContentOffset({750, 0});
  driver->tap({100, 400});
  EXPECT_EQ(taps, 1);
  driver->pan({200, 400}, {300, 400});  // starts on the button, drags the pager
  advance(400);
  // The finger lifts at content x 650 + 300 = 950, still over the button, yet no action is sent
  // because the drag went to the pager.
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(pager->contentOffset().x, 375);
}

TEST_F(MotionTest, AnimationMovesThePresentationAndCompletesOnTheClock) {
  auto toast = View::make(Rect{0, 0, 200, 40});
  toast->setCenter({187.5, 687});
  window->addSubview(toast);
  std::vector<bool> done;
  ViewAnimation::animate(toast, Seconds(0.3), {.center = Point{187.5, 598}},
                         platform::callable_fn<void(bool)>(owner.get(), [&](bool f) { done.push_back(f); }));
  EXPECT_EQ(toast->center(), (Point{187.5, 598}));  // the model at once
  EXPECT_EQ(toast->presentationFrame().center().y, 687);
  advance(150);
  // Half of the 300 ms has passed, so the view is near the midpoint, 642.5; the tolerance leaves
  // room for an easing curve.
  EXPECT_NEAR(toast->presentationFrame().center().y, (687 + 598) / 2.0, 10);
  EXPECT_TRUE(done.empty());
  advance(160);
  EXPECT_EQ(done, (std::vector<bool>{true}));
  EXPECT_EQ(toast->presentationFrame().center().y, 598);
  EXPECT_FALSE(toast->isAnimating());
}

TEST_F(MotionTest, ANewerAnimationEndsTheRunningOne) {
  auto v = View::make(Rect{0, 0, 10, 10});
  std::vector<std::string> done;
  ViewAnimation::animate(v, Seconds(1), {.alpha = 0.0},
                         platform::callable_fn<void(bool)>(owner.get(), [&](bool f) {
                           done.push_back(f ? "first done" : "first cut");
                         }));
  advance(100);
  ViewAnimation::animate(v, Seconds(0.2), {.alpha = 1.0},
                         platform::callable_fn<void(bool)>(owner.get(), [&](bool f) {
                           done.push_back(f ? "second done" : "second cut");
                         }));
  // Runs past the moment when the first animation would have ended by itself, so a second report
  // from it would show up in the list.
  advance(1000);
  EXPECT_EQ(done, (std::vector<std::string>{"first cut", "second done"}));
  EXPECT_EQ(v->presentationAlpha(), 1);
}

TEST_F(MotionTest, TimersFireOnTheRunLoopUntilInvalidated) {
  int once = 0, repeated = 0;
  // The returned timer is not kept here, and it must fire all the same.
  Timer::scheduled(Seconds(2), false, platform::callable_fn<void()>(owner.get(), [&] { ++once; }));
  auto every = Timer::scheduled(Seconds(1), true, platform::callable_fn<void()>(owner.get(), [&] { ++repeated; }));
  advance(1999);
  EXPECT_EQ(once, 0);
  advance(1);
  EXPECT_EQ(once, 1);
  // The repeating timer fired at 1000 and 2000 ms, the second time together with the single one.
  EXPECT_EQ(repeated, 2);
  every->invalidate();
  advance(5000);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeated, 2);
}

TEST_F(MotionTest, PageControlKeepsItsPageInRange) {
  PageControl dots(Rect{0, 0, 100, 30});
  dots.setNumberOfPages(3);
  dots.setCurrentPage(1);
  EXPECT_EQ(dots.currentPage(), 1);
  dots.setCurrentPage(7);
  // Page 7 of 3 becomes the last index, 2; had the call been ignored, page 1 would have stayed.
  EXPECT_EQ(dots.currentPage(), 2);
}

}  // namespace
}  // namespace platform::native
