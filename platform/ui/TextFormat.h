#pragma once
// The look of a control's text: font, size in stage points, colour, weight.

#include <cstdint>
#include <string>

namespace platform::ui {

struct TextFormat {
  std::string font = "Noto Sans CJK SC";
  double size = 24;
  uint32_t color = 0x000000;
  bool bold = false;
};

}  // namespace platform::ui
