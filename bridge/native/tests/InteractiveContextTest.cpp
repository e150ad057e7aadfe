/*
 * Drives the "interactive" stage context and the shared InteractiveContext against a fake shell,
 * and checks both directions between them. Calls made on the stage context end as calls on
 * FakeHost or as changes of a navigation stack. Start requests made on the shared manager first
 * push the stage's screen and then reach the stage as status events. Those events arrive only on a
 * later turn of the run loop, whose clock the tests move by hand. Most tests go through startUp
 * first, because startMainActivity is what gives the shared manager its stage screen.
 */
#include <gtest/gtest.h>

#include "bridge/native/ExtensionEntry.h"
#include "bridge/native/InteractiveContext.h"
#include "bridge/native/tests/NativeTestSupport.h"

namespace kestrova::native {
namespace {

using platform::ExtensionContext;
using platform::Value;
using testing::FakeHost;
using testing::LogCapture;
using testing::names;
using testing::Screen;
using testing::screenInNavigation;
using testing::StatusLog;

class InteractiveContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::main().reset();
    // With the manual clock, queued work waits until a test advances it, so a test can look at the
    // state both before and after delivery.
    platform::RunLoop::main().useManualClock();
    declareExtension();
    // A new host for each test: its call list starts empty and its screen width is 375 again.
    host = std::make_shared<FakeHost>();
    interactive().setHost(host);
    // The context is process-wide: no screen of an earlier test stays in it.
    interactive().airViewController.reset();
    interactive().forwardViewCortoller.reset();
    stage = ExtensionContext::createExtensionContext(EXTENSION_ID, "interactive");
    events = std::make_unique<StatusLog>(stage);
  }
  void TearDown() override {
    // A screen made by screenInNavigation holds its stack and the stack holds the screen, so
    // without this the pair would keep itself alive after the test.
    testing::releaseScreens();
    platform::RunLoop::main().reset();
  }

  static InteractiveContext& interactive() { return InteractiveContext::sharedManager(); }
  // Advancing by 0 ms delivers what is already queued without letting any time pass.
  static void nextTurn() { platform::RunLoop::main().advance(0); }
  // The stage starts up and hands the window to the shell.
  void startUp() {
    stage->call("startMainActivity");
    nextTurn();
    // Drops the "debug|startMainActivity" event, so that a test finds its own first event at index
    // 0.
    events->events.clear();
  }

  std::shared_ptr<FakeHost> host;
  std::shared_ptr<ExtensionContext> stage;
  // Held by pointer because a StatusLog needs its context when it is made, and that context exists
  // only from SetUp on.
  std::unique_ptr<StatusLog> events;
};

TEST_F(InteractiveContextTest, StartMainActivityKeepsTheStageAndHandsTheWindowToTheShell) {
  LogCapture log;
  EXPECT_TRUE(stage->call("startMainActivity").isNull());
  EXPECT_EQ(interactive().airViewController, host->stage);
  EXPECT_EQ(host->calls, (std::vector<std::string>{"featureORHomeToRoot"}));
  EXPECT_TRUE(log.has("airViewController前"));
  EXPECT_TRUE(log.has("KSVChooseRoot后"));
  // The call has already returned and the host was already asked, but the debug event still waits
  // for the next turn.
  EXPECT_TRUE(events->events.empty());
  nextTurn();
  EXPECT_EQ(events->events, (std::vector<std::string>{"debug|startMainActivity"}));
  EXPECT_TRUE(stage->call("setResultActivity").isNull());
}

