/*
 * Holds children over an optional skin and redraws whenever either changes. Adding or removing a
 * child passes through the two overrides, which protect the skin's place at the bottom and call
 * invalidate(). draw() then collects the content, settles the size, stretches the skin, lets
 * subclasses arrange their own parts and finally runs the layout. Subclasses shape this through
 * contentInsets() and isPart(), which feed both the measuring and the content area.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>

namespace platform::ui {

const ClassInfo& LayoutGroup::staticClassInfo() {
  static const auto info = ClassBuilder<LayoutGroup>("LayoutGroup", &Control::staticClassInfo()).build();
  return info;
}

LayoutGroup::LayoutGroup() = default;
LayoutGroup::~LayoutGroup() = default;

void LayoutGroup::setLayout(std::shared_ptr<AnchorLayout> layout) {
  layout_ = std::move(layout);
  invalidate();
}

void LayoutGroup::setBackgroundSkin(DisplayObjectRef skin) {
  // Setting the same skin again would otherwise remove and re-add it for nothing.
  if (skin == backgroundSkin_) return;
  DisplayObjectRef old = backgroundSkin_;
  backgroundSkin_ = nullptr;
  // The base class versions are called directly, so the swap bypasses the overrides' own handling
  // of the skin.
  if (old && old->parent() == this) Control::removeChildAt(getChildIndex(old.get()));
  backgroundSkin_ = std::move(skin);
  if (backgroundSkin_) Control::addChildAt(backgroundSkin_, 0);
  invalidate();
}

// A request for index 0 becomes 1 when a skin is present; the numChildren() check makes sure that
// index exists.
DisplayObjectRef LayoutGroup::addChildAt(DisplayObjectRef child, int index) {
  // Content stays above the skin.
  if (backgroundSkin_ && child != backgroundSkin_ && index == 0 && numChildren() > 0) index = 1;
  DisplayObjectRef added = Control::addChildAt(std::move(child), index);
  invalidate();
  return added;
}

DisplayObjectRef LayoutGroup::removeChildAt(int index, bool dispose) {
  DisplayObjectRef removed = Control::removeChildAt(index, dispose);
  // A skin removed as an ordinary child must also be forgotten, or draw() would go on resizing it.
  if (removed && removed == backgroundSkin_) backgroundSkin_ = nullptr;
  invalidate();
  return removed;
}

bool LayoutGroup::isPart(const DisplayObject* child) const { return child == backgroundSkin_.get(); }

std::vector<DisplayObject*> LayoutGroup::layoutItems() const {
  std::vector<DisplayObject*> items;
  for (const auto& c : children())
    if (!isPart(c.get())) items.push_back(c.get());
  return items;
}

Rectangle LayoutGroup::contentArea() const {
  double l = 0, t = 0, r = 0, b = 0;
  contentInsets(l, t, r, b);
  // Insets wider than the control leave an area of size 0, not a negative one.
  return Rectangle(l, t, std::max(0.0, width() - l - r), std::max(0.0, height() - t - b));
}

void LayoutGroup::contentInsets(double& left, double& top, double& right, double& bottom) const {
  left = top = right = bottom = 0;
}

void LayoutGroup::draw() {
  std::vector<DisplayObject*> items = layoutItems();
  double l = 0, t = 0, r = 0, b = 0;
  contentInsets(l, t, r, b);
  if (needsWidth() || needsHeight()) {
    Point need = AnchorLayout::measure(items);
    // Only the unset side is measured: items reaching to x = 200 with left and right insets of 10
    // need a width of 220.
    setSizeInternal(needsWidth() ? l + need.x + r : width(), needsHeight() ? t + need.y + b : height());
  } else {
    setSizeInternal(width(), height());
  }
  if (backgroundSkin_) {
    backgroundSkin_->setPosition(0, 0);
    backgroundSkin_->setWidth(width());
    backgroundSkin_->setHeight(height());
  }
  // Runs once the size is final. The items list holds raw pointers taken earlier, so an override
  // must not destroy a content child here.
  layoutParts();
  // Without a layout, the children stay where they were put.
  if (layout_) layout_->layout(items, contentArea());
}

}  // namespace platform::ui
