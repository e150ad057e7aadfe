/*
 * Adds a caption and a mark to the skin and icon that SkinButton builds. initialize() creates the
 * caption only if a text is set by then, and the mark only if needMark is, so these properties
 * have to come first; setText() later just stores the string. updateDisplayList() fits the parts
 * to the button's current size, while setCurrentState() switches their look.
 */
#include "engine/widgets/Button.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/RunLoop.h"
#include "platform/core/MethodBind.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& Button::staticClassInfo() {
  using B = Button;
  static const auto info =
      platform::ClassBuilder<B>("Button", &SkinButton::staticClassInfo())
          .prop("text", &B::text, &B::setText)
          .prop("fontSize", &B::fontSize, &B::setFontSize)
          .prop("defaultFontColor", &B::defaultFontColor, &B::setDefaultFontColor)
          .prop("downFontColor", &B::downFontColor, &B::setDownFontColor)
          .prop("needMark", &B::needMark, &B::setNeedMark)
          .prop("markColor", &B::markColor, &B::setMarkColor)
          .prop("mIconFitSize", &B::iconFitSize, &B::setIconFitSize)
          .method("sizeBaseOnIcon", platform::bindMethod(&B::sizeBaseOnIcon))
          .build();
  return info;
}

Button::Button() = default;
Button::~Button() = default;

std::string Button::textureNameOf(const std::string& state) const {
  if (state == STATE_UP) return defaultName();
  if (state == STATE_HOVER) return hoverName();
  if (state == STATE_DOWN) return downName();
  if (state == STATE_DISABLED) return disabledName();
  return {};  // "special" keeps its name but shows no texture
}

void Button::setCurrentState(const std::string& state) {
  if (state == currentState()) return;
  // Checked before anything is stored, so an invalid name throws and leaves the button in its old
  // state.
  ButtonState::check(state);
  storeState(state);
  showSkinAndIcon(state);
  // Only "up" and "down" have a caption colour. The other states give 0, so a button going from
  // "down" to "disabled" keeps the down colour.
  uint32_t fontColor = state == STATE_UP ? mDefaultFontColor : (state == STATE_DOWN ? mDownFontColor : 0);
  if (fontColor != 0 && mTextField) mTextField->setColor(fontColor);
  if (_needMark && mark_) mark_->setVisible(state == STATE_DOWN);
}

void Button::initialize() {
  buildSkinAndIcon();
  if (!mText.empty()) {
    // A button without a size yet gets a 1 by 1 text field; the layout pass sets the real size.
    double w = width() > 0 ? width() : 1;
    double h = height() > 0 ? height() : 1;
    mTextField = std::make_shared<platform::TextField>(std::floor(w), std::floor(h), mText, "黑体", mFontSize,
                                                       mDefaultFontColor, false);
    mTextField->setHAlign("center");
    mTextField->setVAlign("center");
    addChild(mTextField);
  }
  if (_needMark) {
    mark_ = std::make_shared<platform::Canvas>();
    // Goes in just beneath the topmost child: with skin, icon and caption that is index 2, behind
    // the caption. The max keeps the index at 0 when there are no children.
    addChildAt(mark_, std::max(0, numChildren() - 1));
  }
}

void Button::updateDisplayList() {
  double w = width(), h = height();
  SkinButton::updateDisplayList();
  if (mIcon && _mIconFitSize) {
    mIcon->setWidth(w);
    mIcon->setHeight(h);
  }
  if (mTextField) {
    mTextField->setWidth(w);
    mTextField->setHeight(h);
  }
  if (mIcon && mTextField) mIcon->setX(w * 0.08);
  if (mark_) {
    // A pill made of two circles and a rectangle between their centres. For w 200 and h 50: d 40,
    // r 20, length 160, so the circles sit at x 20 and 140 and the rectangle spans 20 to 140.
    double d = h * 0.8, r = d * 0.5, length = w * 0.8;
    mark_->clear();  // redrawn whole on every pass
    mark_->beginFill(_markColor, 1);
    mark_->drawCircle(r, r, r);
    mark_->drawRectangle(r, 0, length - d, d);
    mark_->drawCircle(length - r, r, r);
    mark_->endFill();
    mark_->setX((w - mark_->width()) * 0.5);
    mark_->setY((h - mark_->height()) * 0.5);
    mark_->setVisible(currentState() == STATE_DOWN);
  }
}

void Button::enabledChanged() { platform::trace(alias() + " " + (enabled() ? "true" : "false")); }

void Button::sizeBaseOnIcon() {
  if (!mIcon) throw std::logic_error("Button.sizeBaseOnIcon: the button has no icon");
  setWidth(mIcon->width());
  setHeight(mIcon->height());
}

}  // namespace tarvine
