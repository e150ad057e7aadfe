/*
 * Paints the title in the colour of the button's current state, so a disabled button shows its
 * disabled title colour.
 */
#include "shell/account/KSVAuthcodeButton.h"

#include "platform/native/TextPainter.h"

namespace kestrova::shell {

void KSVAuthcodeButton::drawContent(cairo_t* cr, platform::native::Size /*size*/) const {
  platform::native::TextPainter::draw(cr, currentTitle(), titleFont(), titleColor(state()), {0, 0, 80, 45},
                                      platform::native::TextAlignment::Center, false);
}

}  // namespace kestrova::shell
