/*
 * Turns touches into clamped values and events, and draws track and thumb with cairo.
 * touchesBegan() sets the highlight, and the move, end and cancel handlers act only while it is
 * set. valueAt() and drawContent() share the same inset at both ends, which keeps the thumb under
 * the finger.
 */
#include "shell/web/PlayerSlider.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace kestrova::shell {

using platform::native::Touch;

namespace {
constexpr double kThumbRadius = 7;
}

void PlayerSlider::setValue(double value) {
  value_ = std::clamp(value, minimum_, maximum_);
  noteChange();
}

void PlayerSlider::setMaximumValue(double maximum) {
  // The maximum never falls below the minimum, as std::clamp needs. Setting the value again pulls
  // it into the new range: 90 becomes 60 under a maximum of 60.
  maximum_ = std::max(maximum, minimum_);
  setValue(value_);
}

void PlayerSlider::addAction(SliderEvent event, Action action) { actions_.emplace_back(event, std::move(action)); }

void PlayerSlider::send(SliderEvent event) {
  // Walks a copy, so an action may add another without invalidating the loop.
  auto actions = actions_;
  for (auto& [on, action] : actions) {
    if (on == event) action(*this);
  }
}

double PlayerSlider::valueAt(const Touch& touch) const {
  double x = convertFromWindow(touch.location).x;
  double track = bounds().width - 2 * kThumbRadius;
  if (track <= 0) return minimum_;
  // A width of 114 leaves a track of 100, so a touch at x = 57 gives 0.5.
  double share = std::clamp((x - kThumbRadius) / track, 0.0, 1.0);
  return minimum_ + share * (maximum_ - minimum_);
}

bool PlayerSlider::inside(const Touch& touch) const {
  auto p = convertFromWindow(touch.location);
  return pointInside(p);
}

void PlayerSlider::touchesBegan(const Touch& touch) {
  if (!isEnabled()) return;
  setHighlighted(true);
  // Sent before the value moves, so these actions still see the old position.
  send(SliderEvent::TouchDown);
  setValue(valueAt(touch));
  if (continuous_) send(SliderEvent::ValueChanged);
}

void PlayerSlider::touchesMoved(const Touch& touch) {
  if (!isEnabled() || !isHighlighted()) return;
  setValue(valueAt(touch));
  if (continuous_) send(SliderEvent::ValueChanged);
  send(inside(touch) ? SliderEvent::DragInside : SliderEvent::DragOutside);
}

void PlayerSlider::touchesEnded(const Touch& touch) {
  if (!isEnabled() || !isHighlighted()) return;
  setHighlighted(false);
  setValue(valueAt(touch));
  // Sent whether continuous or not, and before the lift event.
  send(SliderEvent::ValueChanged);
  send(inside(touch) ? SliderEvent::TouchUpInside : SliderEvent::TouchUpOutside);
}

void PlayerSlider::touchesCancelled(const Touch&) {
  if (!isHighlighted()) return;
  setHighlighted(false);
  send(SliderEvent::TouchCancel);
}

void PlayerSlider::drawContent(cairo_t* cr, platform::native::Size size) const {
  double mid = size.height / 2;
  double span = maximum_ - minimum_;
  // An empty range puts the thumb at the left end instead of dividing by zero.
  double share = span > 0 ? (value_ - minimum_) / span : 0;
  double thumbX = kThumbRadius + share * std::max(0.0, size.width - 2 * kThumbRadius);
  cairo_set_line_width(cr, 2);
  cairo_set_source_rgba(cr, maximumTrack_.red, maximumTrack_.green, maximumTrack_.blue, maximumTrack_.alpha);
  cairo_move_to(cr, thumbX, mid);
  cairo_line_to(cr, size.width - kThumbRadius, mid);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, minimumTrack_.red, minimumTrack_.green, minimumTrack_.blue, minimumTrack_.alpha);
  cairo_move_to(cr, kThumbRadius, mid);
  cairo_line_to(cr, thumbX, mid);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, isEnabled() ? 1 : 0.5);
  cairo_arc(cr, thumbX, mid, kThumbRadius, 0, 2 * M_PI);
  cairo_fill(cr);
}

}  // namespace kestrova::shell
