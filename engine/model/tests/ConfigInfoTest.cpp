/*
 * Pins down the configuration record as a single shared instance: its defaults, how JSON values
 * are converted into its fields, and how server time is worked out from two stamps and the main
 * run loop's clock. The fixture puts that clock under manual control at 1000 and drops the
 * instance around each test, so neither fields nor elapsed time leak between tests. Tests fetch
 * the record with instance(), feed it with copyJSON() and move time with advance().
 */
#include <gtest/gtest.h>

#include "engine/model/ConfigInfo.h"
#include "platform/core/RunLoop.h"

using platform::RunLoop;
using platform::Value;
using tarvine::ConfigInfo;

class ConfigInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().useManualClock(1000);
    ConfigInfo::resetInstance();
  }
  void TearDown() override { ConfigInfo::resetInstance(); }
};

TEST_F(ConfigInfoTest, DefaultsAndRatioTables) {
  auto c = ConfigInfo::instance();
  EXPECT_EQ(c, ConfigInfo::instance());
  EXPECT_EQ(c->maxRunSpeedX, 240u);
  EXPECT_EQ(c->gravity, 40);
  EXPECT_EQ(c->imagePixel, 300u);
  EXPECT_EQ(c->textureFlag, "00");
  EXPECT_EQ(c->textureSuffix, ".png");
  EXPECT_TRUE(c->urlCache);
  EXPECT_FALSE(c->loadMaterialUrl);
  // Index 5 is the neutral step: the eleven ratios fall by 0.1 from 1.5 to 0.5 and pass 1 in the
  // middle.
  EXPECT_EQ(c->frameRateRatio[5], 1);
  EXPECT_EQ(c->frameRateRatio, (std::vector<double>{1.5, 1.4, 1.3, 1.2, 1.1, 1, 0.9, 0.8, 0.7, 0.6, 0.5}));
  EXPECT_EQ(c->runSpeedRatio, (std::vector<double>{0, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60}));
  EXPECT_EQ(c->gravityRatio, (std::vector<double>{0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40}));
}

TEST_F(ConfigInfoTest, OnlyOneRecord) {
  ConfigInfo::instance();
  try {
    ConfigInfo second;
    FAIL() << "a second record was made";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "");
  }
}

TEST_F(ConfigInfoTest, CopyJsonSetsNamedFieldsConverted) {
  auto c = ConfigInfo::instance();
  // Values are converted to the field's own type: "600" becomes 600, 0 becomes false, 7 becomes
  // "7" and 30.9 is cut to 30. A key with no matching field is skipped and does not become a
  // dynamic property.
  c->copyJSON(Value::fromJson(R"({"textureSuffix":".atf","noSuchKey":1,"imagePixel":"600","runSpeedX":50,)"
                              R"("urlCache":0,"frameRate":24,"loadMaterialUrl":"http://127.0.0.1:1/m","currentUser":7,)"
                              R"("autoSaveInterval":30.9,"focal":"12"})"));
  EXPECT_EQ(c->textureSuffix, ".atf");
  EXPECT_FALSE(c->hasProperty("noSuchKey"));
  EXPECT_EQ(c->imagePixel, 600u);
  EXPECT_EQ(c->runSpeedX, 50u);
  EXPECT_EQ(c->runSpeedRatio[1], 24);  // not recomputed
  EXPECT_EQ(c->maxRunSpeedX, 240u);
  EXPECT_FALSE(c->urlCache);
  EXPECT_EQ(c->frameRate, 24);
  EXPECT_EQ(c->loadMaterialUrl, "http://127.0.0.1:1/m");
  EXPECT_EQ(c->currentUser, "7");
  EXPECT_EQ(c->autoSaveInterval, 30);
  EXPECT_EQ(c->focal, 12);
  // Null clears the URL, and a list replaces the whole ratio table instead of adding to it.
  c->copyJSON(Value::fromJson(R"({"loadMaterialUrl":null,"frameRateRatio":[2,1]})"));
  EXPECT_FALSE(c->loadMaterialUrl);
  EXPECT_EQ(c->frameRateRatio, (std::vector<double>{2, 1}));
}

TEST_F(ConfigInfoTest, ConstantsAndBadTablesFailTheRead) {
  auto c = ConfigInfo::instance();
  // Keys are applied in order with no rollback: focal is already 3 when the constant throws, and
  // frameRate, which comes after it, keeps its default of 30.
  EXPECT_THROW(c->copyJSON(Value::fromJson(R"({"focal":3,"DEFAULT_IMAGE_PIXEL":1,"frameRate":5})")), std::exception);
  EXPECT_EQ(c->focal, 3);
  EXPECT_EQ(c->frameRate, 30);
  EXPECT_THROW(c->copyJSON(Value::fromJson(R"({"gravityRatio":5})")), std::exception);
  EXPECT_EQ(c->gravityRatio.size(), 11u);
}

TEST_F(ConfigInfoTest, ServerTimeIsReadFromTheCurrentConfiguration) {
  auto old = ConfigInfo::instance();
  // With its own stamps the old record would answer 5 + (1040 - 0) = 1045, so the last check can
  // tell whose stamps were used.
  old->serverTimestamp = 5;
  old->localTimestamp = 0;
  ConfigInfo::resetInstance();
  auto current = ConfigInfo::instance();
  current->serverTimestamp = 1000000;
  current->localTimestamp = static_cast<int64_t>(RunLoop::main().now());
  RunLoop::main().advance(40);
  EXPECT_EQ(current->getCurrentServerTime(), 1000040);
  EXPECT_EQ(old->getCurrentServerTime(), 1000040);  // a record kept from before reads the current stamps
}

TEST_F(ConfigInfoTest, ServerTimeFollowsTheClockWith64BitStamps) {
  auto c = ConfigInfo::instance();
  RunLoop::main().advance(250);
  // Even an empty map sets the stamps from the clock, here 1000 + 250.
  c->copyJSON(Value::map());
  EXPECT_EQ(c->serverTimestamp, 1250);
  EXPECT_EQ(c->getCurrentServerTime(), 1250);
  c->serverTimestamp = 1700000000000;  // beyond 32 bits
  c->localTimestamp = static_cast<int64_t>(RunLoop::main().now());
  // The half millisecond is not dropped: 1500.5 elapsed adds 1501 to the stamp.
  RunLoop::main().advance(1500.5);
  EXPECT_EQ(c->getCurrentServerTime(), 1700000001501);
  // Stamps named in the JSON win over the ones copyJSON takes from the clock.
  c->copyJSON(Value::fromJson(R"({"serverTimestamp":1800000000000,"localTimestamp":0})"));
  EXPECT_EQ(c->serverTimestamp, 1800000000000);
  EXPECT_EQ(c->localTimestamp, 0);
}
