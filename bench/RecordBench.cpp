// Per-frame work on key frames, driven by the key frame's field table:
// interpolating two key frames (resetTween) and laying a partial key frame
// over a full one (merge). Each runs beside a baseline doing the same work
// written out field by field on the same frames; the ratios are printed at
// the end (1.0 is as fast as the hand-written code).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "engine/foundation/MathUtil.h"
#include "engine/model/AnimFrameInfo.h"

using tarvine::AnimFrameInfo;
using tarvine::MathUtil;

namespace {

// Starts from a default frame, so fields the JSON does not set stay as the constructor and
// copyJOSN leave them.
AnimFrameInfo frame(const char* json) {
  AnimFrameInfo f;
  f.copyJOSN(platform::Value::fromJson(json));
  return f;
}

// Parsed on the first call and kept, so later iterations measure the key frame work and not the
// JSON.
const AnimFrameInfo& prevFrame() {
  static const AnimFrameInfo f =
      frame(R"({"A17":10,"A18":20,"A13":90,"A21":"c1","A24":350,"A34":1.5,"A26":1,"A49":0.5})");
  return f;
}
const AnimFrameInfo& nextFrame() {
  static const AnimFrameInfo f =
      frame(R"({"A17":30,"A18":-20,"A13":90,"A21":"c2","A24":10,"A35":2,"A33":4,"A42":3})");
  return f;
}
const AnimFrameInfo& partialFrame() {
  static const AnimFrameInfo f = frame(R"({"A17":5,"A24":15,"A21":"c3","A49":0.25,"A50":"easeIn"})");
  return f;
}

// Interpolates towards n or towards n one full turn further from zero, whichever is closer to p.
// From 350 to 10 the candidates are 370 and 10; 370 is 20 away, so a ratio of 0.25 gives 355. On a
// tie, such as 190 to 10, n itself is kept. fmod brings a result beyond a full turn back into
// range.
double wrapAngle(double p, double n, double ratio) {
  double alt = n >= 0 ? n + 360 : n - 360;
  double target = std::fabs(alt - p) < std::fabs(n - p) ? alt : n;
  return MathUtil::floor(std::fmod(p + (target - p) * ratio, 360.0), 10000);
}

// Ratio 0 gives p and ratio 1 gives n before the rounding step; 10 to 30 at 0.25 gives 15.
double lerp(double p, double n, double ratio) { return MathUtil::floor(p + (n - p) * ratio, 1000); }

// Copies the whole next frame first and then overwrites the interpolated fields, so whatever is
// not listed below, such as a texture or an easing, comes from next unblended.
void baselineTween(AnimFrameInfo& out, const AnimFrameInfo& prevIn, const AnimFrameInfo& next, double ratio) {
  // The copy is needed when out and prevIn are the same object: copyFrom would otherwise overwrite
  // the start values before they are read.
  const AnimFrameInfo prev(prevIn);
  out.copyFrom(next);
  out.duration = 1;
  double pRotate = prev.rotate, pChamferX = prev.chamferX, pChamferY = prev.chamferY;
  double nRotate = next.rotate, nChamferX = next.chamferX, nChamferY = next.chamferY;
  // When one frame turns by rotate and the other by the chamfer angles, the rotation is rewritten
  // as two equal chamfer angles so that like is blended with like. Rotate 90 against chamfers 30
  // and 50 becomes 90 to 30 and 90 to 50, which is 60 and 70 halfway, while rotate stays 0.
  if (pRotate != 0 && nRotate == 0 && (nChamferX != 0 || nChamferY != 0)) {
    pChamferX = pChamferY = pRotate;
    pRotate = 0;
  } else if (nRotate != 0 && pRotate == 0 && (pChamferX != 0 || pChamferY != 0)) {
    nChamferX = nChamferY = nRotate;
    nRotate = 0;
  }
  out.x = lerp(prev.x, next.x, ratio);
  out.y = lerp(prev.y, next.y, ratio);
  out.z = lerp(prev.z, next.z, ratio);
  out.ax = lerp(prev.ax, next.ax, ratio);
  out.ay = lerp(prev.ay, next.ay, ratio);
  out.bx = lerp(prev.bx, next.bx, ratio);
  out.by = lerp(prev.by, next.by, ratio);
  out.cx = lerp(prev.cx, next.cx, ratio);
  out.cy = lerp(prev.cy, next.cy, ratio);
  out.dx = lerp(prev.dx, next.dx, ratio);
  out.dy = lerp(prev.dy, next.dy, ratio);
  out.sx = lerp(prev.sx, next.sx, ratio);
  out.sy = lerp(prev.sy, next.sy, ratio);
  out.sxa = lerp(prev.sxa, next.sxa, ratio);
  out.sya = lerp(prev.sya, next.sya, ratio);
  out.ox = lerp(prev.ox, next.ox, ratio);
  out.oy = lerp(prev.oy, next.oy, ratio);
  out.oz = lerp(prev.oz, next.oz, ratio);
  out.oo = lerp(prev.oo, next.oo, ratio);
  out.alpha = lerp(prev.alpha, next.alpha, ratio);
  // The angles come from the locals, since the step above may have moved rotate into the chamfers;
  // prev and next still hold the unconverted values.
  out.rotate = wrapAngle(pRotate, nRotate, ratio);
  out.chamferX = wrapAngle(pChamferX, nChamferX, ratio);
  out.chamferY = wrapAngle(pChamferY, nChamferY, ratio);
}

// A field of o is taken only when it differs from the value that stands for "not given". The price
// is that such a value cannot be laid over another: a rotate of 0 in o leaves a rotate of 90 in t.
void baselineMerge(AnimFrameInfo& t, const AnimFrameInfo& o) {
  constexpr double kNotSet = AnimFrameInfo::NOT_SET;
  // These fields use a sentinel because 0 is a meaningful value for them, so an x of 0 does
  // overwrite.
  if (o.x != kNotSet) t.x = o.x;
  if (o.y != kNotSet) t.y = o.y;
  if (o.z != kNotSet) t.z = o.z;
  if (o.facing != kNotSet) t.facing = o.facing;
  if (o.centerx != kNotSet) t.centerx = o.centerx;
  if (o.centery != kNotSet) t.centery = o.centery;
  if (o.rotate != 0) t.rotate = o.rotate;
  if (o.ax != 0) t.ax = o.ax;
  if (o.ay != 0) t.ay = o.ay;
  if (o.bx != 0) t.bx = o.bx;
  if (o.by != 0) t.by = o.by;
  if (o.cx != 0) t.cx = o.cx;
  if (o.cy != 0) t.cy = o.cy;
  if (o.dx != 0) t.dx = o.dx;
  if (o.dy != 0) t.dy = o.dy;
  if (o.sxa != 0) t.sxa = o.sxa;
  if (o.sya != 0) t.sya = o.sya;
  if (o.chamferX != 0) t.chamferX = o.chamferX;
  if (o.chamferY != 0) t.chamferY = o.chamferY;
  if (o.ox != 0) t.ox = o.ox;
  if (o.oy != 0) t.oy = o.oy;
  if (o.oz != 0) t.oz = o.oz;
  if (o.oo != 0) t.oo = o.oo;
  // Scale and alpha rest at 1, so here 0 is a real value and does overwrite.
  if (o.sx != 1) t.sx = o.sx;
  if (o.sy != 1) t.sy = o.sy;
  if (o.alpha != 1) t.alpha = o.alpha;
  if (o.cell) t.cell = o.cell;
  if (o.slot) t.slot = o.slot;
  if (o.front) t.front = o.front;
  if (o.sound) t.sound = o.sound;
  if (o.mask) t.mask = o.mask;
  if (o.effects) t.effects = o.effects;
  // A peg that is present but empty counts as not given.
  if (o.peg && !o.peg->empty()) t.peg = o.peg;
  if (o.tweenType != AnimFrameInfo::TWEEN_TYPE_MOTION) t.tweenType = o.tweenType;
  if (o.transition != "linear") t.transition = o.transition;
  // Works one way: o can hide t but cannot show it again.
  if (!o.visible) t.visible = false;
}

void BM_ResetTween(benchmark::State& state) {
  AnimFrameInfo out;
  double ratio = 0;
  for (auto _ : state) {
    out.resetTween(prevFrame(), nextFrame(), ratio);
    // Sweeps the ratio from 0 up to about 1 in steps of 0.01 and starts over, so the time covers
    // the whole tween and not one fixed point.
    ratio = ratio >= 1 ? 0 : ratio + 0.01;
    // Marks the result as used, so the optimiser cannot drop the work.
    benchmark::DoNotOptimize(out.x);
  }
}
BENCHMARK(BM_ResetTween);

// Uses the same frames and the same ratio sweep as BM_ResetTween; a change to one loop must be
// made in both or the ratio loses its meaning.
void BM_ResetTweenBaseline(benchmark::State& state) {
  AnimFrameInfo out;
  double ratio = 0;
  for (auto _ : state) {
    baselineTween(out, prevFrame(), nextFrame(), ratio);
    ratio = ratio >= 1 ? 0 : ratio + 0.01;
    benchmark::DoNotOptimize(out.x);
  }
}
BENCHMARK(BM_ResetTweenBaseline);

void BM_Merge(benchmark::State& state) {
  AnimFrameInfo target = prevFrame();
  for (auto _ : state) {
    target.merge(partialFrame());
    benchmark::DoNotOptimize(target.x);
  }
}
BENCHMARK(BM_Merge);

void BM_MergeBaseline(benchmark::State& state) {
  // The target is not reset between iterations. The tests in baselineMerge look at the partial
  // frame alone, so each pass makes the same assignments.
  AnimFrameInfo target = prevFrame();
  for (auto _ : state) {
    baselineMerge(target, partialFrame());
    benchmark::DoNotOptimize(target.x);
  }
}
BENCHMARK(BM_MergeBaseline);

// Keeps each run's time per iteration so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      // With repetitions only the mean counts.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean") continue;
      // Keyed by the bare function name; a later entry for the same function replaces the earlier
      // one. The time is in the benchmark's own unit, so a pair must share one unit.
      times_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Pairs each name with the same name plus "Baseline", so a renamed benchmark drops out of the
  // output without an error. Times of 150 and 100 print as 1.50.
  void printRatios() const {
    for (const char* name : {"BM_ResetTween", "BM_Merge"}) {
      auto table = times_.find(name);
      auto baseline = times_.find(std::string(name) + "Baseline");
      // A command line filter may have left out either half of the pair, and a zero time cannot be
      // divided by.
      if (table == times_.end() || baseline == times_.end() || baseline->second <= 0) continue;
      std::printf("%s: table-driven / hand-written = %.2f\n", name, table->second / baseline->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
