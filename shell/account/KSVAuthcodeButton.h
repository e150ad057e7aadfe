#pragma once
// The resend button of registration step 2: its title always fills the
// rectangle (0, 0, 80, 45), centred, whatever the button's size.

#include <cairo.h>

#include "platform/native/Button.h"

namespace kestrova::shell {

class KSVAuthcodeButton : public platform::native::Button {
 public:
  explicit KSVAuthcodeButton(const platform::native::Rect& frame)
      : Button(platform::native::ButtonType::Custom, frame) {}
  void drawContent(cairo_t* cr, platform::native::Size size) const override;
};

}  // namespace kestrova::shell
