/*
 * Divides the panel's height evenly among its rows, both to paint them and to find the row under a
 * lifted finger. A tap just reports the row to the chooser; the mark moves when setSelectedRow()
 * is called.
 */
#include "shell/web/PlayerDropDownList.h"

#include <cairo.h>

#include "platform/native/TextPainter.h"

namespace kestrova::shell {

using namespace platform::native;

PlayerDropDownList::PlayerDropDownList(Rect frame, int index, std::vector<std::string> rows)
    : View(frame), index_(index), rows_(std::move(rows)) {
  setBackgroundColor(Color{0, 0, 0, 0.7});
}

void PlayerDropDownList::setSelectedRow(int row) {
  selected_ = row;
  noteChange();
}

void PlayerDropDownList::update(Rect frame, std::vector<std::string> rows) {
  rows_ = std::move(rows);
  setFrame(frame);
}

// A panel 120 high with 3 rows gives 40; an empty list gives 0, which avoids dividing by zero.
double PlayerDropDownList::rowHeight() const {
  return rows_.empty() ? 0 : frame().height / static_cast<double>(rows_.size());
}

void PlayerDropDownList::touchesEnded(const Touch& touch) {
  const double h = rowHeight();
  if (h <= 0) return;
  // With rows of 40 points, a lift at y 85 is row 2. A lift below the last row is dropped by the
  // range check.
  const int row = static_cast<int>(convertFromWindow(touch.location).y / h);
  if (row >= 0 && row < static_cast<int>(rows_.size()) && chooser_) chooser_(index_, row);
}

void PlayerDropDownList::drawContent(cairo_t* cr, Size size) const {
  const double h = rows_.empty() ? 0 : size.height / static_cast<double>(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) {
    // A selected row outside the list, such as -1, marks nothing.
    const bool marked = marksSelection_ && static_cast<int>(i) == selected_;
    const Color colour = marked ? Color::rgb(255, 94, 96) : Color::white();
    TextPainter::draw(cr, rows_[i], Font::system(13), colour, {0, h * static_cast<double>(i), size.width, h},
                      TextAlignment::Center, false);
  }
}

}  // namespace kestrova::shell
