// Cost of the sprite layer per frame: a key-framed tree of 200 sprites in
// three levels (8 groups, 32 sub-groups, 160 atlas images) stepped, composed
// and drawn into a 640x360 bitmap, against the bare platform draw of the
// same display objects in the same process (timed inside the same frames,
// and as a run of its own). Prints both times per frame, the share the
// sprite layer adds to the draw, and the peak memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "engine/model/ConfigInfo.h"
#include "engine/model/TextureAtlas.h"
#include "engine/rig/MxGlobal.h"
#include "engine/rig/MxGroup.h"
#include "engine/rig/MxImage.h"
#include "platform/runtime/BitmapData.h"
#include "platform/scene/Stage.h"

using platform::Value;
using tarvine::MxBasic;
using tarvine::MxGroup;
using tarvine::MxImage;

namespace {

// Time step handed to every phase of a frame, independent of how long the frame really took.
constexpr double kDt = 1.0 / 60;

// A track of four key frames of 60 full frames each.
Value track(int seed) {
  const char* easings[] = {"linear", "easeInOut", "easeOutBack", "easeInBounce"};
  Value frames = Value::array();
  // The seed shifts every value so that sprites differ. Seed 3 at k = 2 gives rotate (21 + 50) %
  // 90 = 71, sx 1.2, sy 0.95, alpha 0.8, ox 0.01 and easing 5 % 4 = 1, "easeInOut".
  for (int k = 0; k < 4; ++k)
    frames.push(Value::map({{"rotate", (seed * 7 + k * 25) % 90},
                            {"sx", 1 + 0.1 * ((seed + k) % 3)},
                            {"sy", 1 - 0.05 * ((seed + k) % 2)},
                            {"alpha", 0.6 + 0.1 * k},
                            {"ox", 0.01 * ((k + 1) % 2)},
                            {"duration", 60},
                            {"transition", easings[(seed + k) % 4]}}));
  return frames;
}

// Owns the scene and the bitmap it is drawn into. compose() steps the sprites and updates their
// display objects; render() draws those objects as they stand, so a frame is compose() followed by
// render(). The root is not in sprites and gets no track of its own; the list holds its 8 + 32 +
// 160 descendants.
struct Tree {
  std::shared_ptr<platform::Stage> stage;
  std::shared_ptr<MxGroup> root;
  std::vector<std::shared_ptr<tarvine::MxSprite>> sprites;
  platform::BitmapDataRef frame = platform::BitmapData::create(640, 360, true, 0);

