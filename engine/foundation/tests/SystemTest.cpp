/*
 * Checks the argument list that Mp3ConcatParam builds for joining audio pieces, and how SystemUtil
 * sorts a device's system text into platform flags and a name. The second part depends on order:
 * SystemUtil reads the text from Capabilities when its single instance is made and keeps the
 * result. A test must therefore set the text before the first use, or reset the world in between.
 */
#include <gtest/gtest.h>

#include "engine/foundation/Mp3ConcatParam.h"
#include "engine/foundation/SystemUtil.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/runtime/Capabilities.h"

using tarvine::Mp3ConcatParam;
using tarvine::SystemUtil;

namespace {

TEST(Mp3ConcatParamTest, JoinsPiecesOfDistinctInputs) {
  Mp3ConcatParam param;
  param.appand("/t/a.mp3", 0, 2.5);
  param.appand("/t/a.mp3", 5, 1);
  param.appand("/t/b.mp3", 0, 3);
  // a.mp3 is used twice but listed once as input 0, and b.mp3 is input 1. Labels are "a1" followed
  // by the piece number from 1, so the three pieces are a11, a12 and a13.
  const std::vector<std::string> expected{
      "-y",
      "-i",
      "/t/a.mp3",
      "-i",
      "/t/b.mp3",
      "-filter_complex",
      "[0]atrim=start=0:duration=2.5[a11];[0]atrim=start=5:duration=1[a12];[1]atrim=start=0:duration=3[a13];"
      "[a11] [a12] [a13]concat=n=3:v=0:a=1",
      "-c:a",
      "libmp3lame",
      "/t/out.mp3"};
  EXPECT_EQ(param.getParams("/t/out.mp3"), expected);
}

TEST(Mp3ConcatParamTest, EmptyListAndLabelsPastNine) {
  EXPECT_EQ(Mp3ConcatParam().getParams("/o.mp3"),
            (std::vector<std::string>{"-y", "-filter_complex", "concat=n=0:v=0:a=1", "-c:a", "libmp3lame",
                                      "/o.mp3"}));
  Mp3ConcatParam param;
  // The tenth piece, i = 9, starts at 0.9 and gets a110; the eleventh starts at 1, written without
  // a fraction, and gets a111.
  for (int i = 0; i < 11; ++i) param.appand("/t/x.mp3", i / 10.0, 0.1);
  // Index 4 is the filter graph, after "-y", "-i", the one file and "-filter_complex".
  const std::string graph = param.getParams("/o.mp3")[4];
  EXPECT_NE(graph.find("[0]atrim=start=0.9:duration=0.1[a110];"), std::string::npos) << graph;
  EXPECT_NE(graph.find("atrim=start=1:duration=0.1[a111];"), std::string::npos) << graph;
  EXPECT_NE(graph.find("[a19] [a110] [a111]concat=n=11:v=0:a=1"), std::string::npos) << graph;
  EXPECT_EQ(param.getParams("/o.mp3").size(), 8u);  // one input
}

class SystemUtilFor : public SystemUtil {
 public:
  explicit SystemUtilFor(const std::string& os) : SystemUtil(os) {}
};

class SystemUtilTest : public platform::test::TestWorld {};

TEST_F(SystemUtilTest, ClassifiesTheOperatingSystemText) {
  struct Case {
    const char* os;
    bool ios, desktop, android;
    const char* name;
  };
  // The flags are not exclusive: text naming both Mac and iPhone sets two, and iOS then wins the
  // name. Linux alone sets none and falls back to the desktop name.
  const Case cases[] = {
      {"iPhone OS 9.1 iPhone7,2", true, false, false, SystemUtil::OS_NAME_IOS},
      {"ipad os", true, false, false, SystemUtil::OS_NAME_IOS},
      {"Mac OS 10.11 on iPhone", true, true, false, SystemUtil::OS_NAME_IOS},
      {"Linux 6.1.0", false, false, false, SystemUtil::OS_NAME_DESKTOP},
      {"Windows 10", false, true, false, SystemUtil::OS_NAME_DESKTOP},
      {"Android Linux 4.4", false, false, true, SystemUtil::OS_NAME_ANDROID},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.os);
    SystemUtilFor util(c.os);
    EXPECT_EQ(util.isIos(), c.ios);
    EXPECT_EQ(util.isDesktop(), c.desktop);
    EXPECT_EQ(util.isAndroid(), c.android);
    EXPECT_EQ(util.osName(), c.name);
  }
}

TEST_F(SystemUtilTest, IsASingletonThatReadsTheDeviceTextOnce) {
  platform::Capabilities::reset();
  SystemUtil& util = SystemUtil::instance();
  EXPECT_EQ(&util, &SystemUtil::instance());
  EXPECT_TRUE(util.isIos());  // the default phone
  platform::Capabilities::setOs("Windows 10");
  EXPECT_EQ(SystemUtil::instance().osName(), SystemUtil::OS_NAME_IOS);
  platform::Capabilities::reset();
  try {
    SystemUtil second;
    FAIL() << "a second construction must throw";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "");
  }
  util.gc();
}

TEST_F(SystemUtilTest, AResetReadsTheDeviceTextAgainOnTheNextUse) {
  EXPECT_EQ(SystemUtil::instance().osName(), SystemUtil::OS_NAME_IOS);
  resetWorld();
  // Set after the reset and before the next instance(), which is when the text is read.
  platform::Capabilities::setOs("Windows 10");
  EXPECT_EQ(SystemUtil::instance().osName(), SystemUtil::OS_NAME_DESKTOP);
}

}  // namespace
