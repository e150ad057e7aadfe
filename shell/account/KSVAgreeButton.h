#pragma once
// The agreement check box of registration step 1: its image is drawn in
// the rectangle (0, 18, 12, 12), level with a 12-point text line beside
// it. Its tag holds its state (kChecked or kUnchecked).

#include <cairo.h>

#include "platform/native/Button.h"

namespace kestrova::shell {

class KSVAgreeButton : public platform::native::Button {
 public:
  static constexpr int kChecked = 12302;
  static constexpr int kUnchecked = 12301;

  KSVAgreeButton() : Button(platform::native::ButtonType::Custom) {}
  bool isChecked() const { return tag() == kChecked; }
  void drawContent(cairo_t* cr, platform::native::Size size) const override;
};

}  // namespace kestrova::shell
