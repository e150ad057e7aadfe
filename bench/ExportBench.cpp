// Exporting a film to MP4 through the exporter (VideoHelper) with the real
// transcoder, against the bare ffmpeg command line encoding the same frames
// (the frames-to-H.264 command on JPEG files already on disk), in one run.
// Prints both times, their ratio, the export's time as a share of the film's
// length, and peak memory: this process's (frames are streamed, never held,
// so it stays flat whatever the length) and the largest transcoder run's.
//
// The film is drawn here (until the player records itself through the
// exporter): flat colours, a moving square and stripes at 640x360, with a
// voice clip and background music made by the transcoder.
//
// Run: build/bench/export_bench [SECONDS]   (default 60 s of film)

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "app/shell/FFmpeg.h"
#include "app/shell/NativeBridge.h"
#include "app/shell/PathUtils.h"
#include "app/shell/RecordedFilm.h"
#include "app/shell/VideoHelper.h"
#include "bridge/native/ExtensionEntry.h"
#include "bridge/stage/ApplicationBridge.h"
#include "bridge/stage/FFmpegExtension.h"
#include "engine/foundation/Ticker.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/AppDirs.h"
#include "platform/runtime/JPEGCodec.h"

namespace fs = std::filesystem;
using kestrova::app::RecordedFilm;

namespace {

class DrawnFilm : public RecordedFilm {
 public:
  explicit DrawnFilm(double length) : length_(length) {}
  bool renderManual(double dt) override {
    time_ += dt;
    if (!stopped_ && time_ >= length_ - 1e-9) {
      stopped_ = true;
      const auto listeners = listeners_;
      for (const auto& l : listeners) l({});
    }
    return true;
  }
  platform::BitmapDataRef displayShot(double) override { return draw(time_); }
  platform::BitmapDataRef draw(double t) {
    if (!picture_) picture_ = platform::BitmapData::create(640, 360, false, 0xFF000000);
    const uint32_t shade = static_cast<uint32_t>(t * 20) % 200;
    picture_->fillRect(picture_->rect(), 0xFF203040 + (shade << 8));
    for (int i = 0; i < 8; ++i)
      picture_->fillRect(
          platform::Rectangle(i * 80, 300 - static_cast<int>(std::fmod(t * 30 + i * 17, 200)), 40, 60),
          0xFFC08040 + static_cast<uint32_t>(i * 0x101010));
    const int x = static_cast<int>(std::fmod(t, 1.0) * 560);
    picture_->fillRect(platform::Rectangle(x, 100, 80, 80), 0xFFFFFFFF);
    return picture_;
  }
  double totalTime() const override { return length_; }
  int currentStep() const override { return 0; }
  void gotoAndStop(int) override {}
  void clearSelection() override {}
  void addPlayStopListener(const tarvine::Callback& l) override { listeners_.push_back(l); }
  void removePlayStopListener(const tarvine::Callback& l) override { std::erase(listeners_, l); }
  std::vector<SoundClip> loadSoundList() override { return sounds; }
  std::string getBGMusic() override { return music ? "30music" : ""; }
  Bytes getAudioBytes(const std::string&) override { return music; }

  std::vector<SoundClip> sounds;
  Bytes music;

