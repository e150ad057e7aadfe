/*
 * Checks the audio tools in two ways: by the exact arguments they hand to the transcoder, and by
 * the files they really produce. The fixture's tool() is the object those calls end up in, so a
 * test sets its mode and failure text and empties its command list beforehand. In Touch mode no
 * audio is processed and input paths need not exist; in the default Real mode the tests make their
 * own MP3 tones and measure the results. The last test follows AudioHelper's named temporary files
 * until their folder is removed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ExportStage.h"
#include "app/shell/AudioHelper.h"
#include "app/shell/FFmpeg.h"
#include "app/shell/VideoProbe.h"

namespace {

namespace fs = std::filesystem;
using apptest::Args;
using apptest::RecordingTranscoder;
using kestrova::app::AudioHelper;
using kestrova::app::FFmpeg;
using kestrova::app::PathUtils;
using kestrova::app::VideoProbe;

class AudioToolsTest : public apptest::ExportStage {};

TEST_F(AudioToolsTest, CommandLinesAreTheGivenListsAndDeleteTheirOutputFirst) {
  tool().mode = RecordingTranscoder::Mode::Touch;
  tarvine::Mp3ConcatParam three;
  // Each piece is a file, a start and a duration. a.mp3 returns as the third piece, so the concat
  // case expects two inputs for three pieces: both a.mp3 pieces read input [0], while the labels
  // a11, a12 and a13 count the pieces.
  three.appand("/c/a.mp3", 0, 1.5);
  three.appand("/c/b.mp3", 0, 6);
  three.appand("/c/a.mp3", 2, 0.25);
  struct Case {
    const char* name;
    std::function<int(const std::string&)> run;
    Args expected;  // "OUT" stands for the output
    bool deletesOutput;
  };
  const Case cases[] = {
      {"mp3Clean",
       [](const std::string& o) { return FFmpeg::mp3Clean("/c/in.mp3", o); },
       {"-y", "-i", "/c/in.mp3", "-vn", "-acodec", "copy", "OUT"},
       false},
      {"mp3Format",
       [](const std::string& o) { return FFmpeg::mp3Format("/c/in.mp3", 1, o); },
       {"-y", "-i", "/c/in.mp3", "-ac", "1", "-c:a", "libmp3lame", "OUT"},
       true},
      {"mp3Merge",
       [](const std::string& o) { return FFmpeg::mp3Merge("/c/a.mp3", "/c/b.mp3", o); },
       {"-y", "-i", "/c/a.mp3", "-i", "/c/b.mp3", "-filter_complex",
        "[0]volume=volume=1.2[a1];[1]volume=volume=0.5[a2];[a1][a2]amix=inputs=2:duration=longest", "OUT"},
       true},
      {"mp3Slice",
       [](const std::string& o) { return FFmpeg::mp3Slice("/c/in.mp3", 0.5, 2, o); },
       {"-y", "-i", "/c/in.mp3", "-ss", "0.5", "-t", "2", "-acodec", "copy", "OUT"},
       true},
      {"mp3CreateEmpty",
       [](const std::string& o) { return FFmpeg::mp3CreateEmpty(2.5, 2, o); },
       {"-y", "-t", "2.5", "-loop", "-i", "-lavfi", "aevalsrc=0", "-ac", "2", "-c:a", "libmp3lame", "OUT"},
       true},
      {"mp3Concat, one file used twice",
       [&](const std::string& o) { return FFmpeg::mp3Concat(three, o); },
       {"-y", "-i", "/c/a.mp3", "-i", "/c/b.mp3", "-filter_complex",
        "[0]atrim=start=0:duration=1.5[a11];[1]atrim=start=0:duration=6[a12];[0]atrim=start=2:duration=0.25["
        "a13];"
        "[a11] [a12] [a13]concat=n=3:v=0:a=1",
        "-c:a", "libmp3lame", "OUT"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Eight characters keep the names distinct and cut the remark off the last case, whose file is
    // mp3Conca.mp3.
    const std::string out = work(std::string(c.name).substr(0, 8) + ".mp3");
    std::ofstream(out) << "old output";
    tool().failOutput = out;  // fails without writing: the file shows whether it was deleted first
    tool().commands.clear();
    c.run(out);
    ASSERT_EQ(tool().commands.size(), 1u);
    Args expected = c.expected;
    expected.back() = out;
    EXPECT_EQ(tool().commands[0], expected);
    // A file still present is the old one: mp3Clean leaves it in place, the other five have
    // removed it before the command ran.
    EXPECT_EQ(fs::exists(out), !c.deletesOutput);
  }
}

TEST_F(AudioToolsTest, ExitCodesReachTheCaller) {
  tool().mode = RecordingTranscoder::Mode::Touch;
  // The text is looked for anywhere in the output path, so broken.mp3 gets 69, while fine.mp3 goes
  // on to Touch, which writes one byte and returns 0.
  tool().failOutput = "broken";
  tool().failCode = 69;
  EXPECT_EQ(FFmpeg::mp3Format(work("in.mp3"), 2, work("broken.mp3")), 69);
  EXPECT_EQ(FFmpeg::mp3Format(work("in.mp3"), 2, work("fine.mp3")), 0);
}

TEST_F(AudioToolsTest, RealFilesThroughTheTranscoder) {
  AudioHelper helper;
  const std::string voice = makeMp3("voice.mp3", 10, 440);
  const std::string music = makeMp3("music.mp3", 4, 660, 2);
  EXPECT_NEAR(helper.mp3Len(voice), 10, 0.1);
  EXPECT_NEAR(helper.mp3Len(music), 4, 0.1);

  // Re-encoded with the channel count asked, over an older output.
  const std::string mono = work("mono.mp3");
  ASSERT_EQ(FFmpeg::mp3Format(music, 1, mono), 0);
  // This run has to replace the first one's output: 2 channels and 10 seconds can come only from
  // voice, as music was written with 1 channel and lasts 4 seconds.
  ASSERT_EQ(FFmpeg::mp3Format(voice, 2, mono), 0);
  VideoProbe::Info info = VideoProbe::probe(mono);
  EXPECT_EQ(info.audioCodec, "mp3");
  EXPECT_EQ(info.channels, 2);
  EXPECT_NEAR(helper.mp3Len(mono), 10, 0.1);

  // Mixed to the longer input.
  const std::string mixed = work("mixed.mp3");
  ASSERT_EQ(FFmpeg::mp3Merge(voice, music, mixed), 0);
  EXPECT_NEAR(helper.mp3Len(mixed), 10, 0.15);

  // One input for three pieces of the same file.
  tarvine::Mp3ConcatParam param;
  param.appand(voice, 0, 1.5);
  param.appand(music, 1, 2);
  param.appand(voice, 5, 0.5);
  const std::string joined = work("joined.mp3");
  // The format and merge runs above were recorded too; without this the concat command would not
  // be entry 0.
  tool().commands.clear();
  helper.concatMp3(param, joined);
  ASSERT_EQ(tool().commands.size(), 1u);
  EXPECT_EQ(std::count(tool().commands[0].begin(), tool().commands[0].end(), std::string("-i")), 2);
  // The durations add up: 1.5 + 2 + 0.5 = 4 seconds.
  EXPECT_NEAR(helper.mp3Len(joined), 4, 0.15);

  // Copies, cuts and silence.
  const std::string clean = work("clean.mp3"), cut = work("cut.mp3"), empty = work("empty.mp3");
  EXPECT_EQ(FFmpeg::mp3Clean(music, clean), 0);
  EXPECT_NEAR(helper.mp3Len(clean), 4, 0.1);
  // The arguments are start and duration: a cut from second 2 to second 3 would last 1 second, not
  // 3.
  EXPECT_EQ(FFmpeg::mp3Slice(voice, 2, 3, cut), 0);
  EXPECT_NEAR(helper.mp3Len(cut), 3, 0.1);
  EXPECT_EQ(FFmpeg::mp3CreateEmpty(2, 1, empty), 0);
  EXPECT_NEAR(helper.mp3Len(empty), 2, 0.1);
  EXPECT_EQ(VideoProbe::probe(empty).channels, 1);

  // A failed command leaves no output.
  const std::string none = work("none.mp3");
  std::ofstream(none) << "old";
  EXPECT_NE(FFmpeg::mp3Format(work("missing.mp3"), 1, none), 0);
  EXPECT_FALSE(fs::exists(none));
}

TEST_F(AudioToolsTest, TemporaryFilesBytesAndLengths) {
  AudioHelper helper;
  const fs::path folder = PathUtils::locations()._recordVideoTmpOutput;
  // The folder must be absent here, so that its presence below is getTmpFile's doing.
  fs::remove_all(folder);
  const std::string tmp = helper.getTmpFile("__take");
  EXPECT_EQ(tmp, (folder / "__take.mp3").string());
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(fs::exists(tmp));

  // Only the path has been handed out so far: reading by name reports the missing file as null,
  // measuring it throws.
  EXPECT_EQ(helper.readMp3ByName("__take"), nullptr);
  EXPECT_THROW(helper.mp3Len(tmp), fs::filesystem_error);

  const auto bytes = readFile(makeMp3("tone.mp3", 1.5));
  helper.saveTmpMp3("__take", bytes);
  auto back = helper.readMp3ByName("__take");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->vector(), bytes->vector());
  EXPECT_NEAR(helper.mp3Len(tmp), 1.5, 0.1);
  helper.saveMp3(tmp, platform::ByteArray::fromString("ab"));  // replaced, not appended
  EXPECT_EQ(helper.readMp3(tmp)->toString(), "ab");

  // The folder itself goes, not just its contents, and the next getTmpFile has to make it again.
  helper.clearTmpDir();
  EXPECT_FALSE(fs::exists(folder));
  helper.getTmpFile("__again");
  EXPECT_TRUE(fs::is_directory(folder));
}

}  // namespace
