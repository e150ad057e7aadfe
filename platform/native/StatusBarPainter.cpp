/*
 * Draws the status bar's dots, battery and fixed time text in a single ink colour chosen from the
 * process-wide StatusBar style.
 */
#include "platform/native/StatusBarPainter.h"

#include <cairo.h>

#include <numbers>

#include "platform/native/StatusBar.h"
#include "platform/native/TextPainter.h"

namespace platform::native {

void StatusBarPainter::paint(cairo_t* cr, double width) {
  if (StatusBar::isHidden()) return;
  const Color ink = StatusBar::style() == StatusBarStyle::LightContent ? Color::white() : Color::black();
  const double h = StatusBar::kHeight;
  cairo_save(cr);
  cairo_set_source_rgba(cr, ink.red, ink.green, ink.blue, ink.alpha);
  for (int i = 0; i < 5; ++i) {
    cairo_arc(cr, 8 + i * 7, h / 2, 2.75, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
  }
  // The battery is placed from the right edge. At width 320, right is 314: the outline runs from
  // 288.5 to 310.5, the level from 290 to 309 and the cap from 311 to 313. The half points let the
  // one-point outline cover whole points.
  const double right = width - 6;
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, right - 25.5, h / 2 - 5.5, 22, 11);
  cairo_stroke(cr);
  cairo_rectangle(cr, right - 3, h / 2 - 2, 2, 4);
  cairo_rectangle(cr, right - 24, h / 2 - 4, 19, 8);
  cairo_fill(cr);
  cairo_restore(cr);
  TextPainter::draw(cr, "9:41", Font::boldSystem(12), ink, {0, 0, width, h}, TextAlignment::Center, false);
}

}  // namespace platform::native
