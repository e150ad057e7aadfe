// Scrolling a store list of 1,000 materials: every frame of a drag (the
// finger's move, the panel's frame step and the whole screen drawn) and
// every scroll stop (the band recentred and the new rows painted), against
// the bare drawing of the same visible cells (the panel colour, then each
// visible cell's finished pixels put at its place on the screen) in the
// same process. Prints the list's mean and worst frame against the frame
// budget (a third of 1/60 s) and the ratio of the dragged frames to the bare
// drawing of those same frames; then the
// resident and peak memory after scrolling through lists of 100 and 1,000
// materials, and the cell bitmaps held (the same for both: cells are
// painted into one band and only records are kept per material).
//
//   store_scroll_bench [--drags N]

#include <cairo.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/store/StoreHosts.h"
#include "app/store/StoreRequests.h"
#include "app/store/VBox.h"
#include "engine/layout/Dimen.h"
#include "engine/layout/Group.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/HttpClient.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/classic/Stage.h"
#include "tools/server/LoopbackServer.h"
#include "tools/server/StoreService.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kWidth = 1080, kHeight = 1920, kTop = 40, kPanelY = 600, kPanelHeight = 1000;
int gDrags = 120;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The thread's own processor time in ms: a frame's work without the time the
// thread waited for a core on a busy machine.
double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A catalog of n materials without thumbnails (cells paint the music icon
// at once, so nothing waits for the network while frames are timed).
std::string writeCatalog(int n) {
  fs::path dir = fs::temp_directory_path() / ("store-bench-" + std::to_string(n));
  fs::create_directories(dir);
  std::string list = "[";
  for (int i = 0; i < n; ++i) {
    char id[32];
    std::snprintf(id, sizeof id, "20%019d", i + 1);
    list += std::string(i ? "," : "") + "{\"id\":\"" + id + "\",\"title\":\"素材" + std::to_string(i + 1) +
            "\",\"thumb\":\"\",\"price\":0,\"copyright\":\"©\"}";
  }
  list += "]";
  std::ofstream(dir / "list.material.json") << list;
  for (const char* type : {"prop", "scene", "bgm", "theme"}) std::ofstream(dir / ("list." + std::string(type) + ".json")) << "[]";
  std::ofstream(dir / "theme-contents.json") << "{}";
  std::ofstream(dir / "featured.action.json") << "{\"data\":[]}";
  std::ofstream(dir / "featured.camera.json") << "{\"data\":[]}";
  return dir.string();
}

long statusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  return -1;
}

bool advanceUntil(const std::function<bool()>& pred) {
  auto guard = Clock::now() + std::chrono::seconds(30);
  while (!pred() && Clock::now() < guard) {
    platform::RunLoop::main().advance(10);
    platform::RunLoop::main().runUntil(pred, 2);
  }
  return pred();
}

struct Timings {
  std::vector<double> list, bare;
  std::vector<double> dragged;  // the frames of a moving finger, each drawn bare too
  std::vector<double> listCpu;  // the same frames in processor time
  double worstDrag = 0, worstRest = 0;
  std::vector<double> stops;  // the frames in which the list came to rest
};

class Scene {
 public:
  explicit Scene(const std::string& catalog) {
    native = std::make_shared<platform::classic::Stage>(kWidth, kHeight, 0x484646);
    graph = std::make_shared<platform::SceneGraph>(native, platform::Rectangle(0, kTop, kWidth, kHeight - kTop));
    root = std::make_shared<tarvine::Group>();
    root->setRootView(root);
    root->setBackgroundColor(0x2B2B2B);
    graph->setRoot(root);
    root->setWidth(kWidth);
    root->setHeight(kHeight - kTop);
    store = std::make_unique<tools::StoreService>(server, catalog);
    server.start();
    kestrova::app::StoreHosts::instance().setStoreHost(store->storeHost());
    band = platform::BitmapData::create(static_cast<int>(kWidth), static_cast<int>(kPanelHeight * 4), true);
    list = std::make_shared<kestrova::app::VBox>();
    list->setAlias("xingxiangBox");
    list->setRootView(root);
    list->setY(kPanelY);
    list->setWidth(kWidth);
    list->setHeight(kPanelHeight);
    list->textfieldHeight = 36;
    list->tipFontSize = 40;
    list->paddingLeft = list->paddingRight = 12;
    list->paddingTop = 10;
    list->gapWidth = list->gapHeight = 16;
    list->url = kestrova::app::StoreRequests::list("material", 0, 32);
    list->HNum = 4;
    list->requestNum = 32;
    list->aspectRatio = 16.0 / 13;
    list->setBitmapData(band);
    root->addChild(list);
    platform::RunLoop::main().advance(17);
    list->show();
    list->init();
    advanceUntil([&] { return list->itemBox && !list->pagePending() && list->dataArray.length() > 0; });
    screen = platform::BitmapData::create(static_cast<int>(kWidth), static_cast<int>(kHeight), false);
  }
  ~Scene() {
    root->dispose();
    server.stop();
  }

