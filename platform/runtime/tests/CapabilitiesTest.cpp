/*
 * Overrides the Capabilities values, reads them back and checks that reset restores the defaults,
 * all through static calls whose state outlives a single test.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Capabilities.h"

using platform::Capabilities;

TEST(CapabilitiesTest, DefaultsDescribeTheTargetPhoneAndResetRestoresThem) {
  // Values set by an earlier test in the same process would otherwise be read here as defaults.
  Capabilities::reset();
  EXPECT_NE(Capabilities::os().find("iPhone"), std::string::npos);
  EXPECT_EQ(Capabilities::screenResolutionX(), 750);
  EXPECT_EQ(Capabilities::screenResolutionY(), 1334);
  EXPECT_EQ(Capabilities::screenDPI(), 326);
  EXPECT_EQ(Capabilities::pixelAspectRatio(), 1);
  EXPECT_FALSE(Capabilities::isDebugger());

  Capabilities::setOs("Linux 6.1");
  Capabilities::setScreenResolution(1242, 2208);
  Capabilities::setScreenDPI(401);
  Capabilities::setPixelAspectRatio(2);
  Capabilities::setDebugger(true);
  EXPECT_EQ(Capabilities::os(), "Linux 6.1");
  EXPECT_EQ(Capabilities::screenResolutionX(), 1242);
  EXPECT_EQ(Capabilities::screenResolutionY(), 2208);
  EXPECT_EQ(Capabilities::screenDPI(), 401);
  EXPECT_EQ(Capabilities::pixelAspectRatio(), 2);
  EXPECT_TRUE(Capabilities::isDebugger());

  // The EXPECT checks above do not end the test when they fail, so this reset still clears the
  // overrides.
  Capabilities::reset();
  EXPECT_EQ(Capabilities::os(), Capabilities::DEFAULT_OS);
  EXPECT_EQ(Capabilities::screenResolutionX(), 750);
  EXPECT_FALSE(Capabilities::isDebugger());
}
