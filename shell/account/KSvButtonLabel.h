#pragma once
// The link of a KSVTextButton: a custom button whose title fills the whole
// button, drawn from its left edge.

#include <cairo.h>

#include "platform/native/Button.h"

namespace kestrova::shell {

class KSvButtonLabel : public platform::native::Button {
 public:
  KSvButtonLabel() : Button(platform::native::ButtonType::Custom) {}
  void drawContent(cairo_t* cr, platform::native::Size size) const override;
};

}  // namespace kestrova::shell
