/*
 * Holds a line of UTF-8 text that is edited at its end, with an input method's composition kept
 * apart from it until committed. Focus belongs to the window: the field asks the window for it and
 * compares itself with the window's focused view, keeping no flag of its own. Typing and backspace
 * send EditingChanged, while setText only notes the change.
 */
#include "platform/native/TextField.h"

#include "platform/native/Window.h"

namespace platform::native {

namespace {
// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so each character counts once
// whatever its length.
size_t characterCount(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

void TextField::setText(const std::string& text) {
  text_ = text;
  noteChange();
}
void TextField::setPlaceholder(const std::string& placeholder) {
  placeholder_ = placeholder;
  noteChange();
}
void TextField::setFont(const Font& font) {
  font_ = font;
  noteChange();
}
void TextField::setTextColor(const Color& color) {
  textColor_ = color;
  noteChange();
}
void TextField::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  noteChange();
}
void TextField::setSecureTextEntry(bool secure) {
  secure_ = secure;
  noteChange();
}

// Sends EditingDidBegin on each successful call, even when the field already has focus;
// touchesEnded therefore checks first.
bool TextField::becomeFirstResponder() {
  Window* w = window();
  if (!w || !isEnabled()) return false;
  w->setFocusedView(std::static_pointer_cast<View>(shared_from_this()));
  sendActions(ControlEvent::EditingDidBegin);
  return true;
}

void TextField::resignFirstResponder() {
  Window* w = window();
  if (w && isFirstResponder()) {
    w->setFocusedView(nullptr);
    sendActions(ControlEvent::EditingDidEnd);
  }
}

bool TextField::isFirstResponder() const {
  Window* w = window();
  return w && w->focusedView().get() == this;
}

void TextField::insertText(const std::string& text) {
  marked_.clear();  // a commit ends the composition
  if (text.empty()) return;
  text_ += text;
  noteChange();
  sendActions(ControlEvent::EditingChanged);
}

// Steps back over continuation bytes to the last character's first byte. For the bytes 61 C3 A9,
// cut goes from 2 to 1 and the erase leaves 61. A composition in progress is not touched.
void TextField::deleteBackward() {
  if (text_.empty()) return;
  size_t cut = text_.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
  text_.erase(cut);
  noteChange();
  sendActions(ControlEvent::EditingChanged);
}

void TextField::setMarkedText(const std::string& text) {
  if (marked_ == text) return;
  marked_ = text;
  noteChange();
}

void TextField::returnKey() {
  if (shouldReturn_) shouldReturn_(*this);
}

void TextField::touchesEnded(const Touch& touch) {
  const bool inside = pointInside(convertFromWindow(touch.location));
  Control::touchesEnded(touch);
  if (inside && !isFirstResponder()) becomeFirstResponder();
}

std::string TextField::displayText() const {
  if (!secure_) return text_;
  std::string dots;
  for (size_t i = 0; i < characterCount(text_); ++i) dots += "\xE2\x97\x8F";
  return dots;
}

void TextField::drawContent(cairo_t* cr, Size size) const {
  const Rect box{0, 0, size.width, size.height};
  if (text_.empty() && marked_.empty()) {
    TextPainter::draw(cr, placeholder_, font_, Color::rgb(199, 199, 205), box, alignment_, false);
    return;
  }
  const std::string shown = displayText();
  if (marked_.empty()) {
    TextPainter::draw(cr, shown, font_, textColor_, box, alignment_, false);
    return;
  }
  // The offset counts bytes of the shown text, not of text_: with secure entry, three characters
  // are shown as nine bytes of dots, so the underline starts at byte 9.
  TextSpan composing{shown.size(), marked_.size(), textColor_};
  composing.underline = true;
  TextPainter::draw(cr, shown + marked_, font_, textColor_, box, alignment_, false, {composing});
}

}  // namespace platform::native
