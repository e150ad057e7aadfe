// A played frame of the sample film: the player's own frame (advanceTime's
// work: the film root's four phases, film time, "play.running", the end of
// steps and the entry of the next step with its statements) followed by the
// drawing of the stage, against a baseline doing the same picture work bare
// in the same frame: the stage drawn once more into the same bitmap, with
// nothing advanced. Prints the medians, the ratio played frame / baseline,
// the dearest step entry (statements generated and run) and the peak memory.
//
// Run: build/bench/player_bench [seconds of film, default 20]

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/NetworkManager.h"
#include "engine/assets/StorageManager.h"
#include "engine/foundation/Properties.h"
#include "engine/player/Movie.h"
#include "engine/player/Player.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/BitmapData.h"
#include "platform/runtime/SharedObject.h"
#include "platform/scene/SceneGraph.h"

#include "SampleFilm.h"

using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 20.0;
  auto quiet = platform::setTraceSink([](const std::string&) {});
  tarvine::Properties::setValue("logger.level", platform::Value("Error"));
  platform::RunLoop::main().useManualClock();
  platform::SharedObject::setStorageDirectory(std::string("/tmp/player-bench-") + std::to_string(::getpid()));
  tarvine::StorageManager::instance().setEnabled(false);

  // The engine's timers run on the run loop's frames; the stage's own
  // frames are stopped so that only this program drives the player.
  bench::SampleFilm sample;
  if (!sample.load(bench::SampleFilm::Ticks::RunLoop)) return 1;
  auto graph = sample.graph;
  auto player = sample.player;
  graph->stop();
  auto bitmap = platform::BitmapData::create(854, 480, false, 0xFF000000);

  // Step entries, measured alone (statements generated from the record and run).
  std::vector<double> entries;
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < player->stepTotal(); ++i) {
      auto t0 = Clock::now();
      player->gotoAndStop(i);
      entries.push_back(ms(Clock::now() - t0));
    }

  const double dt = 1.0 / 60;
  std::vector<double> played, base, renders;
  double dearestEntry = 0;
  int frames = 0, stepsEntered = 0;
  player->gotoAndPlay(0);
  while (frames < seconds * 60) {
    if (!player->isPlaying()) {
      player->gotoAndPlay(0);  // the film again, for as long as asked
    }
    platform::RunLoop::main().advance(1000.0 / 60);  // timers of the film
    int step = player->currentStep();
    auto t0 = Clock::now();
    player->renderAll(dt);
    auto t1 = Clock::now();
    graph->stage()->drawToBitmapData(bitmap, false);
    auto t2 = Clock::now();
    graph->stage()->drawToBitmapData(bitmap, false);
    auto t3 = Clock::now();
    played.push_back(ms(t2 - t0));
    renders.push_back(ms(t1 - t0));
    base.push_back(ms(t3 - t2));
    if (player->currentStep() != step) {
      ++stepsEntered;
      dearestEntry = std::max(dearestEntry, ms(t1 - t0));
    }
    ++frames;
  }

  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("player bench: the sample film played for %d frames of 1/60 s (%d step changes), 854x480\n", frames,
              stepsEntered);
  std::printf("player frame  median %.3f ms (phases, film time, steps)\n", median(renders));
  std::printf("played frame  median %.3f ms (player frame + stage drawn)\n", median(played));
  std::printf("baseline      median %.3f ms (the same stage drawn bare)\n", median(base));
  std::printf("played frame / baseline = %.3f\n", median(base) > 0 ? median(played) / median(base) : 0.0);
  std::printf("step entry    median %.3f ms, dearest frame with a step change %.3f ms\n", median(entries),
              dearestEntry);
  std::printf("peak memory %.1f MiB\n", usage.ru_maxrss / 1024.0);

  player->dispose();
  tarvine::NetworkManager::instance().cancel();
  sample.server.stop();
  platform::setTraceSink(quiet);
  return 0;
}
