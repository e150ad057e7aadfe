#pragma once
// The engine's push button (layout element "Button"): a solid-colour skin,
// an optional icon from a texture atlas, an optional centred caption and an
// optional mark pill, all switched between the five button states. Taps and
// hovers come from gestures; a recognised tap while enabled dispatches
// "tap" (not bubbling, no data) on the button.
//
// Skin colours use 0xFFFFFFFF for "no colour in this state"; a caption
// colour of 0 leaves the caption's colour alone on state changes.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/ViewControl.h"
#include "engine/widgets/ButtonState.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/ButtonGestures.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/Quad.h"
#include "platform/scene/TextField.h"
#include "platform/scene/TextureAtlas.h"

namespace tarvine {

class Button : public ViewControl, public ButtonGestures {
  PLATFORM_OBJECT(Button)
 public:
  static constexpr const char* STATE_UP = ButtonState::STATE_UP;
  static constexpr const char* STATE_DOWN = ButtonState::STATE_DOWN;
  static constexpr const char* STATE_HOVER = ButtonState::STATE_HOVER;
  static constexpr const char* STATE_DISABLED = ButtonState::STATE_DISABLED;
  static constexpr const char* STATE_SPECIAL = ButtonState::STATE_SPECIAL;
  static constexpr uint32_t NO_COLOR = 0xFFFFFFFF;

  Button();
  ~Button() override;

  platform::Rectangle getBounds(const platform::DisplayObject* targetSpace) const override;
  platform::DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;
  void initialize() override;
  void updateSizeChanged() override;
  void updateDisplayList() override;

  bool enabled() const { return _enabled; }
  virtual void setEnabled(bool value);

  // Sizes the button to its icon (the button must have been built with one).
  virtual void sizeBaseOnIcon();

  const std::vector<std::string>& stateNames() const { return ButtonState::names(); }
  const std::string& currentState() const { return _currentState; }
  // Throws std::invalid_argument "Invalid state: <state>." for an unknown state.
  void setCurrentState(const std::string& state);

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
  const std::string& text() const { return mText; }
  void setText(const std::string& v) { mText = v; }
  double fontSize() const { return mFontSize; }
  void setFontSize(double v) { mFontSize = v; }
  uint32_t defaultFontColor() const { return mDefaultFontColor; }
  void setDefaultFontColor(uint32_t v) { mDefaultFontColor = v; }
  uint32_t downFontColor() const { return mDownFontColor; }
  void setDownFontColor(uint32_t v) { mDownFontColor = v; }
  double alphaWhenDisabled() const { return _alphaWhenDisabled; }
  void setAlphaWhenDisabled(double v) { _alphaWhenDisabled = v; }
  bool needMark() const { return _needMark; }
  void setNeedMark(bool v) { _needMark = v; }
  uint32_t markColor() const { return _markColor; }
  void setMarkColor(uint32_t v) { _markColor = v; }
  bool iconFitSize() const { return _mIconFitSize; }
  void setIconFitSize(bool v) { _mIconFitSize = v; }

  // The children, once built.
  const ImageViewRef& icon() const { return mIcon; }
  const platform::QuadRef& skin() const { return mSkin; }
  const platform::TextFieldRef& caption() const { return mTextField; }
  const platform::CanvasRef& mark() const { return mark_; }

 protected:
  ViewControl& buttonView() override { return *this; }
  bool buttonEnabled() const override { return _enabled; }
  void enableButton() override { setEnabled(true); }
  void showState(const std::string& state) override { setCurrentState(state); }

 private:
  ImageViewRef mIcon;
  bool _mIconFitSize = false;
  platform::QuadRef mSkin;
  platform::TextFieldRef mTextField;
  std::string mText;
  double mFontSize = 20;
  uint32_t mDefaultFontColor = 0;
  uint32_t mDownFontColor = 0;
  std::string mDefaultName, mDownName, mHoverName, mDisabledName, mSpecialName;
  uint32_t mDefaultSkinColor = NO_COLOR, mDownSkinColor = NO_COLOR, mHoverSkinColor = NO_COLOR,
           mDisabledSkinColor = NO_COLOR;
  std::string _currentState = STATE_UP;
  double _alphaWhenDisabled = 0.3;
  bool _enabled = true;
  platform::TextureAtlasRef mTextureAtlas;
  bool _needMark = false;
  platform::CanvasRef mark_;
  uint32_t _markColor = 0;
};

using ButtonRef = std::shared_ptr<Button>;

}  // namespace tarvine
