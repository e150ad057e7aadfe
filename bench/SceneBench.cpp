// Rendering cost of whole frames, the project against baselines drawing the
// same picture in the same process: bare pixman and bare Cairo (each at its
// best: one composite per part, glyphs laid out once). The methods are timed
// in turns, several frames a turn; the best turn counts. The pictures are
// compared first (the program fails when they differ beyond a tolerance).
// Then JPEG encoding of the last frame against bare libturbojpeg.
//
//   scene_bench [--rounds N] [--frames N] [--save DIR]
// --save writes each frame's pictures (project, pixman, Cairo) as PNGs.
// Run under `taskset -c 0,1` for a 2-core machine.

#include <sys/resource.h>
#include <turbojpeg.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchFrames.h"
#include "bench/CairoBaseline.h"
#include "bench/PixmanBaseline.h"
#include "platform/runtime/JPEGCodec.h"
#include "platform/runtime/PNGCodec.h"
#include "platform/scene/ImageCompare.h"
#include "platform/scene/RenderWorkers.h"

using namespace platform;

namespace {

int gRounds = 15;
int gFrames = 10;
std::string gSaveDir;

struct Method {
  std::string name;
  std::function<void()> draw;
  double best = 1e300;     // ms per frame
  double bestCpu = 1e300;  // ms of CPU time (all threads) per frame
};

double cpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Times the methods in turns; each keeps its best turn.
void measure(std::vector<Method>& methods) {
  for (auto& m : methods) m.draw();  // warm caches
  for (int r = 0; r < gRounds; ++r)
    for (auto& m : methods) {
      double c0 = cpuMs();
      auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < gFrames; ++i) m.draw();
      std::chrono::duration<double, std::milli> dt = std::chrono::steady_clock::now() - t0;
      m.best = std::min(m.best, dt.count() / gFrames);
      m.bestCpu = std::min(m.bestCpu, (cpuMs() - c0) / gFrames);
    }
}

bool agree(const char* what, const BitmapData& a, const BitmapData& b) {
  std::string why;
  // Same pixels but for rounding; text may land a pixel apart.
  bool ok = imagesMatch(a, b, 8, 0.002, &why);
  std::printf("  picture %-28s %s: %s\n", what, ok ? "agrees" : "DIFFERS", why.c_str());
  return ok;
}

bool benchFrame(bench::Frame frame, const std::string& key, BitmapDataRef* last) {
  std::printf("\n%s\n", frame.name.c_str());
  auto project = BitmapData::create(frame.width, frame.height, true, 0);
  auto projectOne = BitmapData::create(frame.width, frame.height, true, 0);
  auto pixmanOut = BitmapData::create(frame.width, frame.height, true, 0);
  auto cairoOut = BitmapData::create(frame.width, frame.height, true, 0);
  bench::PixmanBaseline pixman(frame, *pixmanOut);
  bench::CairoBaseline cairo(frame, *cairoOut);
  const int cores = RenderWorkers::threads();
  auto drawProject = [&](int threads, const BitmapDataRef& out) {
    RenderWorkers::setLimit(threads);
    frame.stage->drawToBitmapData(out, false);
    RenderWorkers::setLimit(0);
  };

  drawProject(1, projectOne);
  drawProject(cores, project);
  pixman.draw();
  cairo.draw();
  pixmanOut->markDirty();
  if (!gSaveDir.empty()) {
    PNGCodec::writeFile(*projectOne, gSaveDir + "/" + key + "-project.png");
    PNGCodec::writeFile(*pixmanOut, gSaveDir + "/" + key + "-pixman.png");
    PNGCodec::writeFile(*cairoOut, gSaveDir + "/" + key + "-cairo.png");
  }
  bool ok = agree("project / pixman", *projectOne, *pixmanOut);
  ok = agree("project / Cairo", *projectOne, *cairoOut) && ok;
  std::string why;
  bool same = imagesMatch(*project, *projectOne, 0, 0, &why);
  std::printf("  picture %-28s %s\n", ("project " + std::to_string(cores) + " threads / 1").c_str(),
              same ? "identical" : ("DIFFERS: " + why).c_str());
  ok = ok && same;

  std::vector<Method> methods = {
      {"project, 1 thread", [&] { drawProject(1, projectOne); }},
      {"project, " + std::to_string(cores) + " threads", [&] { drawProject(cores, project); }},
      {"bare pixman", [&] { pixman.draw(); }},
      {"bare Cairo", [&] { cairo.draw(); }},
  };
  measure(methods);
  double best = std::min(methods[2].best, methods[3].best);
  std::printf("  %-24s %10s %10s %12s\n", "drawing", "ms/frame", "/ best", "CPU ms/frame");
  for (const auto& m : methods)
    std::printf("  %-24s %10.3f %10.2f %12.3f\n", m.name.c_str(), m.best, m.best / best, m.bestCpu);
  *last = project;
  return ok;
}

void benchJpeg(const BitmapData& frame) {
  std::printf("\nJPEG encoding of the last frame (%dx%d, quality 80)\n", frame.width(), frame.height());
  int w = frame.width(), h = frame.height();
  tjhandle tj = tjInitCompress();
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  auto compress = [&](const uint8_t* bits, int pitch, int format) {
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, bits, w, pitch, h, format, &jpeg, &size, TJSAMP_420, 80, TJFLAG_ACCURATEDCT);
    tjFree(jpeg);
  };
  std::vector<Method> methods = {
      {"project JPEGCodec", [&] { JPEGCodec::encode(frame, 80); }},
      {"bare turbojpeg, BGRX", [&] { compress(frame.data(), frame.stride(), TJPF_BGRX); }},
      {"copy to RGB, then it",
       [&] {
         const uint8_t* base = frame.data();
         uint8_t* o = rgb.data();
         for (int y = 0; y < h; ++y) {
           const auto* row =
               reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * frame.stride());
           for (int x = 0; x < w; ++x) {
             *o++ = static_cast<uint8_t>(row[x] >> 16);
             *o++ = static_cast<uint8_t>(row[x] >> 8);
             *o++ = static_cast<uint8_t>(row[x]);
           }
         }
         compress(rgb.data(), 0, TJPF_RGB);
       }},
  };
  measure(methods);
  std::printf("  %-24s %10s %10s\n", "encoding", "ms/frame", "/ bare");
  for (const auto& m : methods)
    std::printf("  %-24s %10.3f %10.2f\n", m.name.c_str(), m.best, m.best / methods[1].best);
  tjDestroy(tj);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rounds") == 0) gRounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--frames") == 0) gFrames = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--save") == 0) gSaveDir = argv[i + 1];
  }
  std::printf("scene_bench: %d threads available, %d turns of %d frames per method\n",
              RenderWorkers::threads(), gRounds, gFrames);
  BitmapDataRef last;
  bool ok = benchFrame(bench::quadsFrame(), "quads", &last);
  ok = benchFrame(bench::filmFrame(), "film", &last) && ok;
  benchJpeg(*last);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("\npeak memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
  if (!ok) std::printf("pictures differ: the comparison above is not of the same work\n");
  return ok ? 0 : 1;
}
