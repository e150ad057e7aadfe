#pragma once
// A font of the phone UI: the system font (regular or bold) at a size in
// points. Drawn with the program's own font set (Chinese through Noto CJK).

#include <string>

namespace platform::native {

struct Font {
  double size = 17;  // points
  bool bold = false;
  bool operator==(const Font&) const = default;

  static Font system(double size) { return {size, false}; }
  static Font boldSystem(double size) { return {size, true}; }
};

}  // namespace platform::native
