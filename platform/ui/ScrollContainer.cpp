/*
 * Stores the paddings and reports them through contentInsets as the room to leave around the
 * content. Each padding setter invalidates, even for an unchanged value.
 */
#include "platform/ui/ScrollContainer.h"

namespace platform::ui {

const ClassInfo& ScrollContainer::staticClassInfo() {
  static const auto info = ClassBuilder<ScrollContainer>("ScrollContainer", &LayoutGroup::staticClassInfo()).build();
  return info;
}

ScrollContainer::ScrollContainer() = default;
ScrollContainer::~ScrollContainer() = default;

void ScrollContainer::setPaddingTop(double v) {
  paddingTop_ = v;
  invalidate();
}
void ScrollContainer::setPaddingRight(double v) {
  paddingRight_ = v;
  invalidate();
}
void ScrollContainer::setPaddingBottom(double v) {
  paddingBottom_ = v;
  invalidate();
}
void ScrollContainer::setPaddingLeft(double v) {
  paddingLeft_ = v;
  invalidate();
}
void ScrollContainer::setPadding(double v) {
  paddingTop_ = paddingRight_ = paddingBottom_ = paddingLeft_ = v;
  invalidate();
}

// Overwrites the four outputs instead of adding to them, so an override calls this first and then
// adds its own room, as Panel does.
void ScrollContainer::contentInsets(double& left, double& top, double& right, double& bottom) const {
  left = paddingLeft_;
  top = paddingTop_;
  right = paddingRight_;
  bottom = paddingBottom_;
}

}  // namespace platform::ui
