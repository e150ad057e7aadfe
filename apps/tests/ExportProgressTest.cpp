/*
 * Checks how export progress becomes console output: the bar's text, the one-line summary of a
 * finished video, and what progress events print on a terminal and into a file. The event tests
 * attach ExportProgress to the shared VideoHelper, dispatch EVENT_PROGRESS on it as an export
 * would, and read the result from a TerminalFile behind the Console. The streams and the bar mode
 * are set before the first event, because they decide the form of the output.
 */
#include <gtest/gtest.h>

#include "app/shell/VideoHelper.h"
#include "apps/Console.h"
#include "apps/ExportProgress.h"
#include "apps/tests/TerminalFile.h"

TEST(ExportProgressTest, DrawsTheBarWithinZeroToAHundred) {
  EXPECT_EQ(host::ExportProgress::bar(0), "export [........................................]   0%");
  EXPECT_EQ(host::ExportProgress::bar(50), "export [####################....................]  50%");
  EXPECT_EQ(host::ExportProgress::bar(100), "export [########################################] 100%");
  // Values outside the range are clamped: 130 draws the full bar and -5 the empty one.
  EXPECT_EQ(host::ExportProgress::bar(130), host::ExportProgress::bar(100));
  EXPECT_EQ(host::ExportProgress::bar(-5), host::ExportProgress::bar(0));
}

TEST(ExportProgressTest, SummarisesAVideoFromTheFileItself) {
  // The packaged intro clip: a picture and a sound stream.
  const std::string line = host::ExportProgress::summary(std::string(ANIMORA_APP_DIR) + "/assets/movie/runin_v0.1.mp4");
  // rfind with position 0 can match only at the start, so this asks whether the line begins with
  // the codec.
  EXPECT_EQ(line.rfind("H.264 ", 0), 0u) << line;
  EXPECT_NE(line.find(" fps, AAC "), std::string::npos) << line;
  EXPECT_NE(line.find(" Hz 2 ch, "), std::string::npos) << line;
  EXPECT_EQ(line.back(), 's') << line;
  EXPECT_EQ(host::ExportProgress::summary(std::string(ANIMORA_TEST_OUTPUT_DIR) + "/no-such-video.mp4"), "");
}

TEST(ExportProgressTest, AFinishedVideoFillsABarLeftOpenAndPrintsItsPathBelow) {
  host::test::TerminalFile out;
  host::Console::instance().setStreams(out.file(), out.file());
  host::Console::instance().setBarInPlace(true);  // as on a terminal
  host::ExportProgress::attach();
  auto exporter = kestrova::app::VideoHelper::instance();
  // 79.6 and 80.2 both round to 80, so the second event draws nothing and the output holds a
  // single 80% bar.
  exporter->dispatchEventWith(kestrova::app::VideoHelper::EVENT_PROGRESS, false, platform::Value(79.6));
  exporter->dispatchEventWith(kestrova::app::VideoHelper::EVENT_PROGRESS, false, platform::Value(80.2));  // same 80
  const std::string video = std::string(ANIMORA_TEST_OUTPUT_DIR) + "/no-such-video.mp4";
  // The last event stopped at 80, so finished() first draws 100 and ends that line, then prints
  // the path. The video does not exist, which puts the note about an unreadable file where the
  // summary would be.
  host::ExportProgress::finished(video);
  host::Console::instance().reset();
  EXPECT_EQ(out.text(), "\r" + host::ExportProgress::bar(80) + "\r" + host::ExportProgress::bar(100) + "\nvideo: " +
                            video + "\n(the file cannot be read)\n");
}

TEST(ExportProgressTest, IntoAFileOrAPipeEveryTenthIsALineWithoutCarriageReturns) {
  host::test::TerminalFile out;
  host::Console::instance().setStreams(out.file(), out.file());  // a file: not a terminal
  host::ExportProgress::attach();
  auto exporter = kestrova::app::VideoHelper::instance();
  // A line appears for the first value and then when a new tenth is reached: 5 prints, 9 is in the
  // same tenth, 12 prints, 19 is not new, 20 and 100 print. Six events give four lines.
  for (double percent : {5.0, 9.0, 12.0, 19.0, 20.0, 100.0})
    exporter->dispatchEventWith(kestrova::app::VideoHelper::EVENT_PROGRESS, false, platform::Value(percent));
  host::Console::instance().reset();
  EXPECT_EQ(out.text(), host::ExportProgress::bar(5) + "\n" + host::ExportProgress::bar(12) + "\n" +
                            host::ExportProgress::bar(20) + "\n" + host::ExportProgress::bar(100) + "\n");
}
