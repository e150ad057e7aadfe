/*
 * Extends the base text field with a filter on inserted text, views held at its left and right
 * edges, and its own drawing of border and text. Setting a side view or changing the frame places
 * the side views again. drawContent then reads their current widths to find the box left for the
 * text, so no text box is stored.
 */
#include "shell/account/KSVTextField.h"

#include <cairo.h>

#include "platform/native/TextPainter.h"

namespace kestrova::shell {

using platform::native::Color;
using platform::native::Font;
using platform::native::Rect;
using platform::native::Size;

std::shared_ptr<KSVTextField> KSVTextField::initWithCornerRadius(int /*cornerRadius*/,
                                                                 const std::string& placeholder) {
  auto field = std::make_shared<KSVTextField>();
  field->setPlaceholder(placeholder);
  field->setFont(Font::system(15));
  field->setBackgroundColor(Color::white());
  // The system's rounded-rectangle border; the radius asked for does not change it.
  field->setCornerRadius(5);
  return field;
}

// The old view leaves the field before the new one is added, and null simply clears the side. The
// view should already have its size, since placing it changes only its position.
void KSVTextField::setLeftView(const platform::native::ViewRef& view) {
  if (leftView_) leftView_->removeFromSuperview();
  leftView_ = view;
  if (view) addSubview(view);
  placeSideViews();
}

void KSVTextField::setRightView(const platform::native::ViewRef& view) {
  if (rightView_) rightView_->removeFromSuperview();
  rightView_ = view;
  if (view) addSubview(view);
  placeSideViews();
}

void KSVTextField::insertText(const std::string& text) {
  // Without a filter all text is accepted. A refusal drops the whole inserted piece, so a paste is
  // never taken in part.
  if (shouldChange_ && !shouldChange_(text)) return;
  TextField::insertText(text);
}

void KSVTextField::setFrame(const Rect& frame) {
  TextField::setFrame(frame);
  placeSideViews();
}

// Side views keep their size and are centred vertically: one 30 high in a field 45 high gets y =
// 7.5. A right view 80 wide in a field 300 wide starts at x = 220.
void KSVTextField::placeSideViews() {
  const Rect f = frame();
  if (leftView_) {
    Rect l = leftView_->frame();
    leftView_->setFrame({0, (f.height - l.height) / 2, l.width, l.height});
  }
  if (rightView_) {
    Rect r = rightView_->frame();
    rightView_->setFrame({f.width - r.width, (f.height - r.height) / 2, r.width, r.height});
  }
}

void KSVTextField::drawContent(cairo_t* cr, Size size) const {
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
  cairo_set_line_width(cr, 1);
  const double r = cornerRadius();
  // The path runs half a unit inside each edge, so the line of width 1 fills exactly the outermost
  // unit and is not clipped. Cairo joins the four quarter arcs with the straight sides.
  const double w = size.width - 1, h = size.height - 1;
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0.5 + w - r, 0.5 + r, r, -1.5708, 0);
  cairo_arc(cr, 0.5 + w - r, 0.5 + h - r, r, 0, 1.5708);
  cairo_arc(cr, 0.5 + r, 0.5 + h - r, r, 1.5708, 3.14159);
  cairo_arc(cr, 0.5 + r, 0.5 + r, r, 3.14159, 4.71239);
  cairo_close_path(cr);
  cairo_stroke(cr);
  cairo_restore(cr);
  // The text keeps the border's inset from the field's edge, and the same
  // inset from a side view that shows something (the "+86" label with its
  // divider, the resend button); an empty left view is a padding of its own.
  constexpr double kInset = 6;
  // The lambda dereferences its argument, so a side must be checked for null first.
  auto shows = [](const platform::native::ViewRef& v) { return !v->displayText().empty() || !v->subviews().empty(); };
  // No left view gives 6, a filled one 60 wide gives 66, and an empty one 10 wide gives 10. With
  // 66 on the left and a right view of 80, a field 300 wide leaves 300 - 66 - 86 = 148 for text.
  const double left = !leftView_ ? kInset : leftView_->frame().width + (shows(leftView_) ? kInset : 0);
  const double right = rightView_ ? rightView_->frame().width + kInset : 0;
  const Rect box{left, 0, size.width - left - right, size.height};
  if (text().empty())
    platform::native::TextPainter::draw(cr, placeholder(), Font::system(15), Color::rgb(216, 216, 216), box,
                                        textAlignment(), false);
  else
    platform::native::TextPainter::draw(cr, displayText(), font(), textColor(), box, textAlignment(), false);
}

}  // namespace kestrova::shell
