#pragma once
// Which GTK renderer draws the windows. The views are painted with Cairo
// into pictures; GTK's GL renderer then keeps them, its glyph and icon
// atlases and its offscreen targets as GL textures. Without a GPU (no
// render node under /dev/dri) GL is Mesa's software rasteriser, which holds
// every such texture in the process's own memory (some 80 MB for the phone
// window), so there GTK's Cairo renderer draws the same pixels instead. A
// renderer the user chose (GSK_RENDERER) is kept. apply() runs before GTK
// starts.

#include <string>

namespace platform::native {

class RendererChoice {
 public:
  // The renderer to ask GTK for: "" keeps GTK's own choice.
  static std::string forDevice(const char* userChoice, bool gpuPresent);
  // Whether the machine has a GPU render node.
  static bool gpuPresent();
  // Sets GSK_RENDERER for this process when forDevice answers one.
  static void apply();
};

}  // namespace platform::native
