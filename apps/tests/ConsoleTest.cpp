/*
 * Checks, byte for byte, what the shared Console writes when a progress bar, log lines, errors and
 * messages mix. The fixture points the singleton at TerminalFile captures, the tests drive it
 * through showBar, logLine, error, say and endBar, and the captured text is compared with its
 * carriage returns. The Console outlives each test, so TearDown resets it while the captures it
 * writes to still exist.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "apps/Console.h"
#include "apps/tests/TerminalFile.h"

namespace {

using host::Console;
using host::test::TerminalFile;

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Console::instance().setStreams(out.file(), log.file());
    // Has to come after setStreams, which chooses the bar mode anew: given a plain file it falls
    // back to one line per bar.
    Console::instance().setBarInPlace(true);  // as on a terminal
  }
  void TearDown() override { Console::instance().reset(); }
  TerminalFile out;
  TerminalFile log;
};

TEST_F(ConsoleTest, ALogLineWhileTheBarIsShownClearsTheBarAndDrawsItAgainBelow) {
  // One terminal: both streams write to the same file, as they do on a screen.
  Console::instance().setStreams(out.file(), out.file());
  Console::instance().setBarInPlace(true);
  Console& console = Console::instance();
  console.showBar("export [##..]  50%");
  console.logLine("ffmpeg_main ret:=0");
  console.showBar("export [###.]  75%");
  console.endBar();
  // The bar is 18 characters wide, so 18 spaces between two carriage returns wipe it. The redraw
  // below the log line needs no leading carriage return, since the newline already left the cursor
  // in the first column.
  EXPECT_EQ(out.text(),
            "\rexport [##..]  50%"
            "\r                  \r"
            "ffmpeg_main ret:=0\n"
            "export [##..]  50%"
            "\rexport [###.]  75%"
            "\n");
  EXPECT_FALSE(console.barOpen());
}

TEST_F(ConsoleTest, LinesOnTheirOwnStreamsKeepTheBarWhole) {
  Console& console = Console::instance();
  console.showBar("export [#...]  25%");
  console.error("animora: the export ended without a video");
  EXPECT_EQ(log.text(), "animora: the export ended without a video\n");
  // The bar's line was blanked before the error and drawn again after it.
  EXPECT_EQ(out.text(), "\rexport [#...]  25%\r                  \rexport [#...]  25%");
  EXPECT_TRUE(console.barOpen());
}

TEST_F(ConsoleTest, APersonsLineEndsAnOpenBarAndStartsBelowIt) {
  Console& console = Console::instance();
  console.showBar("export [###.]  80%");
  console.say("video: /tmp/v.mp4");
  console.say("no bar open");
  // Unlike a log line, say() keeps the bar on screen: a newline closes it at 80%. The second say()
  // finds no open bar and adds no empty line.
  EXPECT_EQ(out.text(), "\rexport [###.]  80%\nvideo: /tmp/v.mp4\nno bar open\n");
  EXPECT_EQ(log.text(), "");
}

TEST_F(ConsoleTest, AShorterBarLeavesNoTailOfTheLongerOne) {
  Console& console = Console::instance();
  console.showBar("abcdef");
  console.showBar("xyz");
  // The three spaces after "xyz" cover "def"; the bar is then written once more so the cursor ends
  // right behind it.
  EXPECT_EQ(out.text(), "\rabcdef\rxyz   \rxyz");
}

TEST_F(ConsoleTest, IntoAFileOrAPipeEachBarIsAPlainLine) {
  Console::instance().setStreams(out.file(), out.file());  // a file: not a terminal
  Console& console = Console::instance();
  EXPECT_FALSE(console.barInPlace());
  console.showBar("export [#...]  25%");
  console.logLine("ffmpeg_main ret:=0");
  console.showBar("export [####] 100%");
  console.endBar();
  console.say("video: /tmp/v.mp4");
  // Each bar has already ended its own line here, so endBar() and say() must not add another
  // newline.
  EXPECT_EQ(out.text(), "export [#...]  25%\nffmpeg_main ret:=0\nexport [####] 100%\nvideo: /tmp/v.mp4\n");
  EXPECT_EQ(out.text().find('\r'), std::string::npos);
}

}  // namespace