  // One frame of the list: the finger's sample, the frame step, the screen drawn.
  void listFrame(platform::TouchPhase phase, double y) {
    const double cpu = cpuMs();
    graph->injectTouches({{1, phase, kWidth - 20, y}});
    platform::RunLoop::main().advance(1000.0 / 60);
    graph->render(*screen);
    frameCpu.push_back(cpuMs() - cpu);
  }

  // The bare drawing of the visible cells: their finished pixels (taken from
  // the band beforehand) put on the panel colour, clipped to the panel.
  void bareFrame(const std::vector<std::pair<platform::Point, platform::BitmapDataRef>>& cells) {
    cairo_t* cr = cairo_create(screen->surface());
    cairo_rectangle(cr, 0, kTop + kPanelY, kWidth, kPanelHeight);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0x2B / 255.0, 0x2B / 255.0, 0x2B / 255.0);
    cairo_paint(cr);
    for (const auto& [at, pixels] : cells) {
      cairo_set_source_surface(cr, pixels->surface(), at.x, at.y);
      cairo_paint(cr);
    }
    cairo_destroy(cr);
    screen->markDirty();
  }

  // The visible cells' pixels and their places on the screen now.
  std::vector<std::pair<platform::Point, platform::BitmapDataRef>> visibleCells() const {
    std::vector<std::pair<platform::Point, platform::BitmapDataRef>> out;
    const double top = kTop + kPanelY;
    for (int row = list->topLine; row <= list->buttomLine; ++row)
      for (int c = 0; c < list->HNum; ++c) {
        auto item = list->itemBox->getChildAt(static_cast<unsigned>(row * list->HNum + c));
        if (!item) continue;
        double sy = list->nativePanel->y() + list->itemBox->y + item->y;
        if (sy + item->height < top || sy > top + kPanelHeight) continue;
        auto pixels = platform::BitmapData::create(static_cast<int>(item->width), static_cast<int>(item->height));
        double by = list->itemBox->y + item->y - list->bitmap->y();
        pixels->copyPixels(*band, platform::Rectangle(list->itemBox->x + item->x, by, item->width, item->height),
                           platform::Point(0, 0));
        out.push_back({platform::Point(list->itemBox->x + item->x, sy), pixels});
      }
    return out;
  }

  // Drags up by about two rows, times every frame and the rest that follows,
  // and the bare drawing of what the frames show.
  void drag(Timings& t) {
    const double from = kTop + kPanelY + 800, step = 2 * list->rowPitch() / 6;
    auto begin = Clock::now();
    listFrame(platform::TouchPhase::Began, from);
    t.list.push_back(ms(Clock::now() - begin));
    for (int i = 1; i <= 6; ++i) {
      begin = Clock::now();
      listFrame(platform::TouchPhase::Moved, from - i * step);
      t.list.push_back(ms(Clock::now() - begin));
      t.dragged.push_back(t.list.back());
      auto cells = visibleCells();
      begin = Clock::now();
      bareFrame(cells);
      t.bare.push_back(ms(Clock::now() - begin));
    }
    begin = Clock::now();
    listFrame(platform::TouchPhase::Ended, from - 6 * step);
    t.list.push_back(ms(Clock::now() - begin));
    // The fling and the scroll stop, frame by frame.
    for (size_t i = t.list.size() - 8; i < t.list.size(); ++i) t.worstDrag = std::max(t.worstDrag, t.list[i]);
    for (int f = 0; f < 90; ++f) {
      const double bandY = list->bitmap->y();
      const int shown = list->showingLine;
      begin = Clock::now();
      const double cpu = cpuMs();
      platform::RunLoop::main().advance(1000.0 / 60);
      graph->render(*screen);
      frameCpu.push_back(cpuMs() - cpu);
      t.list.push_back(ms(Clock::now() - begin));
      t.worstRest = std::max(t.worstRest, t.list.back());
      if (bandY != list->bitmap->y() || shown != list->showingLine) t.stops.push_back(t.list.back());
    }
    // A page asked for at the stop arrives (not timed).
    advanceUntil([&] { return !list->pagePending(); });
  }

  std::vector<double> frameCpu;  // every timed frame of the list, processor time
  platform::classic::StageRef native;
  platform::SceneGraphRef graph;
  std::shared_ptr<tarvine::Group> root;
  tools::LoopbackServer server;
  std::unique_ptr<tools::StoreService> store;
  platform::BitmapDataRef band, screen;
  std::shared_ptr<kestrova::app::VBox> list;
};