  Tree() {
    // The engine's global state is set up before the first sprite is created.
    tarvine::ConfigInfo::instance();
    tarvine::MxGlobal::initialization();
    auto pixels = platform::BitmapData::create(128, 64, true, 0);
    // Paints 16 tiles of 16x32, eight to a row. Tile 10 lies at x 32, y 32 with red 400 % 256 =
    // 144 and green 900 % 256 = 132.
    for (int k = 0; k < 16; ++k)
      pixels->fillRect(platform::Rectangle((k % 8) * 16, (k / 8) * 32, 16, 32),
                       0xFF000000u | ((k * 40) % 256) << 16 | ((k * 90) % 256) << 8 | 0x60);
    auto atlas = std::make_shared<tarvine::TextureAtlas>(platform::Texture::fromBitmapData(*pixels));
    // Must use the same grid as the fills above, so that each region covers exactly one tile.
    for (int k = 0; k < 16; ++k)
      atlas->addRegion("r" + std::to_string(k), platform::Rectangle((k % 8) * 16, (k / 8) * 32, 16, 32));

    stage = std::make_shared<platform::Stage>(640, 360, 0x203040);
    // Stops the stage's own frames, so that stepping and drawing happen only where the benchmarks
    // call for them.
    stage->stop();
    root = MxBasic::create<MxGroup>();
    stage->addChild(root->display());
    for (int i = 0; i < 8; ++i) {
      auto group = MxBasic::create<MxGroup>();
      group->setX(20 + 76 * i);
      group->setY(20);
      root->addChild(group);
      sprites.push_back(group);
      for (int j = 0; j < 4; ++j) {
        auto sub = MxBasic::create<MxGroup>();
        sub->setY(80 * j);
        sub->setWidth(60);
        sub->setHeight(40);
        sub->setOriginalWidth(60);
        sub->setOriginalHeight(40);
        group->addChild(sub);
        sprites.push_back(sub);
        for (int k = 0; k < 5; ++k) {
          auto image = MxBasic::create<MxImage>();
          image->setTextureAtlas(atlas);
          // The largest sum is 7 + 3 + 4 = 14, so the name always exists in the atlas; siblings
          // show different regions.
          image->setTextureName(tarvine::Text("r" + std::to_string((i + j + k) % 16)));
          image->setX(12 * k);
          // Gives depths 0, 1, 2, 0, 1, which are out of order on purpose of the sort below; that
          // runs once all five children are in.
          image->setZ(k % 3);
          sub->addChild(image);
          sprites.push_back(image);
        }
        sub->zSort();
      }
    }
    restart();
    for (int i = 0; i < 70; ++i) compose();  // warm
  }
  // The index serves as the seed, so sprites with neighbouring indexes run different tracks.
  void restart() {
    for (size_t n = 0; n < sprites.size(); ++n) sprites[n]->animate(track(static_cast<int>(n)), 0);
  }
  void compose() {
    // Keeps the tree moving however many iterations are asked for. A restart builds and starts 200
    // tracks inside the timed part, so its cost is spread over the compose times.
    if (!root->isPlaying()) restart();
    // The phases run in this order over the whole tree, all with the same time step.
    root->preUpdate(kDt);
    root->update(kDt);
    root->postUpdate(kDt);
    root->draw(kDt);
  }
  void render() { stage->drawToBitmapData(frame, false); }
};

// Built on the first call and shared by both benchmarks, which fetch it before their loops so that
// construction is not timed. The animation carries on from one run to the next, and BM_BareDraw
// draws whatever pose was left last.
Tree& tree() {
  static Tree t;
  return t;
}

// Times of the last run of BM_RigComposeAndDraw, per frame: the sprite layer
// (stepping and composing) and the platform draw, measured in the same frames.
double lastComposeSeconds = 0;
// Stays 0 until the composing benchmark has run; main() uses that to tell whether there is
// anything to print.
double lastDrawSeconds = 0;

void BM_RigComposeAndDraw(benchmark::State& state) {
  Tree& t = tree();
  double composeSeconds = 0, drawSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    t.compose();
    // One reading ends the composing and starts the drawing, so the two parts add up to the frame
    // without a gap.
    auto composed = std::chrono::steady_clock::now();
    t.render();
    benchmark::DoNotOptimize(t.frame->data());
    auto drawn = std::chrono::steady_clock::now();
    composeSeconds += std::chrono::duration<double>(composed - start).count();
    drawSeconds += std::chrono::duration<double>(drawn - composed).count();
  }
  double n = static_cast<double>(state.iterations());
  // The library may call this function several times with different iteration counts; the averages
  // of the last call remain.
  lastComposeSeconds = composeSeconds / n;
  lastDrawSeconds = drawSeconds / n;
  state.counters["compose_us"] = benchmark::Counter(lastComposeSeconds * 1e6);
  state.counters["draw_us"] = benchmark::Counter(lastDrawSeconds * 1e6);
  // Composing 0.5 ms against drawing 2 ms gives 25.
  state.counters["layer_pct"] = benchmark::Counter(lastComposeSeconds / lastDrawSeconds * 100);
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_RigComposeAndDraw)->Unit(benchmark::kMillisecond);

void BM_BareDraw(benchmark::State& state) {
  Tree& t = tree();
  for (auto _ : state) {
    t.render();
    benchmark::DoNotOptimize(t.frame->data());
  }
  // Counts only the 160 images, whereas the composing benchmark counts all 200 sprites, so the two
  // item rates are not directly comparable.
  state.SetItemsProcessed(state.iterations() * 160);
}
BENCHMARK(BM_BareDraw)->Unit(benchmark::kMillisecond);

// Keeps each run's time per iteration so that the ratio can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) seconds[r.benchmark_name()] = r.GetAdjustedRealTime() / 1e3;
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Skipped when a filter left the benchmark out, which also avoids dividing by zero. The ratio is
  // 1 plus the layer's share: 0.5 ms and 2 ms give 1.250 and 25 %.
  if (lastDrawSeconds > 0)
    std::printf(
        "per frame: sprite layer %.3f ms + draw %.3f ms = %.3f ms; ratio to the bare draw %.3f "
        "(the sprite layer adds %.1f %%)\n",
        lastComposeSeconds * 1e3, lastDrawSeconds * 1e3, (lastComposeSeconds + lastDrawSeconds) * 1e3,
        (lastComposeSeconds + lastDrawSeconds) / lastDrawSeconds, lastComposeSeconds / lastDrawSeconds * 100);
  auto rig = reporter.seconds.find("BM_RigComposeAndDraw");
  auto bare = reporter.seconds.find("BM_BareDraw");
  if (rig != reporter.seconds.end() && bare != reporter.seconds.end() && bare->second > 0)
    std::printf("separate runs: frame with sprite layer %.3f ms, bare platform draw %.3f ms, ratio %.3f\n",
                rig->second * 1e3, bare->second * 1e3, rig->second / bare->second);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports ru_maxrss in KiB, hence the division by 1024.
  std::printf("peak memory: %.1f MiB\n", usage.ru_maxrss / 1024.0);
  return 0;
}
