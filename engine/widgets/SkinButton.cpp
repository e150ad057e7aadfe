/*
 * Gives a button its coloured skin and icon and keeps both in step with its state.
 * buildSkinAndIcon() creates the children for the current state, and showSkinAndIcon() afterwards
 * only alters those that exist. Both take the colour from skinColorOf() and the texture name from
 * the subclass's textureNameOf(). The plain setters just store their values, which take effect
 * when one of these two next runs.
 */
#include "engine/widgets/SkinButton.h"

#include "engine/widgets/BoxHit.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& SkinButton::staticClassInfo() {
  using B = SkinButton;
  // The lambda provides a named builder that ButtonGestures::describe() can add to first; being a
  // static's initialiser, it runs once.
  static const auto info = [] {
    platform::ClassBuilder<B> b("SkinButton", &ViewControl::staticClassInfo());
    ButtonGestures::describe(b);
    b.custom(
         "textureAtlas", [](const B& s) { return s.textureAtlas() ? Value(s.textureAtlas()) : Value(nullptr); },
         [](B& s, const Value& v) { s.setTextureAtlas(v.as<platform::TextureAtlas>()); })
        .prop("defaultName", &B::defaultName, &B::setDefaultName)
        .prop("downName", &B::downName, &B::setDownName)
        .prop("hoverName", &B::hoverName, &B::setHoverName)
        .prop("disabledName", &B::disabledName, &B::setDisabledName)
        .prop("specialName", &B::specialName, &B::setSpecialName)
        .prop("defaultSkinColor", &B::defaultSkinColor, &B::setDefaultSkinColor)
        .prop("downSkinColor", &B::downSkinColor, &B::setDownSkinColor)
        .prop("hoverSkinColor", &B::hoverSkinColor, &B::setHoverSkinColor)
        .prop("disabledSkinColor", &B::disabledSkinColor, &B::setDisabledSkinColor)
        .prop("alphaWhenDisabled", &B::alphaWhenDisabled, &B::setAlphaWhenDisabled);
    return b.build();
  }();
  return info;
}

SkinButton::SkinButton() = default;
SkinButton::~SkinButton() = default;

platform::Rectangle SkinButton::getBounds(const platform::DisplayObject* targetSpace) const {
  return BoxHit::bounds(*this, width(), height(), targetSpace);
}

platform::DisplayObject* SkinButton::hitTest(const platform::Point& localPoint, bool forTouch) {
  return BoxHit::hitTest(*this, localPoint, forTouch);
}

uint32_t SkinButton::skinColorOf(const std::string& state) const {
  if (state == STATE_UP) return mDefaultSkinColor;
  if (state == STATE_HOVER) return mHoverSkinColor;
  if (state == STATE_DOWN) return mDownSkinColor;
  if (state == STATE_DISABLED) return mDisabledSkinColor;
  return NO_COLOR;
}

void SkinButton::buildSkinAndIcon() {
  uint32_t skinColor = skinColorOf(_currentState);
  std::string name = textureNameOf(_currentState);
  // A disabled colour replaces fading, so this undoes an alpha that setEnabled(false) may have
  // applied before the colour was set.
  if (mDisabledSkinColor != NO_COLOR) setAlpha(1);
  if (skinColor != NO_COLOR) {
    // Always built in the "up" colour, whatever the state.
    mSkin = std::make_shared<platform::Quad>(width() > 0 ? width() : 1, height() > 0 ? height() : 1,
                                             mDefaultSkinColor);
    // Added before the icon so that the icon is drawn on top. A button without a size yet gets a
    // side of 1, stretched later by updateDisplayList().
    addChild(mSkin);
  }
  if (!name.empty()) {
    mIcon = std::make_shared<ImageView>();
    mIcon->setTextureAtlas(mTextureAtlas);
    mIcon->setTextureName(name);
    addChild(mIcon);
  }
}

void SkinButton::showSkinAndIcon(const std::string& state) {
  uint32_t skinColor = skinColorOf(state);
  std::string name = textureNameOf(state);
  // A state without a colour leaves the previous one showing, and likewise an empty name keeps the
  // last icon. A skin that was not built is not created here.
  if (skinColor != NO_COLOR && mSkin) mSkin->setColor(skinColor);
  if (!name.empty() && mIcon) {
    mIcon->setTextureAtlas(mTextureAtlas);
    mIcon->setTextureName(name);
  }
}

void SkinButton::updateDisplayList() {
  double w = width(), h = height();
  if (mSkin) {
    mSkin->setWidth(w);
    mSkin->setHeight(h);
  }
  if (mIcon) {
    // A button 100 wide with an icon 40 wide puts it at x = 30.
    mIcon->setX((w - mIcon->width()) * 0.5);
    mIcon->setY((h - mIcon->height()) * 0.5);
  }
}

void SkinButton::updateSizeChanged() {
  ViewControl::updateSizeChanged();
  updateDisplayList();
}

void SkinButton::setEnabled(bool value) {
  if (value == _enabled) return;
  // Stored before the state changes, so that code reached through setCurrentState() already sees
  // the new flag in buttonEnabled().
  _enabled = value;
  // Fading applies only without a disabled colour; otherwise the skin shows the state and alpha is
  // left alone. With the default setting, disabling gives 0.3 and enabling 1.
  if (mDisabledSkinColor == NO_COLOR) setAlpha(value ? 1.0 : _alphaWhenDisabled);
  setCurrentState(value ? STATE_UP : STATE_DISABLED);
  setTouchable(value);
  enabledChanged();
}

}  // namespace tarvine
