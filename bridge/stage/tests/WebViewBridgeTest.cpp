/*
 * Checks WebViewBridge's unescaping of message text and the choice of message prefix by platform.
 */
#include <gtest/gtest.h>

#include <string>

#include "bridge/stage/WebViewBridge.h"
#include "platform/runtime/Capabilities.h"

namespace kestrova::app {
namespace {

TEST(WebViewBridgeTest, UnescapeReadsBothEscapeFormsAndLeavesTheRest) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"about:[SWVData]eyJh%2BYg%3D%3D", "about:[SWVData]eyJh+Yg=="},
      {"%5BSWVData%5D", "[SWVData]"},
      {"%u4F60%u597D", "你好"},
      {"%u00e9", "é"},
      {"100%", "100%"},
      {"%zz%4", "%zz%4"},
      {"%u12", "%u12"},
      {"plain+text", "plain+text"},
      {"", ""},
  };
  // "%2B" turns into "+", yet a literal "+" is not read as a space. Incomplete or non-hex escapes
  // such as "%4" and "%u12" stay as written.
  for (const auto& c : cases) EXPECT_EQ(WebViewBridge::unescape(c.in), c.out) << c.in;
}

TEST(WebViewBridgeTest, TheSendingMarkerFollowsThePhone) {
  platform::Capabilities::reset();
  EXPECT_TRUE(WebViewBridge::isIPHONE());
  EXPECT_EQ(WebViewBridge::SENDING_PROTOCOL(), "about:");
  platform::Capabilities::setOs("Linux 6.1");
  EXPECT_FALSE(WebViewBridge::isIPHONE());
  EXPECT_EQ(WebViewBridge::SENDING_PROTOCOL(), "tuoba:");
  // Capabilities is process-wide, so the changed system name must not reach other tests.
  platform::Capabilities::reset();
}

}  // namespace
}  // namespace kestrova::app
