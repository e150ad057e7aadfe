#pragma once
// What Button and StatusButton share: a solid-colour skin recoloured per
// state (0xFFFFFFFF: no colour in that state), an icon from a texture atlas,
// the five states, enabling (a button without a disabled skin colour fades
// to alphaWhenDisabled instead), tap and hover gestures, and the box hit
// test. Where the icon's texture name of a state comes from is the
// subclass's.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/layout/ViewControl.h"
#include "engine/widgets/ButtonGestures.h"
#include "engine/widgets/ButtonState.h"
#include "engine/widgets/ImageView.h"
#include "platform/scene/Quad.h"
#include "platform/scene/TextureAtlas.h"

namespace tarvine {

class SkinButton : public ViewControl, public ButtonGestures {
  PLATFORM_OBJECT(SkinButton)
 public:
  static constexpr uint32_t NO_COLOR = 0xFFFFFFFF;

  ~SkinButton() override;

  platform::Rectangle getBounds(const platform::DisplayObject* targetSpace) const override;
  platform::DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;
  // The base relayout, then the button's layout once more.
  void updateSizeChanged() override;
  // Skin to the button's size, icon centred.
  void updateDisplayList() override;

  bool enabled() const { return _enabled; }
  virtual void setEnabled(bool value);

  const std::vector<std::string>& stateNames() const { return ButtonState::names(); }
  const std::string& currentState() const { return _currentState; }
  // Throws std::invalid_argument "Invalid state: <state>." for an unknown state.
  virtual void setCurrentState(const std::string& state) = 0;

  const platform::TextureAtlasRef& textureAtlas() const { return mTextureAtlas; }
  void setTextureAtlas(const platform::TextureAtlasRef& v) { mTextureAtlas = v; }
  const std::string& defaultName() const { return mDefaultName; }
  void setDefaultName(const std::string& v) { mDefaultName = v; }
  const std::string& downName() const { return mDownName; }
  void setDownName(const std::string& v) { mDownName = v; }
  const std::string& hoverName() const { return mHoverName; }
  void setHoverName(const std::string& v) { mHoverName = v; }
  const std::string& disabledName() const { return mDisabledName; }
  void setDisabledName(const std::string& v) { mDisabledName = v; }
  const std::string& specialName() const { return mSpecialName; }
  void setSpecialName(const std::string& v) { mSpecialName = v; }
  uint32_t defaultSkinColor() const { return mDefaultSkinColor; }
  void setDefaultSkinColor(uint32_t v) { mDefaultSkinColor = v; }
  uint32_t downSkinColor() const { return mDownSkinColor; }
  void setDownSkinColor(uint32_t v) { mDownSkinColor = v; }
  uint32_t hoverSkinColor() const { return mHoverSkinColor; }
  void setHoverSkinColor(uint32_t v) { mHoverSkinColor = v; }
  uint32_t disabledSkinColor() const { return mDisabledSkinColor; }
  void setDisabledSkinColor(uint32_t v) { mDisabledSkinColor = v; }
  double alphaWhenDisabled() const { return _alphaWhenDisabled; }
  void setAlphaWhenDisabled(double v) { _alphaWhenDisabled = v; }

  // The children, once built.
  const ImageViewRef& icon() const { return mIcon; }
  const platform::QuadRef& skin() const { return mSkin; }

 protected:
  SkinButton();

  // The skin colour of a state (NO_COLOR for "special" and unknown states).
  uint32_t skinColorOf(const std::string& state) const;
  // The icon's texture name for a state ("" for none).
  virtual std::string textureNameOf(const std::string& state) const = 0;
  // Builds the skin (in the "up" colour) and the icon the current state asks for.
  void buildSkinAndIcon();
  // Recolours the skin and swaps the icon's texture for a state.
  void showSkinAndIcon(const std::string& state);
  void storeState(const std::string& state) { _currentState = state; }
  // After an enabled change (the state is already set).
  virtual void enabledChanged() {}

  ViewControl& buttonView() override { return *this; }
  bool buttonEnabled() const override { return _enabled; }
  void enableButton() override { setEnabled(true); }
  void showState(const std::string& state) override { setCurrentState(state); }

  ImageViewRef mIcon;
  platform::QuadRef mSkin;

 private:
  std::string mDefaultName, mDownName, mHoverName, mDisabledName, mSpecialName;
  uint32_t mDefaultSkinColor = NO_COLOR, mDownSkinColor = NO_COLOR, mHoverSkinColor = NO_COLOR,
           mDisabledSkinColor = NO_COLOR;
  std::string _currentState = STATE_UP;
  double _alphaWhenDisabled = 0.3;
  bool _enabled = true;
  platform::TextureAtlasRef mTextureAtlas;
};

}  // namespace tarvine
