#include "engine/widgets/Button.h"

#include <algorithm>
#include <cmath>

#include "engine/widgets/BoxHit.h"
#include "platform/core/RunLoop.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& Button::staticClassInfo() {
  using B = Button;
  static const auto info =
      platform::ClassBuilder<B>("Button", &ViewControl::staticClassInfo())
          .custom(
              "enabled", [](const B& b) { return Value(b.enabled()); },
              [](B& b, const Value& v) { b.setEnabled(platform::ValueConvert<bool>::from(v)); })
          .custom("onTap", nullptr, [](B& b, const Value& v) { b.setOnTap(v); })
          .custom("stateNames",
                  [](const B& b) {
                    Value list = Value::array();
                    for (const auto& n : b.stateNames()) list.push(Value(n));
                    return list;
                  })
          .prop("currentState", &B::currentState, &B::setCurrentState)
          .custom(
              "textureAtlas",
              [](const B& b) { return b.textureAtlas() ? Value(b.textureAtlas()) : Value(nullptr); },
              [](B& b, const Value& v) { b.setTextureAtlas(v.as<platform::TextureAtlas>()); })
          .prop("defaultName", &B::defaultName, &B::setDefaultName)
          .prop("downName", &B::downName, &B::setDownName)
          .prop("hoverName", &B::hoverName, &B::setHoverName)
          .prop("disabledName", &B::disabledName, &B::setDisabledName)
          .prop("specialName", &B::specialName, &B::setSpecialName)
          .prop("defaultSkinColor", &B::defaultSkinColor, &B::setDefaultSkinColor)
          .prop("downSkinColor", &B::downSkinColor, &B::setDownSkinColor)
          .prop("hoverSkinColor", &B::hoverSkinColor, &B::setHoverSkinColor)
          .prop("disabledSkinColor", &B::disabledSkinColor, &B::setDisabledSkinColor)
          .prop("text", &B::text, &B::setText)
          .prop("fontSize", &B::fontSize, &B::setFontSize)
          .prop("defaultFontColor", &B::defaultFontColor, &B::setDefaultFontColor)
          .prop("downFontColor", &B::downFontColor, &B::setDownFontColor)
          .prop("alphaWhenDisabled", &B::alphaWhenDisabled, &B::setAlphaWhenDisabled)
          .prop("needMark", &B::needMark, &B::setNeedMark)
          .prop("markColor", &B::markColor, &B::setMarkColor)
          .prop("mIconFitSize", &B::iconFitSize, &B::setIconFitSize)
          .method("sizeBaseOnIcon",
                  [](B& b, const platform::ValueList&) {
                    b.sizeBaseOnIcon();
                    return Value();
                  })
          .build();
  return info;
}

Button::Button() = default;
Button::~Button() = default;

platform::Rectangle Button::getBounds(const platform::DisplayObject* targetSpace) const {
  return BoxHit::bounds(*this, width(), height(), targetSpace);
}

platform::DisplayObject* Button::hitTest(const platform::Point& localPoint, bool forTouch) {
  return BoxHit::hitTest(*this, localPoint, forTouch);
}

void Button::setCurrentState(const std::string& state) {
  if (state == _currentState) return;
  ButtonState::check(state);
  _currentState = state;
  uint32_t skinColor = NO_COLOR;
  std::string name;
  uint32_t fontColor = 0;
  if (state == STATE_UP) {
    skinColor = mDefaultSkinColor;
    name = mDefaultName;
    fontColor = mDefaultFontColor;
  } else if (state == STATE_HOVER) {
    skinColor = mHoverSkinColor;
    name = mHoverName;
  } else if (state == STATE_DOWN) {
    skinColor = mDownSkinColor;
    name = mDownName;
    fontColor = mDownFontColor;
  } else if (state == STATE_DISABLED) {
    skinColor = mDisabledSkinColor;
    name = mDisabledName;
  }
  if (skinColor != NO_COLOR && mSkin) mSkin->setColor(skinColor);
  if (!name.empty() && mIcon) {
    mIcon->setTextureAtlas(mTextureAtlas);
    mIcon->setTextureName(name);
  }
  if (fontColor != 0 && mTextField) mTextField->setColor(fontColor);
  if (_needMark && mark_) mark_->setVisible(state == STATE_DOWN);
}

