// Exporting films to MP4 through the exporter (VideoHelper) with the real
// transcoder, against the bare ffmpeg command line doing the same encoding
// work (the same raw pictures, already drawn and on disk, to H.264 with the
// export's video options, and the same film sound, already mixed, to AAC at
// the export's sound settings), in one run:
//
// - the sample film, loaded from the loopback stand-in into a player and
//   exported through Player::startRecordVideo; its frames for the bare
//   encode are the player's own pictures on the same ticks;
// - a drawn film of SECONDS (flat colours, a moving square and stripes at
//   640x360, with a voice clip and background music made by the
//   transcoder), for any length.
//
// Prints for each the export's time and the bare encode's, their ratio, the
// export's time as a share of the film's length, and peak memory: this
// process's (frames are streamed, never held, so it stays flat whatever the
// length) and the largest transcoder run's. EXPORT_BENCH_COMMANDS=1 prints
// each transcoder command's time and start.
//
// Run: build/bench/export_bench [SECONDS]   (default 30 s of drawn film)

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "app/shell/FFmpeg.h"
#include "app/shell/NativeBridge.h"
#include "app/shell/PathUtils.h"
#include "app/shell/PlayerFilm.h"
#include "app/shell/RecordedFilm.h"
#include "app/shell/SoundStream.h"
#include "app/shell/VideoHelper.h"
#include "app/shell/VideoProbe.h"
#include "bridge/native/ExtensionEntry.h"
#include "bridge/stage/ApplicationBridge.h"
#include "bridge/stage/FFmpegExtension.h"
#include "engine/foundation/Properties.h"
#include "engine/player/IVideoHelper.h"
#include "engine/player/Player.h"
#include "engine/foundation/Ticker.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/AppDirs.h"
#include "platform/runtime/SharedObject.h"

#include "SampleFilm.h"

namespace fs = std::filesystem;
using kestrova::app::RecordedFilm;
using kestrova::app::VideoProbe;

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

// The peak resident memory of the transcoder's own runs. A spawned process's
// maximum resident size as getrusage tells it starts from its parent's at
// the fork (the exec keeps it), so it would print this process's peak; here
// each running child's own high-water mark (VmHWM, which starts afresh at
// the exec) is read every few milliseconds while transcoder runs are open.
class ChildPeak {
 public:
  ChildPeak() : thread_([this] { sample(); }) {}
  ~ChildPeak() {
    done_ = true;
    thread_.join();
  }
  void enter() { ++open_; }
  void leave() { --open_; }
  double peakMb() const { return static_cast<double>(peakKb_.load()) / 1024; }

