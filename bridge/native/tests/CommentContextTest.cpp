/*
 * Checks the "comment" context from the stage's side: what is called through an extension context
 * must arrive at a fake host, which records each call as a line of text. The host hangs on the
 * shared InteractiveContext, so TearDown has to take it away again. No test advances the loop, so
 * the host must be called before the stage's call returns.
 */
#include <gtest/gtest.h>

#include "bridge/native/CommentContext.h"
#include "bridge/native/ExtensionEntry.h"
#include "bridge/native/InteractiveContext.h"
#include "bridge/native/tests/NativeTestSupport.h"

namespace kestrova::native {
namespace {

using platform::ExtensionContext;
using platform::Value;

class CommentContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::main().reset();
    platform::RunLoop::main().useManualClock();
    declareExtension();
    host = std::make_shared<testing::FakeHost>();
    InteractiveContext::sharedManager().setHost(host);
  }
  void TearDown() override {
    InteractiveContext::sharedManager().setHost(nullptr);
    testing::releaseScreens();
    platform::RunLoop::main().reset();
  }
  std::shared_ptr<testing::FakeHost> host;
};

TEST_F(CommentContextTest, TheStagesRectangleBecomesWholePointsBelowTheStatusBar) {
  // At 375 the factor is 0.5: y 421 gives 210.5, cut to 210, and 20 for the status bar makes 230.
  // At 414 it is a third: 698 gives 232, then 252. At 320, x -3 gives -1, as fractions are cut
  // towards zero.
  struct Case {
    int32_t screen;
    double x, y, w, h;
    const char* call;
  } cases[] = {
      {375, 0, 421, 750, 913, "comment https://c/1 0,230,375,456 on stage"},
      {414, 0, 698, 1242, 1510, "comment https://c/1 0,252,414,503 on stage"},
      {320, -3, 1, 1, 0, "comment https://c/1 -1,20,0,0 on stage"},
  };
  for (const auto& c : cases) {
    host->width = c.screen;
    // The whole list is compared below, so the earlier case's call must not remain in it.
    host->calls.clear();
    auto stage = ExtensionContext::createExtensionContext(EXTENSION_ID, "comment");
    stage->call("createCommentView", {Value("https://c/1"), Value(c.x), Value(c.y), Value(c.w), Value(c.h)});
    EXPECT_EQ(host->calls, (std::vector<std::string>{c.call}));
  }
}

TEST_F(CommentContextTest, ArgumentsThatAreNoWholeNumbersShowNothing) {
  auto stage = ExtensionContext::createExtensionContext(EXTENSION_ID, "comment");
  testing::LogCapture log;
  stage->call("createCommentView", {Value("https://c/1"), Value(0), Value(1.5), Value(750), Value(10)});
  stage->call("createCommentView", {Value("https://c/1"), Value(0), Value(0), Value(-750), Value(10)});
  stage->call("createCommentView", {Value(3), Value(0), Value(0), Value(750), Value(10)});
  EXPECT_TRUE(host->calls.empty());
  // Shows that the function was reached, so the empty list is due to the arguments and not to a
  // missing function.
  EXPECT_TRUE(log.has("CommentContext createCommentView"));
}

TEST_F(CommentContextTest, DisposingTheStagesContextRemovesThePage) {
  auto stage = ExtensionContext::createExtensionContext(EXTENSION_ID, "comment");
  stage->call("createCommentView", {Value("https://c/1"), Value(0), Value(421), Value(750), Value(913)});
  testing::LogCapture log;
  stage->dispose();
  // Looks at the last call only, as creating the page has recorded one before it.
  EXPECT_EQ(host->calls.back(), "removeComment");
  EXPECT_TRUE(log.has("CommentContext Dispose"));
}

}  // namespace
}  // namespace kestrova::native
