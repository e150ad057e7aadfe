// A window frame where one small view changed (the time label of a film's
// control bar counting on), repainted by the window's kept canvas (only the
// changed view's rectangle) against the same canvas repainting the whole
// window for the same change, as every frame did before, in the same
// process, on a 375 x 667 point screen at 2 pixels per point with a stage
// view, a bar with its title and the label. The pictures of both are
// compared with a full painting first; then each is timed in turns, the
// best turn counting, and the ratio printed.
//
//   window_canvas_bench [--rounds N] [--frames N]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/BestOfTurns.h"
#include "platform/native/Label.h"
#include "platform/native/Snapshot.h"
#include "platform/native/StageView.h"
#include "platform/native/Window.h"
#include "platform/native/WindowCanvas.h"
#include "platform/scene/ImageCompare.h"

namespace pn = platform::native;

namespace {

struct Screen {
  std::shared_ptr<pn::Window> window;
  std::shared_ptr<pn::Label> time;
  int tick = 0;
  // The change of one frame: the time label shows the next second.
  void next() {
    ++tick;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d/00:20", tick / 60 % 60, tick % 60);
    time->setText(text);
  }
};

Screen buildScreen(const platform::BitmapData& frame) {
  Screen s;
  s.window = pn::Window::make(pn::Rect{0, 0, 375, 667});
  s.window->setBackgroundColor(pn::Color::white());
  auto stage = std::make_shared<pn::StageView>(pn::Rect{0, 20, 375, 211}, 750, 422);
  stage->present(frame);
  s.window->addSubview(stage);
  auto bar = pn::View::make(pn::Rect{0, 191, 375, 40});
  bar->setBackgroundColor(pn::Color::rgb(72, 110, 128));
  auto title = pn::View::make<pn::Label>(pn::Rect{40, 0, 200, 40});
  title->setText("小狐狸的一天");
  title->setTextColor(pn::Color::white());
  title->setFont(pn::Font::system(13));
  bar->addSubview(title);
  s.time = pn::View::make<pn::Label>(pn::Rect{285, 0, 80, 40});
  s.time->setTextColor(pn::Color::white());
  s.time->setFont(pn::Font::system(11));
  bar->addSubview(s.time);
  s.window->addSubview(bar);
  s.next();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Turns turns = bench::Turns::fromArgs(argc, argv, {15, 40});
  auto frame = platform::BitmapData::create(750, 422, true, 0xFF80C0FF);
  frame->fillRect(platform::Rectangle(0, 300, 750, 122), 0xFF30A040);
  const pn::PixelsPerPoint scale{2};
  Screen damaged = buildScreen(*frame);
  Screen whole = buildScreen(*frame);
  pn::WindowCanvas byDamage(damaged.window, scale);
  pn::WindowCanvas byWhole(whole.window, scale);
  byDamage.repaint();
  byWhole.repaint();

  auto damageFrame = [&] {
    damaged.next();
    byDamage.repaint();
  };
  auto wholeFrame = [&] {
    whole.next();
    byWhole.repaintAll();
    byWhole.repaint();
  };
  for (int i = 0; i < 3; ++i) {
    damageFrame();
    wholeFrame();
  }
  std::string why;
  auto full = pn::Snapshot::render(*damaged.window, scale);
  if (!platform::imagesMatch(*byDamage.picture(), *full, 0, 0, &why) ||
      !platform::imagesMatch(*byWhole.picture(), *full, 0, 0, &why)) {
    std::fprintf(stderr, "pictures differ: %s\n", why.c_str());
    return 1;
  }

  const auto best = turns.best(damageFrame, wholeFrame);
  std::printf("window frame with one label changed (375x667 points at 2 px/pt)\n");
  std::printf("  changed rectangles  %8.3f ms\n", best[0]);
  std::printf("  whole window        %8.3f ms\n", best[1]);
  std::printf("  ratio               %8.3f\n", best[0] / best[1]);
  return 0;
}
