#pragma once
// Enters the engine's widgets in the layout element registry under their
// element names ("Image", "LagreImage", "Button", "ImageButton",
// "StatusButton", "progressBar", "TimelineBar", "Label", "TextInput",
// "HSlide", "VSlide", "Dialog"). Call once at start-up, before the first
// layout is built; calling again changes nothing.

namespace tarvine {

class Widgets {
 public:
  static void registerViews();
};

}  // namespace tarvine
