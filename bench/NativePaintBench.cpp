// One redraw of the native window as the GTK window makes it: a 375 x 667
// point screen with the shell's bar and title, the stage's 750 x 1334 frame
// scaled into its view, and a translucent rounded toast with Chinese text,
// painted through the views' painter; against bare Cairo drawing the same
// picture with the same calls (text through the same text renderer), in the
// same process. The pictures are compared first; then each is timed in
// turns, the best turn counting, and the ratio printed.
//
//   native_paint_bench [--rounds N] [--frames N]

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/BestOfTurns.h"
#include "platform/native/Label.h"
#include "platform/native/StageView.h"
#include "platform/native/ViewPainter.h"
#include "platform/native/Window.h"
#include "platform/scene/ImageCompare.h"
#include "platform/scene/TextRenderer.h"

namespace pn = platform::native;

namespace {

platform::BitmapDataRef stageFrame() {
  auto f = platform::BitmapData::create(750, 1334, true, 0xFF80C0FF);
  f->fillRect(platform::Rectangle(0, 900, 750, 434), 0xFF30A040);
  f->fillRect(platform::Rectangle(275, 567, 200, 200), 0xFFE03030);
  return f;
}

std::shared_ptr<pn::Window> buildScreen(const platform::BitmapData& frame) {
  auto window = pn::Window::make(pn::Rect{0, 0, 375, 667});
  window->setBackgroundColor(pn::Color::white());
  auto stage = std::make_shared<pn::StageView>(pn::Rect{0, 0, 375, 667}, 750, 1334);
  stage->present(frame);
  window->addSubview(stage);
  auto bar = pn::View::make(pn::Rect{0, 20, 375, 44});
  bar->setBackgroundColor(pn::Color::rgb(255, 94, 96));
  auto title = pn::View::make<pn::Label>(pn::Rect{0, 0, 375, 44});
  title->setText("首页");
  title->setTextColor(pn::Color::white());
  title->setFont(pn::Font::boldSystem(15));
  title->setTextAlignment(pn::TextAlignment::Center);
  bar->addSubview(title);
  window->addSubview(bar);
  auto toast = pn::View::make(pn::Rect{79.165, 578, 216.67, 40});
  toast->setBackgroundColor(pn::Color::black());
  toast->setAlpha(0.7);
  toast->setCornerRadius(20);
  toast->setClipsToBounds(true);
  auto text = pn::View::make<pn::Label>(pn::Rect{0, 0, 216.67, 40});
  text->setText("网络异常！请点击重新加载。");
  text->setTextColor(pn::Color::white());
  text->setFont(pn::Font::system(15));
  text->setTextAlignment(pn::TextAlignment::Center);
  toast->addSubview(text);
  window->addSubview(toast);
  return window;
}

void rounded(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The same picture with bare Cairo calls.
void bareCairo(cairo_t* cr, const platform::BitmapData& frame) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, 375, 667);
  cairo_clip(cr);
  cairo_scale(cr, 375.0 / 750, 667.0 / 1334);
  cairo_set_source_surface(cr, frame.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_set_source_rgb(cr, 1, 94 / 255.0, 96 / 255.0);
  cairo_rectangle(cr, 0, 20, 375, 44);
  cairo_fill(cr);
  platform::TextStyle title;
  title.size = 15;
  title.bold = true;
  title.color = 0xFFFFFF;
  title.align = "center";
  cairo_save(cr);
  cairo_rectangle(cr, 0, 20, 375, 44);
  cairo_clip(cr);
  platform::TextRenderer::draw(cr, "首页", title, platform::Rectangle(0, 20, 375, 44), "center", false, 1);
  cairo_restore(cr);
  cairo_push_group(cr);
  rounded(cr, 79.165, 578, 216.67, 40, 20);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  platform::TextStyle body = title;
  body.bold = false;
  platform::TextRenderer::draw(cr, "网络异常！请点击重新加载。", body, platform::Rectangle(79.165, 578, 216.67, 40),
                               "center", false, 1);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, 0.7);
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Turns turns = bench::Turns::fromArgs(argc, argv, {15, 20});
  auto frame = stageFrame();
  auto window = buildScreen(*frame);
  auto views = platform::BitmapData::create(375, 667, true, 0xFF000000);
  auto bare = platform::BitmapData::create(375, 667, true, 0xFF000000);
  auto drawViews = [&] {
    cairo_t* cr = cairo_create(views->surface());
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    pn::ViewPainter::paintRoot(cr, *window);
    cairo_destroy(cr);
  };
  auto drawBare = [&] {
    cairo_t* cr = cairo_create(bare->surface());
    bareCairo(cr, *frame);
    cairo_destroy(cr);
  };
  drawViews();
  drawBare();
  views->markDirty();
  bare->markDirty();
  std::string why;
  if (!platform::imagesMatch(*views, *bare, 8, 0.01, &why)) {
    std::fprintf(stderr, "pictures differ: %s\n", why.c_str());
    return 1;
  }
  const auto best = turns.best(drawViews, drawBare);
  std::printf("native window redraw (375x667 points, stage view, bar, toast)\n");
  std::printf("  views' painter  %8.3f ms\n", best[0]);
  std::printf("  bare Cairo      %8.3f ms\n", best[1]);
  std::printf("  ratio           %8.2f\n", best[0] / best[1]);
  return 0;
}
