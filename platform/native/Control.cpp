/*
 * Turns touches into highlight changes and action calls. A touch that begins sets tracking_, and
 * later moves and the end are ignored unless it is set; the end or a cancel clears it. Targets sit
 * in one list in the order added, each entry holding either a plain action or one that takes the
 * sender.
 */
#include "platform/native/Control.h"

#include <algorithm>

namespace platform::native {

void Control::setEnabled(bool enabled) {
  enabled_ = enabled;
  noteChange();
}

void Control::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  noteChange();
}

void Control::setSelected(bool selected) {
  selected_ = selected;
  noteChange();
}

ControlState Control::state() const {
  if (!enabled_) return ControlState::Disabled;
  if (highlighted_) return ControlState::Highlighted;
  if (selected_) return ControlState::Selected;
  return ControlState::Normal;
}

void Control::addTarget(Action action, ControlEvent event) { entries_.push_back({event, std::move(action), {}}); }

void Control::addTarget(SenderAction action, ControlEvent event) {
  entries_.push_back({event, {}, std::move(action)});
}

// Removes every entry equal in event and action. Entries added with a SenderAction have an empty
// action, so they stay.
void Control::removeTarget(const Action& action, ControlEvent event) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const Entry& e) { return e.event == event && e.action && e.action == action; }),
                 entries_.end());
}

size_t Control::targetCount(ControlEvent event) const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.event == event; }));
}

void Control::sendActions(ControlEvent event) {
  auto keep = shared_from_this();  // an action may release this control
  // Walks a copy, since an action may add or remove targets; one removed midway is still called in
  // this round.
  for (const Entry& e : std::vector<Entry>(entries_)) {
    if (e.event != event) continue;
    if (e.action) e.action();
    if (e.senderAction) e.senderAction(*this);
  }
}

ViewRef Control::hitTest(Point p) {
  if (!enabled_) return nullptr;
  return View::hitTest(p);
}

void Control::touchesBegan(const Touch&) {
  tracking_ = true;
  setHighlighted(true);
  sendActions(ControlEvent::TouchDown);
}

void Control::touchesMoved(const Touch& touch) {
  if (!tracking_) return;
  const bool inside = pointInside(convertFromWindow(touch.location));
  if (inside != isHighlighted()) setHighlighted(inside);
}

void Control::touchesEnded(const Touch& touch) {
  if (!tracking_) return;
  // Tracking and highlight are cleared before the actions run, so an action sees the touch as
  // over.
  tracking_ = false;
  setHighlighted(false);
  if (enabled_ && pointInside(convertFromWindow(touch.location))) sendActions(ControlEvent::TouchUpInside);
}

void Control::touchesCancelled(const Touch&) {
  tracking_ = false;
  setHighlighted(false);
}

}  // namespace platform::native
