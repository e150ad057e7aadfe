#pragma once
// Which GTK renderer draws the windows. The views are painted with Cairo
// into pictures; GTK's GL renderer then keeps them, its glyph and icon
// atlases and its offscreen targets as GL textures. Without a GPU (no
// render node under /dev/dri) GL is Mesa's software rasteriser, which holds
// every such texture in the process's own memory (some 80 MB for the phone
// window), so there GTK's Cairo renderer draws the same pixels instead. A
// renderer the user chose (GSK_RENDERER) is kept.
//
// Where GTK draws with Cairo on a machine without a GPU, GL is of no use to
// GTK at all, and it is turned off in GDK too ("gl-disable" joins the
// user's GDK_DEBUG flags): the page engine then draws its pages on the CPU
// instead of compositing them through the software rasteriser, whose
// compiled shaders and GL buffers held some 55 MB in each web page
// process. apply() runs before GTK starts.

#include <string>

namespace platform::native {

class RendererChoice {
 public:
  // The renderer to ask GTK for: "" keeps GTK's own choice.
  static std::string forDevice(const char* userChoice, bool gpuPresent);
  // The GDK_DEBUG flags to set: "" keeps the user's (or none).
  static std::string gdkFlagsForDevice(const char* userFlags, const char* userChoice, bool gpuPresent);
  // Whether the machine has a GPU render node.
  static bool gpuPresent();
  // Sets GSK_RENDERER and GDK_DEBUG for this process as the answers above say.
  static void apply();
};

}  // namespace platform::native