double mean(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return v.empty() ? 0 : s / v.size();
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--drags") gDrags = std::atoi(argv[i + 1]);
  platform::setTraceSink([](const std::string&) {});  // the queue's timer lines
  platform::RunLoop::main().useManualClock(0);
  platform::RunLoop::main().setFrameRate(60);
  tarvine::Dimen::adaptiveScale = 1;

  std::printf("store list scrolling, %d drags of two rows each\n", gDrags);
  for (int n : {100, 1000}) {
    Timings t;
    {
      const std::string catalog = writeCatalog(n);
      malloc_trim(0);
      const long before = statusKb("VmRSS:");
      Scene scene(catalog);
      malloc_trim(0);
      const long opened = statusKb("VmRSS:");
      int drags = n == 1000 ? gDrags : gDrags / 10;
      for (int i = 0; i < drags && scene.list->buttomLine < scene.list->lineMax; ++i) scene.drag(t);
      // To the end of the list: every material's record is held.
      for (int i = 0; i < 2000 && (!scene.list->loadFinished || scene.list->buttomLine < scene.list->lineMax); ++i)
        scene.drag(t);
      t.listCpu = scene.frameCpu;
      malloc_trim(0);
      std::printf("%5d materials: %zu records held, %u cells, band %dx%d + 4 cell bitmaps; resident %ld kB "
                  "(list opened: +%ld kB, scrolled to the end: +%ld kB more), peak %ld kB\n",
                  n, scene.list->dataArray.length(), scene.list->itemBox->numChildren(), scene.band->width(),
                  scene.band->height(), statusKb("VmRSS:"), opened - before, statusKb("VmRSS:") - opened,
                  statusKb("VmHWM:"));
    }
    if (n == 1000) {
      const double budget = 1000.0 / 60 / 3;
      std::sort(t.list.begin(), t.list.end());
      std::printf("list frame: mean %.3f ms, 99th percentile %.3f ms, worst %.3f ms (a third of the frame budget: %.3f ms)\n",
                  mean(t.list), t.list[t.list.size() * 99 / 100], t.list.back(), budget);
      std::sort(t.listCpu.begin(), t.listCpu.end());
      std::printf("list frame in processor time: mean %.3f ms, 99th percentile %.3f ms, worst %.3f ms (%s)\n",
                  mean(t.listCpu), t.listCpu[t.listCpu.size() * 99 / 100], t.listCpu.back(),
                  t.listCpu.back() < budget ? "every frame within a third of the budget"
                                            : "A FRAME OVER A THIRD OF THE BUDGET");
      std::printf("worst frame of a drag %.3f ms, of a fling and its scroll stop %.3f ms\n", t.worstDrag, t.worstRest);
      std::sort(t.stops.begin(), t.stops.end());
      if (!t.stops.empty())
        std::printf("scroll stops (band recentred, new rows painted): %zu, mean %.3f ms, median %.3f ms, worst %.3f ms\n",
                    t.stops.size(), mean(t.stops), t.stops[t.stops.size() / 2], t.stops.back());
      // Like with like: the frames a finger drags against the bare drawing
      // of those same frames (the fling and stop frames have no bare twin).
      std::printf("dragged frames: mean %.3f ms; bare drawing of the same frames' visible cells: mean %.3f ms\n",
                  mean(t.dragged), mean(t.bare));
      std::printf("ratio dragged frame / bare: %.2f\n", mean(t.dragged) / mean(t.bare));
      std::printf("%s\n", mean(t.list) < budget ? "mean frame within a third of the budget"
                                                 : "MEAN FRAME OVER A THIRD OF THE BUDGET");
    }
  }
  return 0;
}
