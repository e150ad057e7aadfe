/*
 * Draws the current image in a fixed box, and nothing without an image.
 */
#include "shell/account/KSVAgreeButton.h"

namespace kestrova::shell {

void KSVAgreeButton::drawContent(cairo_t* cr, platform::native::Size /*size*/) const {
  if (auto image = currentImage()) image->draw(cr, {0, 18, 12, 12});
}

}  // namespace kestrova::shell
