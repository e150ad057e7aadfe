/*
 * Runs the life cycle that the components build on: style once, initialize once, then redraw on
 * request. Setters record a value and call invalidate(), which posts at most one pending
 * validate() to the run loop, and validate() calls the subclass's draw(). Size changes pass
 * through setSizeInternal(), which decides between explicit, measured and minimum values and
 * announces real changes. Three flags (initialized_, scheduled_, validating_) guard the order and
 * stop re-entry.
 */
#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/ui/AnchorLayoutData.h"
#include "platform/ui/Theme.h"

namespace platform::ui {

const ClassInfo& Control::staticClassInfo() {
  static const auto info = ClassBuilder<Control>("Control", &Sprite::staticClassInfo())
                               .prop("minWidth", &Control::minWidth, &Control::setMinWidth)
                               .prop("minHeight", &Control::minHeight, &Control::setMinHeight)
                               .prop("minTouchWidth", &Control::minTouchWidth, &Control::setMinTouchWidth)
                               .prop("minTouchHeight", &Control::minTouchHeight, &Control::setMinTouchHeight)
                               .build();
  return info;
}

Control::Control() {
  // A listener in the control's own table: it cannot outlive the control.
  addOwnListener(scene_event::ADDED_TO_STAGE, &Control::onAddedToStage);
}

Control::~Control() = default;

// The new size is visible at once, while the redraw waits for validation. Passing NaN hands the
// width back to measuring; it reads as 0 until draw() sets it again.
void Control::setWidth(double v) {
  explicitWidth_ = v;
  setSizeInternal(v, actualHeight_);
  invalidate();
}

void Control::setHeight(double v) {
  explicitHeight_ = v;
  setSizeInternal(actualWidth_, v);
  invalidate();
}

void Control::setMinWidth(double v) {
  minWidth_ = v;
  invalidate();
}

void Control::setMinHeight(double v) {
  minHeight_ = v;
  invalidate();
}

void Control::setStyleName(const std::string& name) { styleNames_ = {name}; }

void Control::addStyleName(const std::string& name) {
  if (!hasStyleName(name)) styleNames_.push_back(name);
}

bool Control::hasStyleName(const std::string& name) const {
  return std::find(styleNames_.begin(), styleNames_.end(), name) != styleNames_.end();
}

void Control::setLayoutData(std::shared_ptr<AnchorLayoutData> d) {
  layoutData_ = std::move(d);
  // The parent is invalidated, not this control, because the parent's layout is what reads these
  // values.
  if (auto* p = dynamic_cast<Control*>(parent())) p->invalidate();
}

void Control::onAddedToStage(Event&) {
  // Later additions to the stage do not style or initialize the control again.
  if (initialized_) return;
  // Setters called while styling or in initialize() schedule nothing, as initialized_ is still
  // false; the validate() below covers them all.
  if (Theme* theme = Theme::current()) theme->applyStyles(*this);
  initialize();
  initialized_ = true;
  validate();
}

void Control::invalidate() {
  // Requests made during validation are dropped, so a draw() that changes its own control's
  // properties cannot schedule itself endlessly.
  if (!initialized_ || scheduled_ || validating_) return;
  scheduled_ = true;
  RunLoop::main().post(callable_fn<void()>(this, [this] {
    scheduled_ = false;
    validate();
  }));
}

void Control::validate() {
  if (!initialized_ || validating_ || isDisposed()) return;
  validating_ = true;
  draw();
  validating_ = false;
}

bool Control::setSizeInternal(double w, double h) {
  // An explicit side wins even when it is below the minimum; only a measured side is raised.
  if (!std::isnan(explicitWidth_)) w = explicitWidth_;
  else w = std::max(w, minWidth_);
  if (!std::isnan(explicitHeight_)) h = explicitHeight_;
  else h = std::max(h, minHeight_);
  // std::max() returns its first argument when that is NaN, so an unset side can arrive here as
  // NaN; left so, it would never compare equal to the stored size.
  if (std::isnan(w)) w = 0;
  if (std::isnan(h)) h = 0;
  if (w == actualWidth_ && h == actualHeight_) return false;
  actualWidth_ = w;
  actualHeight_ = h;
  dispatchEventWith(RESIZE);
  return true;
}

Rectangle Control::touchArea() const {
  // With an actual width of 40 and a minimum touch width of 114, the area starts at x = -37 and is
  // 114 wide.
  double w = std::max(actualWidth_, minTouchWidth_);
  double h = std::max(actualHeight_, minTouchHeight_);
  return Rectangle((actualWidth_ - w) / 2, (actualHeight_ - h) / 2, w, h);
}

}  // namespace platform::ui