 private:
  static std::string comm(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
  }
  void sample() {
    const std::string self = std::to_string(getpid()), own = comm(self);
    while (!done_) {
      if (open_ > 0) {
        for (const auto& task : fs::directory_iterator("/proc/" + self + "/task", fs::directory_options::skip_permission_denied)) {
          std::ifstream children(task.path() / "children");
          std::string pid;
          while (children >> pid) {
            if (comm(pid) == own) continue;  // forked, not yet the transcoder
            std::ifstream status("/proc/" + pid + "/status");
            std::string line;
            while (std::getline(status, line))
              if (line.rfind("VmHWM:", 0) == 0) {
                const long kb = std::atol(line.c_str() + 6);
                long seen = peakKb_.load();
                while (kb > seen && !peakKb_.compare_exchange_weak(seen, kb)) {
                }
              }
          }
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::atomic<bool> done_{false};
  std::atomic<int> open_{0};
  std::atomic<long> peakKb_{0};
  std::thread thread_;
};

ChildPeak& childPeak() {
  static ChildPeak peak;
  return peak;
}

// The transcoder of the bridge, timed: how much of the export its commands take.
class TimedTranscoder : public kestrova::app::ITranscoder {
 public:
  double t0 = 0;
  int ffmpegMain(const std::vector<std::string>& args) override {
    const auto start = std::chrono::steady_clock::now();
    childPeak().enter();
    const int code = kestrova::ane::FFmpegExtension::instance()->ffmpegMain(args);
    childPeak().leave();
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

// Writes the pictures as the bare encode's raw frames (BGRA rows, as the
// film draws them) into one file in `dir`; their count.
class RawFrames {
 public:
  explicit RawFrames(fs::path dir) : dir_(std::move(dir)) {
    fs::create_directories(dir_);
    out_.open(file(), std::ios::binary);
  }
  void add(const platform::BitmapData& picture) {
    width_ = picture.width();
    height_ = picture.height();
    for (int y = 0; y < height_; ++y)
      out_.write(reinterpret_cast<const char*>(picture.data()) + static_cast<size_t>(y) * picture.stride(),
                 static_cast<std::streamsize>(width_) * 4);
    ++count_;
  }
  void close() { out_.close(); }
  int count() const { return count_; }
  std::string size() const { return std::to_string(width_) + "x" + std::to_string(height_); }
  std::string file() const { return (dir_ / "frames.bgra").string(); }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
  std::ofstream out_;
  int width_ = 0, height_ = 0;
  int count_ = 0;
};

// The film's sound as the export mixed it, read back from its MP4 (from
// the intro's end, the film's length) as 16-bit stereo at 44100 Hz.
std::string filmSound(const std::string& mp4, double from, double length, const fs::path& dir) {
  const std::string out = (dir / "sound.pcm").string();
  kestrova::app::FFmpeg::run({"-y", "-ss", platform::Value::numberToString(from), "-i", mp4, "-t",
                              platform::Value::numberToString(length), "-vn", "-f", "s16le", "-ar", "44100", "-ac",
                              "2", out});
  return out;
}

// Takes the player over like the exporter and ends at the film's end; the
// bench steps the film itself.
class Grabber : public tarvine::IVideoHelper, public std::enable_shared_from_this<Grabber> {
 public:
  bool isRecording() const override { return recording; }
  void startRecord(std::shared_ptr<tarvine::Player> player, ProgressHandler, CompleteHandler) override {
    recording = true;
    film = kestrova::app::PlayerFilm::of(std::move(player));
    film->addPlayStopListener(platform::callable_mp(this, &Grabber::onPlayStop));
  }
  void exportRecord() override { recording = false; }
  void stopRecord() override { recording = false; }
  void clear() override {}
  void onPlayStop(const platform::ValueList&) { recording = false; }
  bool recording = false;
  std::shared_ptr<RecordedFilm> film;
};

struct Measure {
  double time = 0, cpu = 0;
};

// The export started by `start` (given the progress and completion), as
// fast as the run loop's clock is advanced; empty path when it failed.
Measure exportFilm(const std::function<void(tarvine::IVideoHelper::ProgressHandler,
                                            tarvine::IVideoHelper::CompleteHandler)>& start,
                   std::string& path, double& recording) {
  platform::RunLoop& loop = platform::RunLoop::main();
  timed()->total = 0;
  timed()->count = 0;
  bool done = false;
  int lastTenth = -1;
  const auto begin = std::chrono::steady_clock::now();
  timed()->t0 = std::chrono::duration<double>(begin.time_since_epoch()).count();
  const double cpu = cpuSeconds();
  recording = 0;  // until the last captured frame's progress
  start(
      [&](double percent) {
        recording = seconds(begin);
        if (static_cast<int>(percent / 10) != lastTenth) {
          lastTenth = static_cast<int>(percent / 10);
          std::fprintf(stderr, "\r  exporting %3.0f%%", percent);
        }
      },
      [&](const std::string& p) {
        path = p;
        done = true;
      });
  // One recorder tick per turn, as the host's headless export moves its clock.
  while (!done) loop.advance(1000.0 / 24);
  std::fprintf(stderr, "\n");
  return {seconds(begin), cpuSeconds() - cpu};
}

// The bare command line on the raw frames and the mixed sound: the same
// video options and the same AAC encoder settings as the export.
Measure bareEncode(const RawFrames& frames, const std::string& sound) {
  const auto begin = std::chrono::steady_clock::now();
  const double cpu = cpuSeconds();
  std::vector<std::string> command{"-y",      "-hide_banner", "-f",  "rawvideo", "-pix_fmt", "bgra", "-s",
                                   frames.size(), "-r",      "12",  "-i",       frames.file(), "-f", "s16le",
                                   "-ar",     "44100",       "-ac", "2",        "-i",       sound};
  for (const std::string& option : kestrova::app::VideoHelper::instance()->videoOptions()) command.push_back(option);
  for (const std::string& option : kestrova::app::SoundStream::commandOptions()) command.push_back(option);
  for (const char* option : {"-map", "0:v", "-map", "1:a"}) command.push_back(option);
  command.push_back((frames.dir() / "bare.ts").string());
  const int code = kestrova::app::FFmpeg::run(command);
  if (code != 0) return {-1, -1};
  return {seconds(begin), cpuSeconds() - cpu};
}

void report(const char* film, double length, int frames, const Measure& exported, double recording,
            const Measure& bare) {
  std::printf("%s: %.1f s, %d frames at 12 fps\n", film, length, frames);
  std::printf("  export (render, capture, sound, encode, join): %.3f s\n", exported.time);
  std::printf("    recording the film: %.3f s; finishing: %.3f s; %d transcoder commands, their run times summed %.3f s\n",
              recording, exported.time - recording, timed()->count, timed()->total);
  std::printf("  bare encode of the same frames:                %.3f s\n", bare.time);
  std::printf("  ratio export / bare encode: %.2f  (target < 1.5)\n", exported.time / bare.time);
  std::printf("  processor time: export %.3f s, bare encode %.3f s, ratio %.2f\n", exported.cpu, bare.cpu,
              exported.cpu / bare.cpu);
  std::printf("  export time / film length:  %.3f  (target < 0.25)\n", exported.time / length);
}

}  // namespace

int main(int argc, char** argv) {
  const double length = argc > 1 ? std::atof(argv[1]) : 30;
  if (!(length > 0)) {
    std::fprintf(stderr, "usage: export_bench [SECONDS]\n");
    return 2;
  }
  const fs::path root = fs::temp_directory_path() / ("animora-export-bench-" + std::to_string(::getpid()));
  fs::remove_all(root);
  platform::AppDirs::setFolders(ANIMORA_APP_DIR, root / "storage", root / "cache");
  platform::AppDirs::createWritableFolders();
  platform::SharedObject::setStorageDirectory((root / "store").string());
  platform::RunLoop& loop = platform::RunLoop::main();
  loop.useManualClock(0);
  kestrova::native::declareExtension();
  kestrova::ane::ApplicationBridge::install();
  {
    kestrova::app::NativeBridge::Wrappers w;
    w.transcoder = []() -> std::shared_ptr<kestrova::app::ITranscoder> { return timed(); };
    kestrova::app::NativeBridge::install(w);
  }
  platform::setTraceSink([](const std::string& line) {
    if (std::getenv("EXPORT_BENCH_TRACE")) std::fprintf(stderr, "%s\n", line.c_str());
  });  // the transcoder's output is not measured
  tarvine::Properties::setValue("logger.level", platform::Value("Error"));
  bench::SampleFilm sample;
  if (!sample.load()) return 1;
  auto exporter = kestrova::app::VideoHelper::instance();

  // Warm the intro and outro streams, made once and kept by every export.
  {
    auto warm = std::make_shared<DrawnFilm>(0.5);
    bool done = false;
    exporter->startRecordFilm(warm, nullptr, [&](const std::string&) { done = true; });
    while (!done) loop.advance(1000.0 / 60);
  }

  // The sample film through its player, then its pictures on the same ticks.
  std::string path;
  double recording = 0;
  sample.player->stopToCurrentStep();
  const Measure sampleExport = exportFilm(
      [&](auto onProgress, auto onComplete) {
        sample.player->startRecordVideo(exporter, std::move(onProgress), std::move(onComplete));
      },
      path, recording);
  if (path.empty()) {
    std::fprintf(stderr, "the sample film's export failed\n");
    return 1;
  }
  const double intro = VideoProbe::probe(kestrova::app::PathUtils::videoRuninInputTs().string()).duration;
  const double sampleLength = VideoProbe::probe(path).duration - intro -
                              VideoProbe::probe(kestrova::app::PathUtils::videoRunoutInputTs().string()).duration;
  const int sampleCommands = timed()->count;
  const double sampleCommandTime = timed()->total;
  RawFrames sampleFrames(root / "cache" / "baseline-sample");
  const std::string sampleSound = filmSound(path, intro, sampleLength, sampleFrames.dir());
  {
    auto grabber = std::make_shared<Grabber>();
    sample.player->startRecordVideo(grabber, nullptr, nullptr);
    for (int tick = 1; grabber->recording; ++tick) {
      loop.advance(1000.0 / 24);
      grabber->film->renderManual(1.0 / 24);
      if (tick % 2 == 0 || !grabber->recording) sampleFrames.add(*grabber->film->displayShot(640));
    }
  }
  sampleFrames.close();
  const Measure sampleBare = bareEncode(sampleFrames, sampleSound);
  timed()->count = sampleCommands;
  timed()->total = sampleCommandTime;
  report("the sample film", sampleLength, sampleFrames.count(), sampleExport, recording, sampleBare);

  // The drawn film.
  const fs::path media = root / "cache" / "bench";
  fs::create_directories(media);
  auto film = std::make_shared<DrawnFilm>(length);
  film->sounds = {{1, 4, 3.0, readFile(makeTone(media, "voice.mp3", 3, 880))}};
  film->music = readFile(makeTone(media, "music.mp3", 20, 330));
  path.clear();
  const Measure drawnExport = exportFilm(
      [&](auto onProgress, auto onComplete) {
        exporter->startRecordFilm(film, std::move(onProgress), std::move(onComplete));
      },
      path, recording);
  if (path.empty()) {
    std::fprintf(stderr, "the drawn film's export failed\n");
    return 1;
  }
  const int drawnCommands = timed()->count;
  const double drawnCommandTime = timed()->total;
  RawFrames drawnFrames(root / "cache" / "baseline-drawn");
  const std::string drawnSound = filmSound(path, intro, length, drawnFrames.dir());
  DrawnFilm same(length);
  const int count = static_cast<int>(std::ceil(length * 12 - 1e-9));
  for (int n = 0; n < count; ++n) drawnFrames.add(*same.draw((n + 1) / 12.0));
  drawnFrames.close();
  const Measure drawnBare = bareEncode(drawnFrames, drawnSound);
  if (sampleBare.time < 0 || drawnBare.time < 0) {
    std::fprintf(stderr, "bare encode failed\n");
    return 1;
  }
  timed()->count = drawnCommands;
  timed()->total = drawnCommandTime;
  report("a drawn film", length, count, drawnExport, recording, drawnBare);

  struct rusage self {};
  getrusage(RUSAGE_SELF, &self);
  std::printf("peak memory: this process %.1f MB (target < 300), largest transcoder run %.1f MB\n",
              self.ru_maxrss / 1024.0, childPeak().peakMb());
  fs::remove_all(root);
  return 0;
}
