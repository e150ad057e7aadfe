/*
 * Sends FFmpeg command lines through the "ffmpeg" context, as the application does, and checks the
 * exit code, the files made and the log. TranscoderCommand checks and rewrites the arguments, and
 * FFmpegProcess names the program that then runs; a command that names a file outside the work
 * folders is refused before that. The program path and the options remembered between runs are
 * shared by the whole process, so the fixture resets both before each of its tests. One test
 * builds commands without running them, and another puts small shell scripts in the program's
 * place.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "bridge/native/ExtensionEntry.h"
#include "bridge/native/FFmpegProcess.h"
#include "bridge/native/TranscoderCommand.h"
#include "bridge/native/tests/NativeTestSupport.h"
#include "platform/runtime/AppDirs.h"

namespace kestrova::native {
namespace {

namespace fs = std::filesystem;
using platform::ExtensionContext;
using platform::Value;
using testing::LogCapture;
using Args = std::vector<std::string>;

class TranscoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per process: ctest runs the cases in parallel.
    root = fs::path(ANIMORA_TEST_OUTPUT_DIR) / ("transcoder-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // The root has to be set first, since the cache folder used below is taken from it.
    platform::AppDirs::setRoot(root);
    platform::AppDirs::createWritableFolders();
    cache = platform::AppDirs::cacheDirectory();
    fs::create_directories(cache / "videooutputtmp");
    wav = (cache / "videooutputtmp" / "voice.wav").string();
    // Half a second of mono 16-bit sound at 8000 Hz: 4000 samples, 8000 bytes of data and a
    // 44-byte header.
    testing::writeWav(wav);
    // Earlier tests may have left -y or -hide_banner switched on, or, as ExitCodesOfTheProgram
    // does, a program path that does not exist.
    TranscoderCommand::resetPersistentOptions();
    FFmpegProcess::setProgram(FFmpegProcess::kProgram);
    declareExtension();
    ffmpeg = ExtensionContext::createExtensionContext(EXTENSION_ID, "ffmpeg");
  }
  void TearDown() override { fs::remove_all(root); }

  // Passes the whole command line as one array argument, without a program name in front, and
  // gives back the exit code. An empty list is passed on as an empty array.
  int run(const Args& args) {
    Value list = Value::array();
    for (const auto& a : args) list.push(Value(a));
    Value r = ffmpeg->call("ffmpegMain", {list});
    EXPECT_EQ(r.kind(), Value::Kind::Int);
    return r.toInt32();
  }
  // Only makes the path; a test that writes there creates the videotmp folder itself.
  std::string work(const std::string& name) const { return (cache / "videotmp" / name).string(); }

  fs::path root, cache;
  std::string wav;
  std::shared_ptr<ExtensionContext> ffmpeg;
};

// Accepts an ID3 tag or an MPEG frame header, whose first 11 bits are all set: 0xFF, then for
// example 0xFB, where 0xFB & 0xE0 gives 0xE0. The buffer starts as zeros, so a missing or empty
// file gives false.
bool looksLikeMp3(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  unsigned char b[3] = {};
  f.read(reinterpret_cast<char*>(b), 3);
  return (b[0] == 'I' && b[1] == 'D' && b[2] == '3') || (b[0] == 0xFF && (b[1] & 0xE0) == 0xE0);
}

TEST_F(TranscoderTest, RunsACommandLineThatMakesARealMp3) {
  fs::create_directories(cache / "videotmp");
  const std::string mp3 = work("__qoroutputaudio_dub.mp3");
  LogCapture log;
  EXPECT_EQ(run({"-y", "-i", wav, "-ac", "1", "-c:a", "libmp3lame", mp3}), 0);
  ASSERT_TRUE(fs::exists(mp3));
  EXPECT_GT(fs::file_size(mp3), 500u);
  EXPECT_TRUE(looksLikeMp3(mp3));
  // The command has 8 arguments, logged with the indexes 0 to 7.
  EXPECT_TRUE(log.has("Going through the array: 8"));
  EXPECT_TRUE(log.has("Get   0: -y"));
  EXPECT_TRUE(log.has("Get   7: " + mp3));
  EXPECT_TRUE(log.has("ffmpeg_main ret:=0"));
  EXPECT_TRUE(log.has("Output #0, mp3"));  // the tool's own messages go to the log

  // An MP3 input is read as MP3, and joins of local files work.
  const std::string stereo = work("stereo.mp3");
  EXPECT_EQ(run({"-y", "-i", mp3, "-ac", "2", "-c:a", "libmp3lame", stereo}), 0);
  const std::string joined = work("joined.mp3");
  EXPECT_EQ(run({"-y", "-i", "concat:" + mp3 + "|" + mp3, "-acodec", "copy", joined}), 0);
  EXPECT_GT(fs::file_size(joined), fs::file_size(mp3));
  // "libfaac" is this FFmpeg's "aac".
  EXPECT_EQ(run({"-y", "-i", mp3, "-ar", "44100", "-b:a", "96k", "-ac", "2", "-acodec", "libfaac",
                 work("sound.m4a")}),
            0);
  EXPECT_TRUE(fs::exists(work("sound.m4a")));
}

TEST_F(TranscoderTest, FailedRunsGiveOneAndTheNextRunWorks) {
  fs::create_directories(cache / "videotmp");
  LogCapture log;
  EXPECT_EQ(run({"-y", "-i", wav}), 1);
  EXPECT_TRUE(log.has("At least one output file must be specified"));
  EXPECT_EQ(run({}), 1);
  EXPECT_TRUE(log.has("Use -h to get full help"));
  // The missing input lies inside a work folder, so this is a run that fails and not a command
  // that is refused.
  EXPECT_EQ(run({"-y", "-i", work("missing.mp3"), work("out.mp3")}), 1);
  EXPECT_FALSE(fs::exists(work("out.mp3")));
  EXPECT_EQ(run({"-y", "-i", wav, "-acodec", "nosuchencoder", work("out.mp3")}), 1);
  EXPECT_EQ(run({"-y", "-i", wav, work("out.mp3")}), 0);
}

TEST_F(TranscoderTest, RefusesCommandsNamingFilesOutsideTheWorkFolders) {
  fs::create_directories(cache / "videotmp");
  const fs::path outside = root / "outside";
  fs::create_directories(outside);
  // A path through this link looks as if it were inside videotmp but leads outside, so comparing
  // path texts alone would let it pass.
  fs::create_directory_symlink(outside, cache / "videotmp" / "link");
  const std::string out = work("out.mp3");
  const std::string escaped = (outside / "x.mp3").string();
  struct Case {
    Args args;
    std::string named;
  };
  // Each case hides the forbidden name in another place: a plain output or input, a path with
  // "..", a link, a relative name, a pipe, a network address, the second part of a concat list,
  // and the value of an option. The last one puts it after -shortest: if that flag were taken to
  // have a value, the output path would be skipped unchecked. The lone dash is looked for with its
  // quotes, because a bare one would also match "-y".
  const Case cases[] = {
      {{"-y", "-i", wav, escaped}, escaped},
      {{"-y", "-i", "/etc/hosts", out}, "/etc/hosts"},
      {{"-y", "-i", wav, (cache / "videotmp" / ".." / ".." / "outside" / "y.mp3").string()}, "outside"},
      {{"-y", "-i", wav, (cache / "videotmp" / "link" / "z.mp3").string()}, "link"},
      {{"-y", "-i", wav, "relative.mp3"}, "relative.mp3"},
      {{"-y", "-i", wav, "pipe:1"}, "pipe:1"},
      {{"-y", "-i", wav, "-"}, "\"-\""},
      {{"-y", "-i", "http://example.com/a.mp3", out}, "http://"},
      {{"-y", "-i", "concat:" + wav + "|/etc/hosts", out}, "/etc/hosts"},
      {{"-y", "-i", wav, "-progress", "/tmp/progress.txt", out}, "/tmp/progress.txt"},
      {{"-y", "-hide_banner", "-i", wav, "-shortest", escaped}, escaped},  // flags take no value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    LogCapture log;
    // A refusal gives 1, just like a failed run, so the log lines below are what tells the two
    // apart.
    EXPECT_EQ(run(c.args), 1);
    EXPECT_TRUE(log.has("ffmpeg_main: command refused: "));
    EXPECT_TRUE(log.has(c.named));
    EXPECT_TRUE(log.has("is not a file inside the work folders"));
    EXPECT_FALSE(log.has("ffmpeg version"));  // the tool never ran
  }
  EXPECT_FALSE(fs::exists(escaped));
  EXPECT_FALSE(fs::exists(out));
  // Covers the output through the link as well, which would have landed in this folder.
  EXPECT_TRUE(fs::is_empty(outside));
  // Storage is a work folder too.
  const std::string kept = (platform::AppDirs::storageDirectory() / "kept.mp3").string();
  EXPECT_EQ(run({"-y", "-i", wav, kept}), 0);
}

TEST_F(TranscoderTest, OverwriteAndBannerSettingsPersistAcrossRuns) {
  fs::create_directories(cache / "videotmp");
  const std::string out = work("a.mp3");
  // Works without -y because the output does not exist yet; the same command fails below once it
  // does.
  EXPECT_EQ(run({"-i", wav, out}), 0);
  {
    LogCapture log;
    EXPECT_EQ(run({"-i", wav, out}), 1);  // exists, and nobody answers the question
    EXPECT_TRUE(log.has("ffmpeg version"));
  }
  EXPECT_EQ(run({"-y", "-hide_banner", "-i", wav, out}), 0);
  // A fresh capture is needed, since the earlier one already holds the banner that must be absent
  // here.
  LogCapture log;
  EXPECT_EQ(run({"-i", wav, out}), 0);  // -y stays on
  EXPECT_FALSE(log.has("ffmpeg version"));  // and so does -hide_banner
}

// Runs no program, and the files named do not exist: build looks only at the words and paths of a
// command.
TEST(TranscoderCommandTest, MakesTheProgramsCommandLine) {
  const fs::path root = fs::path(ANIMORA_TEST_OUTPUT_DIR) / ("command-" + std::to_string(::getpid()));
  platform::AppDirs::setRoot(root);
  TranscoderCommand::resetPersistentOptions();
  const std::string c = platform::AppDirs::cacheDirectory().string();
  const std::string frames = c + "/videooutputtmp/__qorimg_%06d.jpg";
  struct Case {
    Args args;
    Args expected;
  };
  // The rules, case by case: a protocol whitelist goes in front of each -i, "file" for plain paths
  // and "concat,file" for joins. An input ending in .mp3, in capitals or not, also gets -f mp3,
  // unless the command already gives a format. "libfaac" becomes "aac" only as the value of a
  // codec option, so the title "libfaac" stays as it is.
  const Case cases[] = {
      {{"-y", "-r", "12", "-i", frames, "-b:v", "300k", "-vcodec", "libx264", "-tune", "animation", c + "/v.ts"},
       {"-y", "-r", "12", "-protocol_whitelist", "file", "-i", frames, "-b:v", "300k", "-vcodec", "libx264", "-tune",
        "animation", c + "/v.ts"}},
      {{"-y", "-i", c + "/v.ts", "-i", c + "/a.MP3", "-acodec", "libfaac", "-filter_complex", "[1:0]apad",
        "-shortest", c + "/n.ts"},
       {"-y", "-protocol_whitelist", "file", "-i", c + "/v.ts", "-f", "mp3", "-protocol_whitelist", "file", "-i",
        c + "/a.MP3", "-acodec", "aac", "-filter_complex", "[1:0]apad", "-shortest", c + "/n.ts"}},
      {{"-y", "-f", "mp3", "-i", c + "/b.mp3", "-c:a", "libfaac", "-metadata", "title=libfaac", c + "/o.m4a"},
       {"-y", "-f", "mp3", "-protocol_whitelist", "file", "-i", c + "/b.mp3", "-c:a", "aac", "-metadata",
        "title=libfaac", c + "/o.m4a"}},
      {{"-y", "-i", "concat:" + c + "/a.ts|" + c + "/b.ts", "-bsf:a", "aac_adtstoasc", c + "/o.mp4"},
       {"-y", "-protocol_whitelist", "concat,file", "-i", "concat:" + c + "/a.ts|" + c + "/b.ts", "-bsf:a",
        "aac_adtstoasc", c + "/o.mp4"}},
  };
  for (const Case& k : cases) {
    const TranscoderCommand cmd = TranscoderCommand::build(k.args);
    EXPECT_FALSE(cmd.refused()) << cmd.error();
    EXPECT_EQ(cmd.arguments(), k.expected);
  }
  // Persistent global options are put first in later commands, once a command with them ran.
  TranscoderCommand::commit(TranscoderCommand::build({"-y", "-hide_banner", "-i", c + "/a.wav", c + "/b.mp3"}));
  EXPECT_EQ(TranscoderCommand::build({"-i", c + "/a.wav", c + "/b.mp3"}).arguments(),
            (Args{"-hide_banner", "-y", "-protocol_whitelist", "file", "-i", c + "/a.wav", c + "/b.mp3"}));
  EXPECT_EQ(TranscoderCommand::build({"-y", "-i", c + "/a.wav", c + "/b.mp3"}).arguments().front(), "-hide_banner");
}

TEST_F(TranscoderTest, ExitCodesOfTheProgram) {
  struct Case {
    const char* script;
    int code;
  };
  // Exit codes 0, 1 and 69 pass through unchanged, while 255 becomes 1. In the last two cases the
  // script kills itself, so there is no exit code at all and the answer is 1 too.
  const Case cases[] = {
      {"exit 0", 0}, {"exit 1", 1}, {"exit 69", 69}, {"exit 255", 1}, {"kill -KILL $$", 1}, {"kill -TERM $$", 1},
  };
  fs::create_directories(cache / "videotmp");
  const fs::path script = root / "fake-ffmpeg";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    fs::remove(script);
    // The temporary stream closes the file at the end of this statement. That matters, because
    // Linux refuses to execute a file that is still open for writing.
    std::ofstream(script) << "#!/bin/sh\necho \"args: $*\" >&2\n" << c.script << "\n";
    ::chmod(script.c_str(), 0755);
    FFmpegProcess::setProgram(script.string());
    LogCapture log;
    EXPECT_EQ(run({"-y", "-i", wav, work("o.mp3")}), c.code);
    // The script prints its arguments to stderr, which also ends up in the log. The match begins
    // at "args:", so nothing may stand before -y.
    EXPECT_TRUE(log.has("args: -y -protocol_whitelist file -i " + wav + " " + work("o.mp3")));
  }
  // A program that cannot be started is answered with 1 and a log line, like other failures, and
  // does not end the test process.
  FFmpegProcess::setProgram((root / "no-such-program").string());
  LogCapture log;
  EXPECT_EQ(run({"-y", "-i", wav, work("o.mp3")}), 1);
  EXPECT_TRUE(log.has("ffmpeg_main: cannot start"));
}

}  // namespace
}  // namespace kestrova::native
