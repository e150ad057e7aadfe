/*
 * Checks that LogSink carries trace lines and Logger records into a log file, and to the terminal
 * as well when verbose. A sink takes over the process-wide trace output while it lives and gives
 * it back when destroyed, so the tests put it in an inner block and read the file after that
 * block. The remaining tests cover a fresh file for each run, a file locked by another writer and
 * a path that cannot be opened.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "apps/Console.h"
#include "apps/LogSink.h"
#include "apps/tests/TerminalFile.h"
#include "engine/foundation/Logger.h"
#include "platform/core/RunLoop.h"

namespace {

namespace fs = std::filesystem;
using host::Console;
using host::LogSink;
using host::test::TerminalFile;

// Returns the whole file, and an empty string when it cannot be opened, so a missing log reads the
// same as an empty one.
std::string readAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class LogSinkTest : public ::testing::Test {
 protected:
  // Only clears the folder and does not create it: the sink has to make the "logs" folder itself.
  void SetUp() override {
    fs::remove_all(dir);
    Console::instance().setStreams(out.file(), terminal.file());
  }
  void TearDown() override { Console::instance().reset(); }

  // ctest runs each test in a process of its own, in parallel: every test
  // gets a folder of its own, so one test's clean-up never meets another's files.
  const fs::path dir = fs::path(ANIMORA_TEST_OUTPUT_DIR) / "log-sink" /
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // Built from dir, so it must stay declared after it; members are initialised in the order of
  // declaration.
  const fs::path file = dir / "logs" / "animora.log";
  TerminalFile out;
  TerminalFile terminal;
};

TEST_F(LogSinkTest, TheLogFileReceivesEveryLineAndTheTerminalNoneByDefault) {
  {
    LogSink sink(file, false);
    EXPECT_EQ(sink.path(), file);
    platform::trace("Entering ContextInitializer() ctxType:=ffmpeg");
    tarvine::Logger::getLogger("kestrova.app.VideoHelper").error(0, "export failed", "encode", "exit code 1");
  }
  const std::string log = readAll(file);
  EXPECT_NE(log.find("Entering ContextInitializer() ctxType:=ffmpeg\n"), std::string::npos) << log;
  // The search begins at the space before "Error", so whatever precedes it on the line does not
  // matter. The message and its further arguments are joined by commas.
  EXPECT_NE(log.find(" Error [kestrova.app.VideoHelper] 0 export failed,encode,exit code 1\n"), std::string::npos)
      << log;
  EXPECT_EQ(terminal.text(), "");
  EXPECT_EQ(out.text(), "");
}

TEST_F(LogSinkTest, VerboseShowsTheSameLinesOnTheTerminal) {
  {
    LogSink sink(file, true);
    platform::trace("shell: home");
    platform::trace("ane finishAirActivity begin");
  }
  EXPECT_EQ(readAll(file), "shell: home\nane finishAirActivity begin\n");
  EXPECT_EQ(terminal.text(), "shell: home\nane finishAirActivity begin\n");
}

TEST_F(LogSinkTest, EachRunStartsAFreshFileAndTheFormerSinkComesBack) {
  std::vector<std::string> captured;
  // Stands for a sink that was there before. It must receive "after" but neither run's line, which
  // shows that each LogSink took the output over and handed it back.
  platform::TraceSink before = platform::setTraceSink([&captured](const std::string& line) {
    captured.push_back(line);
  });
  { LogSink first(file, false); platform::trace("first run"); }
  { LogSink second(file, false); platform::trace("second run"); }
  platform::trace("after");
  // The lambda refers to the local vector, so it has to be replaced before this test returns.
  platform::setTraceSink(std::move(before));
  EXPECT_EQ(readAll(file), "second run\n");
  EXPECT_EQ(captured, std::vector<std::string>{"after"});
}

TEST_F(LogSinkTest, ALogAnotherProcessWritesIsNeverCutShort) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "the other host's line\n";
  // The other writer holds the file's lock, as a running sink does.
  const int other = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  // flock belongs to the opened file, not to the process, so a second open in this same process
  // conflicts with it just as another process would. LOCK_NB makes a taken lock fail at once
  // instead of waiting.
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  try {
    LogSink sink(file, false);
    FAIL() << "opened a log another process writes";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("is being written by another process"), std::string::npos) << e.what();
  }
  // The refused sink must leave the content alone, so the file may be emptied only after the lock
  // is held; opening it with truncation would already have lost this line.
  EXPECT_EQ(readAll(file), "the other host's line\n");
  ::close(other);
  { LogSink sink(file, false); platform::trace("once it is free"); }
  EXPECT_EQ(readAll(file), "once it is free\n");
}

TEST_F(LogSinkTest, AFileThatCannotBeWrittenIsRefusedByName) {
  fs::create_directories(dir);
  // A plain file stands where a folder is needed, which fails for every user, whereas missing
  // write permission would not stop root.
  std::ofstream(dir / "not-a-folder") << "x";
  try {
    LogSink sink(dir / "not-a-folder" / "animora.log", false);
    FAIL() << "opened";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("not-a-folder/animora.log"), std::string::npos) << e.what();
  }
}

}  // namespace