void Button::initialize() {
  uint32_t skinColor = NO_COLOR;
  std::string name;
  if (_currentState == STATE_UP) {
    skinColor = mDefaultSkinColor;
    name = mDefaultName;
  } else if (_currentState == STATE_HOVER) {
    skinColor = mHoverSkinColor;
    name = mHoverName;
  } else if (_currentState == STATE_DOWN) {
    skinColor = mDownSkinColor;
    name = mDownName;
  } else if (_currentState == STATE_DISABLED) {
    skinColor = mDisabledSkinColor;
    name = mDisabledName;
  }
  if (mDisabledSkinColor != NO_COLOR) setAlpha(1);
  double w = width() > 0 ? width() : 1;
  double h = height() > 0 ? height() : 1;
  if (skinColor != NO_COLOR) {
    // Always built in the "up" colour, whatever the state.
    mSkin = std::make_shared<platform::Quad>(w, h, mDefaultSkinColor);
    addChild(mSkin);
  }
  if (!name.empty()) {
    mIcon = std::make_shared<ImageView>();
    mIcon->setTextureAtlas(mTextureAtlas);
    mIcon->setTextureName(name);
    addChild(mIcon);
  }
  if (!mText.empty()) {
    mTextField = std::make_shared<platform::TextField>(std::floor(w), std::floor(h), mText, "黑体", mFontSize,
                                                       mDefaultFontColor, false);
    mTextField->setHAlign("center");
    mTextField->setVAlign("center");
    addChild(mTextField);
  }
  if (_needMark) {
    mark_ = std::make_shared<platform::Canvas>();
    addChildAt(mark_, std::max(0, numChildren() - 1));
  }
}

void Button::updateDisplayList() {
  double w = width(), h = height();
  if (mSkin) {
    mSkin->setWidth(w);
    mSkin->setHeight(h);
  }
  if (mIcon) {
    mIcon->setX((w - mIcon->width()) * 0.5);
    mIcon->setY((h - mIcon->height()) * 0.5);
    if (_mIconFitSize) {
      mIcon->setWidth(w);
      mIcon->setHeight(h);
    }
  }
  if (mTextField) {
    mTextField->setWidth(w);
    mTextField->setHeight(h);
  }
  if (mIcon && mTextField) mIcon->setX(w * 0.08);
  if (mark_) {
    double d = h * 0.8, r = d * 0.5, length = w * 0.8;
    mark_->clear();  // redrawn whole on every pass
    mark_->beginFill(_markColor, 1);
    mark_->drawCircle(r, r, r);
    mark_->drawRectangle(r, 0, length - d, d);
    mark_->drawCircle(length - r, r, r);
    mark_->endFill();
    mark_->setX((w - mark_->width()) * 0.5);
    mark_->setY((h - mark_->height()) * 0.5);
    mark_->setVisible(_currentState == STATE_DOWN);
  }
}

void Button::updateSizeChanged() {
  ViewControl::updateSizeChanged();
  updateDisplayList();
}

void Button::setEnabled(bool value) {
  if (value == _enabled) return;
  _enabled = value;
  if (mDisabledSkinColor == NO_COLOR) setAlpha(value ? 1.0 : _alphaWhenDisabled);
  setCurrentState(value ? STATE_UP : STATE_DISABLED);
  setTouchable(value);
  platform::trace(alias() + " " + (value ? "true" : "false"));
}

void Button::sizeBaseOnIcon() {
  if (!mIcon) throw std::logic_error("Button.sizeBaseOnIcon: the button has no icon");
  setWidth(mIcon->width());
  setHeight(mIcon->height());
}

}  // namespace tarvine
