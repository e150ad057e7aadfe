#pragma once
// Fixture of the export tests: the application stage of AppStage with the
// engine ticker on the manual clock and a transcoder behind the native
// bridge that records every command line and, by mode, runs it through the
// real transcoder entry (the ffmpeg program), reads its inputs that are
// named pipes to their end and makes a one-byte output file in its place, or
// fails the commands whose output matches a given text.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "AppStage.h"
#include "app/shell/FFmpeg.h"
#include "app/shell/PathUtils.h"
#include "app/shell/VideoProbe.h"
#include "bridge/native/ExtensionEntry.h"
#include "bridge/native/TranscoderCommand.h"
#include "bridge/stage/FFmpegExtension.h"
#include "engine/foundation/Ticker.h"

namespace apptest {

using Args = std::vector<std::string>;

class RecordingTranscoder : public kestrova::app::ITranscoder {
 public:
  enum class Mode { Real, Touch };

  // Called from the exporter's workers too: the book-keeping is one call at
  // a time, the runs themselves overlap.
  int ffmpegMain(const Args& args) override {
    const std::string output = args.empty() ? std::string() : args.back();
    {
      std::lock_guard<std::mutex> lock(mutex);
      commands.push_back(args);
      if (beforeRun) beforeRun(args);
      if (!failOutput.empty() && output.find(failOutput) != std::string::npos && failSkip-- <= 0)
        return failCode;
    }
    if (mode == Mode::Touch) {
      for (size_t i = 0; i + 1 < args.size(); ++i) {
        struct stat st {};
        if (args[i] == "-i" && ::stat(args[i + 1].c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
          std::ifstream in(args[i + 1], std::ios::binary);
          in.ignore(std::numeric_limits<std::streamsize>::max());
        }
      }
      std::ofstream(output, std::ios::binary).put('x');
      return 0;
    }
    return kestrova::ane::FFmpegExtension::instance()->ffmpegMain(args);
  }

  // The commands whose output ends with `tail`.
  std::vector<Args> writing(const std::string& tail) const {
    std::vector<Args> found;
    for (const Args& c : commands)
      if (!c.empty() && c.back().size() >= tail.size() &&
          c.back().compare(c.back().size() - tail.size(), tail.size(), tail) == 0)
        found.push_back(c);
    return found;
  }

  Mode mode = Mode::Real;
  std::string failOutput;  // fails the command writing this (after failSkip such commands)
  int failSkip = 0;
  int failCode = 1;
  std::function<void(const Args&)> beforeRun;
  std::vector<Args> commands;
  std::mutex mutex;
};

class ExportStage : public AppStage {
 protected:
  void SetUp() override {
    AppStage::SetUp();
    tarvine::Ticker::init();
    kestrova::native::declareExtension();
    kestrova::native::TranscoderCommand::resetPersistentOptions();
    transcoder() = std::make_shared<RecordingTranscoder>();
    kestrova::app::NativeBridge::Wrappers w;
    w.interactive = []() -> std::shared_ptr<kestrova::app::IInteractive> { return Bridge::interactive(); };
    w.pauseWebViewTimers = [] { return false; };
    w.resumeWebViewTimers = [] { return false; };
    w.transcoder = []() -> std::shared_ptr<kestrova::app::ITranscoder> { return transcoder(); };
    kestrova::app::NativeBridge::install(w);
  }

  static std::shared_ptr<RecordingTranscoder>& transcoder() {
    static std::shared_ptr<RecordingTranscoder> t;
    return t;
  }
  RecordingTranscoder& tool() { return *transcoder(); }

  // A work file of this test (the transcoder runs only on files in the work folders).
  std::string work(const std::string& name) const {
    const std::filesystem::path dir = platform::AppDirs::cacheDirectory() / "test";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
  }

  // An MP3 made by the transcoder: a tone of that frequency (0: silence).
  std::string makeMp3(const std::string& name, double seconds, double frequency = 440, int channels = 1) {
    const std::string out = work(name);
    const std::string source =
        frequency > 0 ? "sine=frequency=" + platform::Value::numberToString(frequency) + ":sample_rate=44100"
                      : "anullsrc=sample_rate=44100";
    const auto mode = tool().mode;
    tool().mode = RecordingTranscoder::Mode::Real;
    EXPECT_EQ(kestrova::app::FFmpeg::run({"-y", "-filter_complex", source, "-t",
                                          platform::Value::numberToString(seconds), "-ac",
                                          std::to_string(channels), "-c:a", "libmp3lame", out}),
              0);
    tool().mode = mode;
    tool().commands.clear();
    return out;
  }

  // The exported video's streams: H.264 640x360 at 12 fps, AAC 44.1 kHz stereo.
  static void expectExportFormat(const kestrova::app::VideoProbe::Info& info) {
    EXPECT_EQ(info.videoCodec, "h264");
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 360);
    EXPECT_NEAR(info.frameRate, 12, 0.01);
    EXPECT_EQ(info.audioCodec, "aac");
    EXPECT_EQ(info.sampleRate, 44100);
    EXPECT_EQ(info.channels, 2);
  }

  static std::shared_ptr<platform::ByteArray> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    auto bytes = platform::ByteArray::create();
    bytes->vector().assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bytes;
  }
};

}  // namespace apptest
