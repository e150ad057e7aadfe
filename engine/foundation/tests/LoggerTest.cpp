/*
 * Checks what Logger writes and how Properties stores the settings behind it. A logger reads its
 * level from the properties when it is made, and its output reaches the trace sink, where the
 * fixture collects it in lines. Tests of the level therefore set the property first, make the
 * logger next and look at lines last. The property tests cover the store by itself: loading,
 * fallbacks and a world reset.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/foundation/Logger.h"
#include "engine/foundation/Properties.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/Capabilities.h"
#include "platform/core/tests/TestWorld.h"

using platform::Value;
using tarvine::Logger;
using tarvine::Properties;

namespace tarvine {
// A base that makes its logger from this; the subclass's name must show.
class LoggedBase {
 public:
  virtual ~LoggedBase() = default;
  // This runs in the base constructor, while the object still counts as a LoggedBase. The derived
  // name can show only if the class is looked up later, which needs the polymorphic type that the
  // virtual destructor provides.
  Logger logger = Logger::getLogger(this);
};
class LoggedDerived : public LoggedBase {};
}  // namespace tarvine

class TopLevelOwner {
 public:
  Logger logger = Logger::getLogger(this);
};

namespace {

class LoggerTest : public platform::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    previous_ = platform::setTraceSink([this](const std::string& line) { lines.push_back(line); });
  }
  void TearDown() override {
    // The sink captures this fixture, so it must be put back before lines is destroyed.
    platform::setTraceSink(previous_);
    TestWorld::TearDown();
  }
  // Writes one call of each level and returns which levels produced a line.
  std::string levelsWritten(const Logger& log) {
    lines.clear();
    log.debug("d");
    log.info("i");
    log.warn("w");
    log.error(1, "e");
    std::string out;
    for (const auto& l : lines) {
      for (const char* level : {" Debug ", " Info ", " Warn ", " Error "}) {
        // Index 1 skips the leading space, so " Debug " adds D; with every level written the
        // result is "DIWE".
        if (l.find(level) != std::string::npos) out += level[1];
      }
    }
    return out;
  }

  std::vector<std::string> lines;
  platform::TraceSink previous_;
};

TEST_F(LoggerTest, LineFormatCarriesDateLevelTagAndCommaJoinedArguments) {
  Logger log = Logger::getLogger("Net");
  log.info("a", 1, nullptr, Value::array({"b", "c"}));
  log.error(-9002, "步状态异常!");
  log.warn();
  ASSERT_EQ(lines.size(), 3u);
  const std::string date = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \d{3})";
  // Null becomes empty text and the array is joined into the same list, which gives "a,1,,b,c".
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(date + R"( Info \[Net\] a,1,,b,c)"))) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(date + " Error \\[Net\\] -9002 步状态异常!")))
      << lines[1];
  EXPECT_TRUE(std::regex_match(lines[2], std::regex(date + R"( Warn \[Net\] )"))) << lines[2];
}

TEST_F(LoggerTest, ThresholdComesFromTheLoggerLevelProperty) {
  struct Case {
    Value level;
    bool debugger;
    std::string written;
    bool debugEnabled, infoEnabled, warnEnabled;
  };
  // isDebugEnabled() follows the level alone: in the second row it is true although no debug line
  // is written without a debugger. Names that match no level, such as "debug" in lower case, act
  // like an absent one.
  const Case cases[] = {
      {Value(), true, "DIWE", true, true, true},  // absent: Debug
      {Value(), false, "IWE", true, true, true},  // debug lines need a debugger build
      {"Warn", true, "WE", false, false, true},
      {"Error", true, "E", false, false, false},
      {"Info", false, "IWE", false, true, true},
      {"debug", true, "DIWE", true, true, true},  // not a level name: everything
      {"", false, "IWE", true, true, true},
      {"Verbose", true, "DIWE", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level.toString());
    // Starts each row from an empty store, or the level of an earlier row would remain where this
    // one sets none.
    Properties::loadProperties(Value::map());
    if (!c.level.isUndefined()) Properties::setValue(Logger::PROPERTIES_LOGGER_LEVEL, c.level);
    platform::Capabilities::setDebugger(c.debugger);
    Logger log("T");
    EXPECT_EQ(levelsWritten(log), c.written);
    EXPECT_EQ(log.isDebugEnabled(), c.debugEnabled);
    EXPECT_EQ(log.isInfoEnabled(), c.infoEnabled);
    EXPECT_EQ(log.isWarnEnabled(), c.warnEnabled);
    EXPECT_TRUE(log.isErrorEnabled());
  }
}

TEST_F(LoggerTest, LevelIsReadOnceWhenTheLoggerIsMade) {
  Logger early("Early");
  Properties::setValue("logger.level", "Error");
  Logger late("Late");
  EXPECT_EQ(early.level(), "Debug");
  EXPECT_EQ(levelsWritten(early), "IWE");
  EXPECT_EQ(levelsWritten(late), "E");
}

TEST_F(LoggerTest, TagNamesTheRuntimeClassOfTheOwner) {
  tarvine::LoggedDerived derived;
  tarvine::LoggedBase base;
  TopLevelOwner top;
  EXPECT_EQ(derived.logger.tag(), "tarvine.LoggedDerived");
  EXPECT_EQ(base.logger.tag(), "tarvine.LoggedBase");
  EXPECT_EQ(top.logger.tag(), "TopLevelOwner");
  // The cast makes this a typed owner pointer, a different argument from the bare nullptr below;
  // both give the tag "null".
  EXPECT_EQ(Logger::getLogger(static_cast<const tarvine::LoggedBase*>(nullptr)).tag(), "null");
  EXPECT_EQ(Logger::getLogger(nullptr).tag(), "null");
  EXPECT_EQ(Logger::getLogger(std::string("Snapshot")).tag(), "Snapshot");

  // A copy keeps the resolved tag after its owner is gone.
  Logger copy("x");
  {
    tarvine::LoggedDerived gone;
    copy = gone.logger;
  }
  EXPECT_EQ(copy.tag(), "tarvine.LoggedDerived");
  derived.logger.info();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(" Info [tarvine.LoggedDerived] "), std::string::npos);
}

class PropertiesTest : public platform::test::TestWorld {};

TEST_F(PropertiesTest, LoadReplacesTheStoreAndGetFallsBackOnlyForMissingKeys) {
  Value config = Value::map({{"logger.level", "Warn"}, {"gone", nullptr}, {"list", Value::array({1, 2})}});
  Properties::setValue("old", 1);
  Properties::loadProperties(config);
  EXPECT_TRUE(Properties::getValue("old", "dflt").strictEquals("dflt"));
  EXPECT_EQ(Properties::getValue("logger.level").toString(), "Warn");
  // A stored null counts as present, so the default is not used; a stored undefined, further down,
  // counts as missing.
  EXPECT_TRUE(Properties::getValue("gone", "dflt").isNull());
  EXPECT_TRUE(Properties::getValue("list").sameReference(config.get("list")));  // shared, not copied
  EXPECT_TRUE(Properties::getValue("missing").isUndefined());

  // The store is a copy of the top level: later changes to data do not show.
  config.set("added", 5);
  EXPECT_TRUE(Properties::getValue("added").isUndefined());

  Properties::setValue("x", Value());
  EXPECT_EQ(Properties::getValue("x", 7).toNumber(), 7);

  // Loading null empties the store: the level that config had set now falls back to the default.
  Properties::loadProperties(nullptr);
  EXPECT_EQ(Properties::getValue("logger.level", "Debug").toString(), "Debug");

  Properties::loadProperties(config);
  resetWorld();
  EXPECT_TRUE(Properties::getValue("logger.level").isUndefined()) << "a reset empties the store";
}

}  // namespace
