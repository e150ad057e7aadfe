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

#include "engine/widgets/SkinButton.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/TextField.h"

namespace tarvine {

class Button : public SkinButton {
  PLATFORM_OBJECT(Button)
 public:
  Button();
  ~Button() override;

  void initialize() override;
  void updateDisplayList() override;

  // Sizes the button to its icon (the button must have been built with one).
  virtual void sizeBaseOnIcon();
  // Setting the state it has does nothing.
  void setCurrentState(const std::string& state) override;

  const std::string& text() const { return mText; }
  void setText(const std::string& v) { mText = v; }
  double fontSize() const { return mFontSize; }
  void setFontSize(double v) { mFontSize = v; }
  uint32_t defaultFontColor() const { return mDefaultFontColor; }
  void setDefaultFontColor(uint32_t v) { mDefaultFontColor = v; }
  uint32_t downFontColor() const { return mDownFontColor; }
  void setDownFontColor(uint32_t v) { mDownFontColor = v; }
  bool needMark() const { return _needMark; }
  void setNeedMark(bool v) { _needMark = v; }
  uint32_t markColor() const { return _markColor; }
  void setMarkColor(uint32_t v) { _markColor = v; }
  bool iconFitSize() const { return _mIconFitSize; }
  void setIconFitSize(bool v) { _mIconFitSize = v; }

  const platform::TextFieldRef& caption() const { return mTextField; }
  const platform::CanvasRef& mark() const { return mark_; }

 protected:
  std::string textureNameOf(const std::string& state) const override;
  // Writes the alias and the new flag to the trace output.
  void enabledChanged() override;

 private:
  bool _mIconFitSize = false;
  platform::TextFieldRef mTextField;
  std::string mText;
  double mFontSize = 20;
  uint32_t mDefaultFontColor = 0;
  uint32_t mDownFontColor = 0;
  bool _needMark = false;
  platform::CanvasRef mark_;
  uint32_t _markColor = 0;
};

using ButtonRef = std::shared_ptr<Button>;

}  // namespace tarvine
