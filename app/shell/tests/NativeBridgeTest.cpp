/*
 * Checks that NativeBridge passes calls to the installed wrappers and how it answers for those
 * left out: the accessors throw, while the web view timer calls return false. What is installed
 * outlasts a test, so the test starts by installing an empty set.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/shell/NativeBridge.h"

namespace kestrova::app {
namespace {

struct FakeTranscoder : ITranscoder {
  std::vector<std::string> last;
  int ffmpegMain(const std::vector<std::string>& args) override {
    last = args;
    return 7;
  }
};

// The wrapper and the test share this one instance, so the arguments stored by ffmpegMain can be
// read back afterwards.
std::shared_ptr<FakeTranscoder>& fake() {
  static auto t = std::make_shared<FakeTranscoder>();
  return t;
}

TEST(NativeBridgeTest, AccessorsReachWhatTheWrappersInstalled) {
  NativeBridge::install({});  // nothing installed, whatever ran before in this process
  EXPECT_FALSE(NativeBridge::installed());
  EXPECT_THROW(NativeBridge::transcoder(), std::logic_error);
  EXPECT_THROW(NativeBridge::interactive(), std::logic_error);

  NativeBridge::Wrappers w;
  w.transcoder = []() -> std::shared_ptr<ITranscoder> { return fake(); };
  NativeBridge::install(w);
  EXPECT_EQ(NativeBridge::transcoder()->ffmpegMain({"-y", "-i", "a.mp3", "b.mp3"}), 7);
  EXPECT_EQ(fake()->last.size(), 4u);
  EXPECT_THROW(NativeBridge::recorder(), std::logic_error);  // only what was installed
  EXPECT_THROW(NativeBridge::createCommentView("u", 0, 0, 1, 1), std::logic_error);
  EXPECT_FALSE(NativeBridge::pauseWebViewTimers());  // no web views installed: none exists
  EXPECT_FALSE(NativeBridge::resumeWebViewTimers());
  // True can only come from this wrapper, as the call returned false without it.
  w.resumeWebViewTimers = [] { return true; };
  NativeBridge::install(w);
  EXPECT_TRUE(NativeBridge::resumeWebViewTimers());
}

}  // namespace
}  // namespace kestrova::app
