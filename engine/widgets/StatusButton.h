#pragma once
// An icon button whose state textures come from a list of status records
// (layout element "StatusButton"). Each record is a map with "statusId" and
// the texture names "defaultName", "hoverName", "downName" and
// "disabledName"; switching statusId switches the whole set at once and
// redraws in state "up". Unlike Button, setting the current state again
// redraws, and there is no caption or mark.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/ViewControl.h"
#include "engine/widgets/ButtonState.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/ButtonGestures.h"
#include "platform/scene/Quad.h"
#include "platform/scene/TextureAtlas.h"

namespace tarvine {

class StatusButton : public ViewControl, public ButtonGestures {
  PLATFORM_OBJECT(StatusButton)
 public:
  static constexpr const char* STATE_UP = ButtonState::STATE_UP;
  static constexpr const char* STATE_DOWN = ButtonState::STATE_DOWN;
  static constexpr const char* STATE_HOVER = ButtonState::STATE_HOVER;
  static constexpr const char* STATE_DISABLED = ButtonState::STATE_DISABLED;
  static constexpr const char* STATE_SPECIAL = ButtonState::STATE_SPECIAL;
  static constexpr uint32_t NO_COLOR = 0xFFFFFFFF;

  StatusButton();
  ~StatusButton() override;

  platform::Rectangle getBounds(const platform::DisplayObject* targetSpace) const override;
  platform::DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;
  // Throws std::invalid_argument "Status must not be empty!" without status records.
  void initialize() override;
  void updateSizeChanged() override;
  void updateDisplayList() override;

  bool enabled() const { return _enabled; }
  virtual void setEnabled(bool value);


  const std::vector<std::string>& stateNames() const { return ButtonState::names(); }
  const std::string& currentState() const { return _currentState; }
  // Redraws even when the state is unchanged; throws for an unknown state.
  void setCurrentState(const std::string& state);

  // The status records (an array of maps). Null or the array held is ignored.
  const platform::Value& status() const { return mStatus; }
  void setStatus(const platform::Value& records);
  // The wanted status id (null until set). Null or the current id is ignored.
  const platform::Value& statusId() const { return mStatusId; }
  void setStatusId(const platform::Value& id);
  // The record in use (null before the button is built).
  const platform::Value& currentStatus() const { return mCurrentStatus; }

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

  const ImageViewRef& icon() const { return mIcon; }
  const platform::QuadRef& skin() const { return mSkin; }

 protected:
  ViewControl& buttonView() override { return *this; }
  bool buttonEnabled() const override { return _enabled; }
  void enableButton() override { setEnabled(true); }
  void showState(const std::string& state) override { setCurrentState(state); }

 private:
  // The skin colour of a state (NO_COLOR for "special" and unknown states).
  uint32_t skinColorOf(const std::string& state) const;
  // The current record's texture name for a state ("" when none).
  std::string textureNameOf(const std::string& state) const;

  ImageViewRef mIcon;
  platform::QuadRef mSkin;
  std::string mDefaultName, mDownName, mHoverName, mDisabledName, mSpecialName;
  uint32_t mDefaultSkinColor = NO_COLOR, mDownSkinColor = NO_COLOR, mHoverSkinColor = NO_COLOR,
           mDisabledSkinColor = NO_COLOR;
  std::string _currentState = STATE_UP;
  double _alphaWhenDisabled = 0.3;
  bool _enabled = true;
  platform::TextureAtlasRef mTextureAtlas;
  platform::Value mStatus = platform::Value(nullptr);
  platform::Value mCurrentStatus = platform::Value(nullptr);
  platform::Value mStatusId = platform::Value(nullptr);
};

using StatusButtonRef = std::shared_ptr<StatusButton>;

}  // namespace tarvine