TEST_F(InteractiveContextTest, StartRequestsShowTheStageAndThenReachIt) {
  startUp();
  auto home = screenInNavigation("home");
  const std::string json = R"({"isCreate":true,"token":"t-1","userId":"42"})";
  interactive().callStartAnimoraEditorViewController(home, json);
  EXPECT_EQ(names(*home->navigation), (std::vector<std::string>{"home", "stage"}));
  EXPECT_EQ(interactive().forwardViewCortoller, home);
  EXPECT_TRUE(events->events.empty());  // on the next turn
  nextTurn();
  EXPECT_EQ(events->events, (std::vector<std::string>{"callStartAnimoraEditorActivity|" + json}));

  // Player and export requests take the same road.
  host->popViewController(host->stage);
  interactive().callStartAnimoraPlayerViewController(home, "{\"scriptId\":\"1\"}");
  host->popViewController(host->stage);
  interactive().callStartAnimoraExportViewController(home, "{\"weiboId\":\"9\"}");
  // One turn delivers both waiting requests in the order they were made; with the editor event
  // from before that makes 1 + 2 = 3.
  nextTurn();
  EXPECT_EQ(events->events.size(), 3u);
  EXPECT_EQ(events->events[1], "callStartAnimoraPlayerActivity|{\"scriptId\":\"1\"}");
  EXPECT_EQ(events->events[2], "callStartAnimoraExportActivity|{\"weiboId\":\"9\"}");
}

TEST_F(InteractiveContextTest, AStartRequestIsSentOnlyWhenTheStageWasShown) {
  startUp();
  auto home = screenInNavigation("home");
  auto loose = std::make_shared<Screen>("no navigation");
  LogCapture log;
  // This screen is on no stack, so the push fails. The request is dropped with a log line, and the
  // screen is not remembered as the one to return to.
  interactive().callStartAnimoraPlayerViewController(loose, "{}");
  EXPECT_EQ(interactive().forwardViewCortoller, nullptr);
  EXPECT_TRUE(log.has("callStartAnimoraPlayerViewController: the stage was not shown; request not sent"));

  // Only the first request pushes the stage. The second finds it on the stack already, so its push
  // is refused and {"n":2} never becomes an event.
  interactive().callStartAnimoraPlayerViewController(home, "{\"n\":1}");
  interactive().callStartAnimoraEditorViewController(home, "{\"n\":2}");  // already shown: not pushed twice
  nextTurn();
  EXPECT_EQ(events->events, (std::vector<std::string>{"callStartAnimoraPlayerActivity|{\"n\":1}"}));
  EXPECT_EQ(names(*home->navigation), (std::vector<std::string>{"home", "stage"}));
}

TEST_F(InteractiveContextTest, LeavingTakesExactlyTheStageOff) {
  startUp();
  auto home = screenInNavigation("home");
  interactive().callStartAnimoraEditorViewController(home, "{}");
  auto over = std::make_shared<Screen>("over the stage");  // something the shell put above the stage
  host->pushViewController(home, over);
  LogCapture log;
  // The stack is home, stage, over the stage at this point. The stage is taken out from the middle
  // by identity; removing the top screen instead would take the shell's own screen away.
  stage->call("finishAirActivity");
  EXPECT_EQ(names(*home->navigation), (std::vector<std::string>{"home", "over the stage"}));
  EXPECT_TRUE(log.has("ane finishAirActivity begin"));
  EXPECT_TRUE(log.has("ane finishAirActivity end"));
  stage->call("finishAirActivity");  // on no stack: nothing to take off
  EXPECT_EQ(home->navigation->size(), 2u);

  interactive().callStartAnimoraExportViewController(screenInNavigation("page"), "{}");
  // The temporary screen stays alive through its own stack, so it can be fetched back from the
  // shared manager.
  auto page = std::static_pointer_cast<Screen>(interactive().forwardViewCortoller);
  // Sharing does two things: it takes the stage off the stack, and it starts the share flow on the
  // screen that asked for the stage, here "page".
  stage->call("share", {Value("w-1"), Value("tok"), Value("/cache/videotmp/__qoroutputvideo.mp4")});
  EXPECT_EQ(names(*page->navigation), (std::vector<std::string>{"page"}));
  EXPECT_EQ(host->calls.back(), "share w-1,tok,/cache/videotmp/__qoroutputvideo.mp4 on page");
  stage->call("share", {Value("w-2"), Value(""), Value("/v.mp4")});  // not shown: the flow still starts
  EXPECT_EQ(host->calls.back(), "share w-2,,/v.mp4 on page");
  nextTurn();
  EXPECT_EQ(events->events.back(), "debug|share");
}

