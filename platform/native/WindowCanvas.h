#pragma once
// The window's picture kept between frames, in pixels (the window as
// presented, at a scale): repaint() paints again only the window's damage
// (its views' changes since the last repaint), each rectangle widened to
// whole pixels and clipped, the rest of the picture kept; the first
// repaint, and the first after a change of the presented size or after
// repaintAll(), paints everything. A repaint with no damage paints nothing.
// The picture then equals a full painting of the window (Snapshot::render).

#include <memory>
#include <vector>

#include "platform/native/Snapshot.h"
#include "platform/native/Window.h"
#include "platform/runtime/BitmapData.h"

namespace platform::native {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

class WindowCanvas {
 public:
  WindowCanvas(std::shared_ptr<Window> window, PixelsPerPoint scale);

  // Paints what changed; answers the pixel rectangles painted (none when
  // nothing changed).
  std::vector<PixelRect> repaint();
  // The next repaint paints everything.
  void repaintAll() { whole_ = true; }
  const platform::BitmapDataRef& picture() const { return picture_; }

 private:
  std::shared_ptr<Window> window_;
  PixelsPerPoint scale_;
  platform::BitmapDataRef picture_;
  bool whole_ = true;
};

}  // namespace platform::native
