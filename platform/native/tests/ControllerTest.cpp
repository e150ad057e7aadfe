/*
 * Drives navigation and alerts through the fixture's window, checking what a user or a screen
 * would notice. Screens append their lifecycle calls to one log, so a comparison covers the order
 * across screens as well as the calls themselves. Gestures and taps enter through the window or
 * the driver and are judged by the depth of the navigation stack and by button presses. Alerts are
 * shown over the same window and answered by title or by index, with the handler's calls
 * collected.
 */
#include <gtest/gtest.h>

#include "platform/native/AlertView.h"
#include "platform/native/Button.h"
#include "platform/native/NavigationController.h"
#include "platform/native/tests/NativeTestSupport.h"

namespace platform::native {
namespace {

using testing::NativeTest;

// A screen that writes its lifecycle calls into a shared log.
class LoggingScreen : public ViewController {
 public:
  // The log is borrowed, not owned: it must outlive the screen, whose lifecycle calls write
  // through this pointer.
  LoggingScreen(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}

 protected:
  void viewDidLoad() override { log_->push_back(name_ + " load"); }
  void viewWillAppear(bool) override { log_->push_back(name_ + " willAppear"); }
  void viewDidAppear(bool) override { log_->push_back(name_ + " didAppear"); }
  void viewWillDisappear(bool) override { log_->push_back(name_ + " willDisappear"); }
  void viewDidDisappear(bool) override { log_->push_back(name_ + " didDisappear"); }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

class ControllerTest : public NativeTest {
 protected:
  // Every screen made here shares the fixture's log, which is what puts calls from different
  // screens into one sequence.
  std::shared_ptr<LoggingScreen> screen(const std::string& name) {
    return std::make_shared<LoggingScreen>(name, &log);
  }
  std::vector<std::string> log;
};

TEST_F(ControllerTest, RootAppearsAndPushPopRunTheLifecycleInOrder) {
  auto home = screen("home");
  auto nav = NavigationController::withRoot(home);
  EXPECT_TRUE(log.empty());  // nothing loads before it is shown
  window->setRootViewController(nav);
  EXPECT_EQ(log, (std::vector<std::string>{"home load", "home willAppear", "home didAppear"}));
  EXPECT_EQ(window->topViewController(), home);
  EXPECT_EQ(home->navigationController(), nav);

  log.clear();
  auto login = screen("login");
  nav->pushViewController(login, true);
  // The old screen is told it will go before the new one loads, and it is gone before the new one
  // has appeared. The full list is there as soon as the animated push returns, with no clock
  // advanced.
  EXPECT_EQ(log, (std::vector<std::string>{"home willDisappear", "login load", "login willAppear",
                                           "home didDisappear", "login didAppear"}));
  EXPECT_EQ(window->topViewController(), login);
  EXPECT_EQ(login->view()->superview(), nav->view());
  EXPECT_EQ(home->view()->superview(), nullptr);

  auto agreement = screen("agreement");
  nav->pushViewController(agreement, true);
  // Cleared after the second push, so the list below holds the pop alone.
  log.clear();
  auto popped = nav->popToViewController(home, true);
  // The popped screens come back from the bottom of the stack upwards. In the log below, login
  // gets no calls at all: it was already covered by agreement and is removed without being shown.
  EXPECT_EQ(popped, (std::vector<ViewControllerRef>{login, agreement}));
  EXPECT_EQ(log, (std::vector<std::string>{"agreement willDisappear", "home willAppear", "agreement didDisappear",
                                           "home didAppear"}));
  EXPECT_EQ(login->navigationController(), nullptr);
  EXPECT_EQ(nav->popViewController(true), nullptr);  // the root stays
}

TEST_F(ControllerTest, SwipeFromTheLeftEdgePopsOnlyWhenAllowed) {
  auto nav = NavigationController::withRoot(screen("home"));
  window->setRootViewController(nav);
  struct Case {
    bool enabled;
    Point from, to;
    size_t depthAfter;
  };
  // The first swipe starts at the edge and travels 245 points, so it pops. The others each change
  // one condition: swiping disabled, only 55 points of travel, or a start at x = 80, away from the
  // edge.
  for (const Case& c : {Case{true, {5, 300}, {250, 300}, 1}, Case{false, {5, 300}, {250, 300}, 2},
                        Case{true, {5, 300}, {60, 300}, 2}, Case{true, {80, 300}, {330, 300}, 2}}) {
    // Every case starts at depth 2. The return to the root at the end of the loop restores depth 1
    // whether or not the swipe popped.
    nav->pushViewController(screen("pushed"), false);
    nav->setSwipeBackEnabled(c.enabled);
    driver->pan(c.from, c.to);
    EXPECT_EQ(nav->viewControllers().size(), c.depthAfter) << c.enabled << " " << c.from.x << "->" << c.to.x;
    nav->popToRootViewController(false);
  }
}

// A finger put down at the left edge over a button of a screen that can be
// swiped back: lifted where it went down (or a point further), it presses the
// button and pops nothing; dragged right past the slop, the button lets go
// (no press) and the swipe decides.
TEST_F(ControllerTest, AFingerAtTheLeftEdgeTapsTheViewUnlessItDragsRight) {
  auto nav = NavigationController::withRoot(screen("home"));
  window->setRootViewController(nav);
  auto pushed = screen("pushed");
  nav->pushViewController(pushed, false);
  // Covers x 4 to 44 and y 100 to 140, so every touch below begins on the button and near the left
  // edge at once. The first three also end on it; the last ends at x = 250.
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect{4, 100, 40, 40});
  pushed->view()->addSubview(button);
  int presses = 0;
  button->addTarget(platform::callable_fn<void()>(owner.get(), [&] { ++presses; }), ControlEvent::TouchUpInside);
  struct Case {
    Point from, to;
    int presses;
    size_t depthAfter;
  };
  for (const Case& c : {Case{{12, 120}, {12, 120}, 1, 2}, Case{{17, 110}, {18, 110}, 1, 2},
                        Case{{6, 130}, {6, 136}, 1, 2}, Case{{10, 120}, {250, 120}, 0, 1}}) {
    // Puts the same screen back if the previous case swiped it away, so the button and its target
    // stay in use.
    if (nav->viewControllers().size() < 2) nav->pushViewController(pushed, false);
    presses = 0;
    window->sendTouch(TouchPhase::Began, c.from);
    window->sendTouch(TouchPhase::Moved, c.to);
    window->sendTouch(TouchPhase::Ended, c.to);
    EXPECT_EQ(presses, c.presses) << c.from.x << "->" << c.to.x;
    EXPECT_EQ(nav->viewControllers().size(), c.depthAfter) << c.from.x << "->" << c.to.x;
  }
}

// The cancel button has index 0 and the others follow, so the second title answers with 1. Once
// the alert is gone, neither the driver nor a direct dismissal may reach the handler again.
TEST_F(ControllerTest, AlertAnswersOnceWithTheTappedButtonsIndex) {
  auto alert = std::make_shared<AlertView>("提示", "网络异常", "取消", std::vector<std::string>{"确定"});
  std::vector<int> answers;
  alert->setHandler(platform::callable_fn<void(AlertView&, int)>(owner.get(), [&](AlertView&, int i) {
    answers.push_back(i);
  }));
  alert->show();
  ASSERT_EQ(window->visibleAlert(), alert);
  EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "确定"}));
  auto texts = driver->visibleTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "网络异常"), texts.end());
  EXPECT_TRUE(driver->answerAlert("确定"));
  EXPECT_EQ(answers, (std::vector<int>{1}));
  EXPECT_EQ(window->visibleAlert(), nullptr);
  EXPECT_FALSE(driver->answerAlert(0));
  alert->dismissWithClickedButtonIndex(0);  // already gone: no second answer
  EXPECT_EQ(answers, (std::vector<int>{1}));
}

TEST_F(ControllerTest, AlertCoversTheScreenBelowIt) {
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect{0, 0, 375, 667});
  window->addSubview(button);
  int taps = 0;
  button->addTarget(platform::callable_fn<void()>(owner.get(), [&] { ++taps; }), ControlEvent::TouchUpInside);
  // With no other titles the cancel button is the alert's single button, and index 0 answers it.
  auto alert = std::make_shared<AlertView>("", "只有一个按钮", "好", std::vector<std::string>{});
  alert->show();
  driver->tap({10, 10});
  EXPECT_EQ(taps, 0);
  EXPECT_TRUE(driver->answerAlert(0));
  // Repeats the same tap with the alert gone. It must count now, which shows that the alert, not
  // the tap's position, held back the first one.
  driver->tap({10, 10});
  EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace platform::native
