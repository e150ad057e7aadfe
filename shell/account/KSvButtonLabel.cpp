/*
 * Paints the button's current title in the colour of its present state, left-aligned in a box
 * covering the whole button.
 */
#include "shell/account/KSvButtonLabel.h"

#include "platform/native/TextPainter.h"

namespace kestrova::shell {

void KSvButtonLabel::drawContent(cairo_t* cr, platform::native::Size size) const {
  platform::native::TextPainter::draw(cr, currentTitle(), titleFont(), titleColor(state()),
                                      {0, 0, size.width, size.height}, platform::native::TextAlignment::Left, false);
}

}  // namespace kestrova::shell