 private:
  double length_;
  double time_ = 0;
  bool stopped_ = false;
  std::vector<tarvine::Callback> listeners_;
  platform::BitmapDataRef picture_;
};

// The transcoder of the bridge, timed: how much of the export its commands take.
class TimedTranscoder : public kestrova::app::ITranscoder {
 public:
  double t0 = 0;
  int ffmpegMain(const std::vector<std::string>& args) override {
    const auto start = std::chrono::steady_clock::now();
    const int code = kestrova::ane::FFmpegExtension::instance()->ffmpegMain(args);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::lock_guard<std::mutex> lock(mutex);  // runs come from the exporter's workers too
    total += took;
    if (std::getenv("EXPORT_BENCH_COMMANDS")) std::fprintf(stderr, "\n%6.3f s from %6.3f  %s\n", took, std::chrono::duration<double>(start.time_since_epoch()).count() - t0, args.back().c_str());
    ++count;
    return code;
  }
  std::mutex mutex;
  double total = 0;
  int count = 0;
};

std::shared_ptr<TimedTranscoder>& timed() {
  static auto t = std::make_shared<TimedTranscoder>();
  return t;
}

// Processor time (user + system) of this process and its finished children, in seconds.
double cpuSeconds() {
  struct rusage self {
  }, children{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return s(self.ru_utime) + s(self.ru_stime) + s(children.ru_utime) + s(children.ru_stime);
}

double seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

std::shared_ptr<platform::ByteArray> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  auto bytes = platform::ByteArray::create();
  bytes->vector().assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return bytes;
}

std::string makeTone(const fs::path& dir, const std::string& name, double length, int frequency) {
  const std::string out = (dir / name).string();
  kestrova::app::FFmpeg::run({"-y", "-filter_complex", "sine=frequency=" + std::to_string(frequency), "-t",
                              platform::Value::numberToString(length), "-c:a", "libmp3lame", out});
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const double length = argc > 1 ? std::atof(argv[1]) : 60;
  if (!(length > 0)) {
    std::fprintf(stderr, "usage: export_bench [SECONDS]\n");
    return 2;
  }
  const fs::path root = fs::temp_directory_path() / ("animora-export-bench-" + std::to_string(::getpid()));
  fs::remove_all(root);
  platform::AppDirs::setFolders(ANIMORA_APP_DIR, root / "storage", root / "cache");
  platform::AppDirs::createWritableFolders();
  platform::RunLoop& loop = platform::RunLoop::main();
  loop.useManualClock(0);
  tarvine::Ticker::init();
  kestrova::native::declareExtension();
  kestrova::ane::ApplicationBridge::install();
  {
    kestrova::app::NativeBridge::Wrappers w;
    w.transcoder = []() -> std::shared_ptr<kestrova::app::ITranscoder> { return timed(); };
    kestrova::app::NativeBridge::install(w);
  }
  platform::setTraceSink([](const std::string& line) { if (std::getenv("EXPORT_BENCH_TRACE")) std::fprintf(stderr, "%s\n", line.c_str()); });

  const fs::path media = root / "cache" / "bench";
  fs::create_directories(media);
  auto film = std::make_shared<DrawnFilm>(length);
  film->sounds = {{1, 4, 3.0, readFile(makeTone(media, "voice.mp3", 3, 880))}};
  film->music = readFile(makeTone(media, "music.mp3", 20, 330));

  // Warm the intro and outro streams, made once and kept by every export.
  {
    auto warm = std::make_shared<DrawnFilm>(0.5);
    bool done = false;
    kestrova::app::VideoHelper::instance()->startRecordFilm(warm, nullptr,
                                                            [&](const std::string&) { done = true; });
    while (!done) loop.advance(1000.0 / 60);
  }

  // The export, as fast as the clock is advanced.
  timed()->total = 0;
  timed()->count = 0;
  std::string path;
  bool done = false;
  int lastTenth = -1;
  const auto exportStart = std::chrono::steady_clock::now();
  timed()->t0 = std::chrono::duration<double>(exportStart.time_since_epoch()).count();
  const double exportCpuStart = cpuSeconds();
  double recording = 0;  // until the last captured frame's progress
  kestrova::app::VideoHelper::instance()->startRecordFilm(
      film,
      [&](double percent) {
        recording = seconds(exportStart);
        if (static_cast<int>(percent / 10) != lastTenth) {
          lastTenth = static_cast<int>(percent / 10);
          std::fprintf(stderr, "\r  exporting %3.0f%%", percent);
        }
      },
      [&](const std::string& p) {
        if (std::getenv("EXPORT_BENCH_COMMANDS")) std::fprintf(stderr, "\ncomplete at %.3f\n", seconds(exportStart));
        path = p;
        done = true;
      });
  while (!done) loop.advance(1000.0 / 60);
  const double exportTime = seconds(exportStart);
  const double exportCpu = cpuSeconds() - exportCpuStart;
  const double commandTime = timed()->total;
  const int commands = timed()->count;
  std::fprintf(stderr, "\n");
  if (path.empty()) {
    std::fprintf(stderr, "export failed\n");
    return 1;
  }
  struct rusage self {
  }, children{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);

  // The baseline: the same frames as JPEG files, encoded by the bare command line.
  const fs::path frames = root / "cache" / "baseline";
  fs::create_directories(frames);
  DrawnFilm same(length);
  const int count = static_cast<int>(std::ceil(length * 12 - 1e-9));
  for (int n = 0; n < count; ++n) {
    auto jpeg = platform::JPEGCodec::encode(*same.draw((n + 1) / 12.0), 80);
    char name[32];
    std::snprintf(name, sizeof name, "__qorimg_%06d.jpg", n);
    std::ofstream(frames / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg->data()), jpeg->length());
  }
  const auto bareStart = std::chrono::steady_clock::now();
  const double bareCpuStart = cpuSeconds();
  const int code = kestrova::app::FFmpeg::run({"-y",
                                               "-hide_banner",
                                               "-r",
                                               "12",
                                               "-i",
                                               (frames / "__qorimg_%06d.jpg").string(),
                                               "-b:v",
                                               "300k",
                                               "-r",
                                               "12",
                                               "-pix_fmt",
                                               "yuv420p",
                                               "-s",
                                               "640*360",
                                               "-vcodec",
                                               "libx264",
                                               "-profile:v",
                                               "baseline",
                                               "-preset",
                                               "ultrafast",
                                               "-tune",
                                               "animation",
                                               "-fastfirstpass",
                                               "1",
                                               "-aspect",
                                               "16:9",
                                               (frames / "bare.ts").string()});
  const double bareTime = seconds(bareStart);
  const double bareCpu = cpuSeconds() - bareCpuStart;
  if (code != 0) {
    std::fprintf(stderr, "bare encode failed\n");
    return 1;
  }

  std::printf("film: %.1f s, %d frames at 12 fps, 640x360\n", length, count);
  std::printf("export (render, capture, sound, encode, join): %.3f s\n", exportTime);
  std::printf("  recording the film: %.3f s; finishing: %.3f s; %d transcoder commands, their run times summed\n"
              "  %.3f s (the sound track's runs overlap the frame encode)\n",
              recording, exportTime - recording, commands, commandTime);
  std::printf("bare encode of the same frames:                %.3f s\n", bareTime);
  std::printf("ratio export / bare encode: %.2f  (target < 1.5)\n", exportTime / bareTime);
  std::printf("processor time: export %.3f s, bare encode %.3f s, ratio %.2f (steadier than wall time on a busy machine)\n",
              exportCpu, bareCpu, exportCpu / bareCpu);
  std::printf("export time / film length:  %.3f  (target < 0.25)\n", exportTime / length);
  std::printf("peak memory: this process %.1f MB (target < 300), largest transcoder run %.1f MB\n",
              self.ru_maxrss / 1024.0, children.ru_maxrss / 1024.0);
  fs::remove_all(root);
  return 0;
}
