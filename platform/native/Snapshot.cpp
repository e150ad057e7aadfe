/*
 * Paints a view into a new bitmap through ViewPainter, and can write the result as a PNG. A Window
 * takes its presented size and paintScreen; other views use their frame size and paintRoot.
 */
#include "platform/native/Snapshot.h"

#include <cairo.h>

#include <cmath>
#include <filesystem>

#include "platform/native/ViewPainter.h"
#include "platform/runtime/PNGCodec.h"

namespace platform::native {

BitmapDataRef Snapshot::render(const View& view, PixelsPerPoint scale, bool opaque) {
  const auto* window = dynamic_cast<const Window*>(&view);
  const Size f = window ? window->presentedSize() : view.frame().size();
  // At least one pixel each way, even for an empty view; 375 x 667 points at 2 give 750 x 1334.
  const int w = std::max(1, static_cast<int>(std::lround(f.width * scale.value)));
  const int h = std::max(1, static_cast<int>(std::lround(f.height * scale.value)));
  auto bmp = BitmapData::create(w, h, true, opaque ? 0xFF000000 : 0x00000000);
  cairo_t* cr = cairo_create(bmp->surface());
  cairo_scale(cr, scale.value, scale.value);
  if (window)
    ViewPainter::paintScreen(cr, *window);
  else
    ViewPainter::paintRoot(cr, view);
  cairo_destroy(cr);
  cairo_surface_flush(bmp->surface());
  bmp->markDirty();
  return bmp;
}

void Snapshot::writePNG(const View& view, PixelsPerPoint scale, const std::string& path) {
  auto parent = std::filesystem::path(path).parent_path();
  // A bare file name has no parent folder to make. A failure here throws filesystem_error, which
  // is a std::runtime_error.
  if (!parent.empty()) std::filesystem::create_directories(parent);
  PNGCodec::writeFile(*render(view, scale), path);
}

}  // namespace platform::native