TEST_F(InteractiveContextTest, FinishRequestChangesNoScreen) {
  startUp();
  auto home = screenInNavigation("home");
  interactive().callStartAnimoraEditorViewController(home, "{}");
  nextTurn();
  events->events.clear();
  // This only sends an event to the stage. The stack changes when the stage itself calls
  // finishAirActivity, so the stage is still on it afterwards.
  interactive().callFinishAirActivity();
  nextTurn();
  EXPECT_EQ(events->events, (std::vector<std::string>{"callFinishAirActivity|{}"}));
  EXPECT_EQ(names(*home->navigation), (std::vector<std::string>{"home", "stage"}));
}

TEST_F(InteractiveContextTest, ToastLogAndCommentFunctions) {
  startUp();
  // The second argument makes no difference to the host: 0 and 3000 both arrive as the same plain
  // toast.
  stage->call("showToastText", {Value("加载失败!"), Value(0)});
  stage->call("showToastText", {Value("加载失败!"), Value(3000)});
  LogCapture log;
  stage->call("nativeLog", {Value("onStartAnimoraEditor end")});
  EXPECT_TRUE(log.has("InteractiveContext--nativeLog--onStartAnimoraEditor end"));

  host->width = 414;
  // The stage's numbers are divided by 3 at width 414 and by 2 at width 375, then 20 is added to y
  // and fractions are dropped. Here 100, 200, 640, 300 become 33, 66.7 + 20 = 86, 213, 100; below,
  // 0, 360, 750, 974 become 0, 180 + 20 = 200, 375, 487.
  stage->call("createCommentView", {Value("http://c/1"), Value(100), Value(200), Value(640), Value(300)});
  host->width = 375;
  stage->call("createCommentView", {Value("http://c/2"), Value(0), Value(360), Value(750), Value(974)});
  // Neither this call nor the next may reach the host, so the expected list goes straight from the
  // second comment view to its removal.
  stage->call("createCommentView", {Value("http://c/3"), Value(0.5), Value(0), Value(1), Value(1)});  // not whole
  stage->call("createCommentView", {Value("http://c/4"), Value(0), Value(0), Value(-1), Value(1)});   // negative
  stage->call("removeCommentView");
  EXPECT_EQ(host->calls, (std::vector<std::string>{"featureORHomeToRoot", "toast 加载失败!", "toast 加载失败!",
                                                   "comment http://c/1 33,86,213,100 on stage",
                                                   "comment http://c/2 0,200,375,487 on stage", "removeComment"}));
}

TEST_F(InteractiveContextTest, RequestTokensNeverReachTheLog) {
  startUp();
  LogCapture log;
  const std::string secret = "SECRET-7f3a";
  interactive().callStartAnimoraEditorViewController(screenInNavigation("a"),
                                                     R"({"isCreate":true,"token":")" + secret + R"(","userId":"7"})");
  host->popViewController(host->stage);
  // The key is spelled "Token" here and also sits inside an object and a list, so masking has to
  // ignore case and go through nested values.
  interactive().callStartAnimoraExportViewController(
      screenInNavigation("b"), R"({"share":{"weiboId":"3","Token":")" + secret + R"("},"list":[{"token":")" +
                                   secret + R"("}]})");
  host->popViewController(host->stage);
  // This text is not JSON, so no token can be picked out of it and the log leaves out the whole
  // text.
  interactive().callStartAnimoraPlayerViewController(screenInNavigation("c"), "token=" + secret);
  for (const auto& line : log.lines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  EXPECT_TRUE(log.has(R"(callStartAnimoraEditorViewController--{"isCreate":true,"token":"***","userId":"7"})"));
  EXPECT_TRUE(log.has("callStartAnimoraPlayerViewController--<text not shown>"));
  EXPECT_EQ(InteractiveContext::loggable("{\"scriptId\":\"12\"}"), "{\"scriptId\":\"12\"}");
  nextTurn();  // the stage itself gets the texts unchanged
  EXPECT_NE(events->events[0].find(secret), std::string::npos);
}

}  // namespace
}  // namespace kestrova::native
