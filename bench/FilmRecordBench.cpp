// Recording the sample film the way the application's recorder does: on
// every tick the film advances by 1/24 s (Player::renderManual) and on every
// second tick a 640-pixel-wide JPEG of the film root is taken
// (Snapshot::displayShotBytes). Measured in the same run, tick by tick:
//   the drive (the film root's four phases) and the picture (draw + encode);
//   a baseline doing the same picture work bare: the scene graph's own
//   drawing of the same stage into a bitmap of the picture's size, then the
//   JPEG encoder, with no film phases;
//   the recording per picture as a ratio of the baseline, the time per
//   recorded frame, the whole film's recording time as a ratio of its
//   length (target < 0.15), and the peak memory.
//
// Run: build/bench/film_record_bench [--film-only]
//   FILM_RECORD_BENCH_PICTURES=folder writes the picture at 5 s for a look.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/NetworkManager.h"
#include "engine/assets/StorageManager.h"
#include "engine/foundation/Properties.h"
#include "engine/foundation/Ticker.h"
#include "engine/player/IVideoHelper.h"
#include "engine/player/Movie.h"
#include "engine/player/Player.h"
#include "engine/player/Snapshot.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/HttpClient.h"
#include "platform/runtime/JPEGCodec.h"
#include "platform/runtime/NativeApplication.h"
#include "platform/runtime/PNGCodec.h"
#include "platform/runtime/SharedObject.h"
#include "platform/scene/SceneGraph.h"
#include "SampleFilm.h"

using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double sum(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return s;
}

// Takes the player over and ends at the film's end, like the application's recorder.
class BenchRecorder : public tarvine::IVideoHelper, public std::enable_shared_from_this<BenchRecorder> {
 public:
  bool isRecording() const override { return recording; }
  void startRecord(std::shared_ptr<tarvine::Player> p, ProgressHandler, CompleteHandler) override {
    recording = true;
    p->addPlayStopListener(platform::callable_mp(this, &BenchRecorder::onPlayStop));
  }
  void exportRecord() override { recording = false; }
  void stopRecord() override { recording = false; }
  void clear() override {}
  void onPlayStop(const platform::ValueList&) { recording = false; }
  bool recording = false;
};

}  // namespace

int main(int argc, char** argv) {
  bool filmOnly = argc > 1 && std::strcmp(argv[1], "--film-only") == 0;
  auto quiet = platform::setTraceSink([](const std::string&) {});
  tarvine::Properties::setValue("logger.level", platform::Value("Error"));
  platform::RunLoop::main().useManualClock();
  platform::SharedObject::setStorageDirectory(std::string("/tmp/film-record-bench-") + std::to_string(::getpid()));
  tarvine::StorageManager::instance().setEnabled(false);

  bench::SampleFilm sample;
  if (!sample.load()) return 1;
  auto graph = sample.graph;
  auto player = sample.player;

  auto recorder = std::make_shared<BenchRecorder>();
  player->startRecordVideo(recorder, nullptr, nullptr);
  auto bare = platform::BitmapData::create(640, 359, false, 0xFF000000);
  graph->stage()->setBackBufferSize(640, 359);

  std::vector<double> drive, picture, base;
  size_t bytes = 0, bareBytes = 0;
  int ticks = 0;
  auto start = Clock::now();
  while (recorder->isRecording() && ticks < 24 * 60) {
    platform::RunLoop::main().advance(1000.0 / 24);  // the recorder's clock: timers of the film
    auto t0 = Clock::now();
    player->renderManual(1.0 / 24);
    auto t1 = Clock::now();
    drive.push_back(ms(t1 - t0));
    if (++ticks % 2) continue;
    auto jpeg = tarvine::Snapshot::displayShotBytes(*player, 640);
    auto t2 = Clock::now();
    picture.push_back(ms(t2 - t1));
    bytes += jpeg ? jpeg->length() : 0;
    if (ticks == 120)
      if (const char* folder = std::getenv("FILM_RECORD_BENCH_PICTURES"))
        platform::PNGCodec::writeFile(*tarvine::Snapshot::stageBitmapData, std::string(folder) + "/film-5s.png");
    if (filmOnly) continue;
    // The same picture, bare: the stage drawn at the picture's size and encoded.
    auto t3 = Clock::now();
    graph->stage()->drawToBitmapData(bare, false);
    auto bareJpeg = platform::JPEGCodec::encode(*bare, 80);
    auto t4 = Clock::now();
    base.push_back(ms(t4 - t3));
    bareBytes += bareJpeg->length();
  }
  double recordMs = sum(drive) + sum(picture);
  double wall = ms(Clock::now() - start) - sum(base);
  double filmSeconds = ticks / 24.0;

  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("film record bench: the sample film, %d ticks of 1/24 s (%.2f s of film), %zu pictures of 640x359\n",
              ticks, filmSeconds, picture.size());
  std::printf("drive    median %.3f ms per tick\n", median(drive));
  std::printf("picture  median %.3f ms (draw + JPEG, %.1f KiB on average)\n", median(picture),
              picture.empty() ? 0.0 : bytes / 1024.0 / picture.size());
  if (!filmOnly) {
    std::printf("baseline median %.3f ms (stage drawn at picture size + JPEG, %.1f KiB on average)\n", median(base),
                base.empty() ? 0.0 : bareBytes / 1024.0 / base.size());
    std::printf("recording per picture (2 ticks + picture) / baseline = %.3f\n",
                (2 * median(drive) + median(picture)) / median(base));
  }
  std::printf("time per recorded frame %.3f ms\n", ticks ? recordMs / ticks : 0.0);
  std::printf("recording time / film length = %.3f (target < 0.15; with the run loop's own work %.3f)\n",
              recordMs / 1000.0 / filmSeconds, wall / 1000.0 / filmSeconds);
  std::printf("peak memory %.1f MiB\n", usage.ru_maxrss / 1024.0);

  player->dispose();
  tarvine::NetworkManager::instance().cancel();
  sample.server.stop();
  platform::setTraceSink(quiet);
  return 0;
}
