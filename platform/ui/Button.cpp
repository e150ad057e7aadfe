/*
 * Sizes a button from its label, paddings and skin, and turns a touch released over it into a
 * triggered event. The setters here store their value and call invalidate(); draw() later
 * measures, settles the size and fits the skin and label to it. Touches land on the button itself
 * through hitTest(), reach onTouch() by the listener added in the constructor, and end in
 * trigger(), which subclasses can override.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/TextRenderer.h"
#include "platform/scene/TouchEvent.h"

namespace platform::ui {

const ClassInfo& Button::staticClassInfo() {
  static const auto info = ClassBuilder<Button>("Button", &Control::staticClassInfo())
                               .prop("label", &Button::label, &Button::setLabel)
                               .build();
  return info;
}

Button::Button() : labelField_(std::make_shared<TextField>(1, 1)) {
  labelField_->setHAlign("center");
  labelField_->setVAlign("center");
  labelField_->setTouchable(false);
  addChild(labelField_);
  setTouchGroup(true);
  addOwnListener(TouchEvent::TOUCH, &Button::onTouch);
}

Button::~Button() = default;

void Button::setLabel(const std::string& l) {
  label_ = l;
  invalidate();
}

void Button::setLabelTextFormat(const TextFormat& f) {
  labelFormat_ = f;
  invalidate();
}

// The skin's size is recorded now because draw() stretches the skin to the button; reading it
// there would keep the button from shrinking again. Index 0 puts the skin beneath the label, and
// null drops both the skin and its minimum.
void Button::setDefaultSkin(DisplayObjectRef skin) {
  if (defaultSkin_) removeChild(defaultSkin_);
  defaultSkin_ = std::move(skin);
  skinWidth_ = defaultSkin_ ? defaultSkin_->width() : 0;
  skinHeight_ = defaultSkin_ ? defaultSkin_->height() : 0;
  if (defaultSkin_) addChildAt(defaultSkin_, 0);
  invalidate();
}

void Button::setPadding(double v) { setPaddings(v, v, v, v); }

void Button::setPaddings(double top, double right, double bottom, double left) {
  paddingTop_ = top;
  paddingRight_ = right;
  paddingBottom_ = bottom;
  paddingLeft_ = left;
  invalidate();
}

// Returns the button rather than a child, and tests touchArea(), which can reach beyond the
// visible bounds.
DisplayObject* Button::hitTest(const Point& localPoint, bool forTouch) {
  if (forTouch && (!visible() || !touchable())) return nullptr;
  return touchArea().containsPoint(localPoint) ? this : nullptr;
}

void Button::draw() {
  TextStyle style;
  style.font = labelFormat_.font;
  style.size = labelFormat_.size;
  style.color = labelFormat_.color;
  style.bold = labelFormat_.bold;
  Rectangle text = label_.empty() ? Rectangle() : TextRenderer::measure(label_, style, 0);
  // A label 50.2 wide with side paddings of 22 needs 51 + 44 = 95, so a skin recorded at 114 wins.
  double w = std::max(paddingLeft_ + std::ceil(text.width) + paddingRight_, skinWidth_);
  double h = std::max(paddingTop_ + std::ceil(text.height) + paddingBottom_, skinHeight_);
  setSizeInternal(w, h);
  if (defaultSkin_) {
    defaultSkin_->setPosition(0, 0);
    // width() is read back, not w, because an explicit or minimum width may have replaced it.
    defaultSkin_->setWidth(width());
    defaultSkin_->setHeight(height());
  }
  labelField_->setText(label_);
  labelField_->setFontName(style.font);
  labelField_->setFontSize(style.size);
  labelField_->setColor(style.color);
  labelField_->setBold(style.bold);
  labelField_->setVisible(!label_.empty());
  labelField_->setPosition(paddingLeft_, paddingTop_);
  labelField_->setWidth(std::max(1.0, width() - paddingLeft_ - paddingRight_));
  labelField_->setHeight(std::max(1.0, height() - paddingTop_ - paddingBottom_));
}

void Button::onTouch(Event& e) {
  auto& event = static_cast<TouchEvent&>(e);
  TouchRef touch = event.getTouch(this, TouchPhase::Ended);
  if (!touch) return;
  Point local = touch->getLocation(this);
  // A finger lifted outside the touch area triggers nothing, even if it went down on the button.
  if (touchArea().containsPoint(local)) trigger();
}

void Button::trigger() { dispatchEventWith(TRIGGERED); }

}  // namespace platform::ui
