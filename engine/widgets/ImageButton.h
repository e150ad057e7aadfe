#pragma once
// An image view that behaves as a button (layout element "ImageButton"): one
// texture name per state, tap and hover gestures, and a "tap" event for its
// handlers. It starts without a state; the first enabled change or gesture
// sets one.

#include <string>
#include <vector>

#include "engine/widgets/ButtonState.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/ButtonGestures.h"

namespace tarvine {

class ImageButton : public ImageView, public ButtonGestures {
  PLATFORM_OBJECT(ImageButton)
 public:

  ImageButton();
  ~ImageButton() override;

  bool enabled() const { return _enabled; }
  virtual void setEnabled(bool value);


  const std::vector<std::string>& stateNames() const { return ButtonState::names(); }
  const std::string& currentState() const { return _currentState; }
  // Throws std::invalid_argument "Invalid state: <name>." for an unknown state.
  void setCurrentState(const std::string& state);

  const std::string& defaultName() const { return _defaultName; }
  // Also becomes the view's texture name (without a lookup), so the default
  // texture shows when the view is built.
  void setDefaultName(const std::string& v);
  const std::string& downName() const { return _downName; }
  void setDownName(const std::string& v) { _downName = v; }
  const std::string& hoverName() const { return _hoverName; }
  void setHoverName(const std::string& v) { _hoverName = v; }
  const std::string& disabledName() const { return _disabledName; }
  void setDisabledName(const std::string& v) { _disabledName = v; }
  const std::string& specialName() const { return _specialName; }
  void setSpecialName(const std::string& v) { _specialName = v; }

 protected:
  ViewControl& buttonView() override { return *this; }
  bool buttonEnabled() const override { return _enabled; }
  void enableButton() override { setEnabled(true); }
  void showState(const std::string& state) override { setCurrentState(state); }

 private:
  bool _enabled = true;
  std::string _defaultName, _downName, _hoverName, _disabledName, _specialName;
  std::string _currentState;
  double _alphaWhenDisabled = 0.3;
};

using ImageButtonRef = std::shared_ptr<ImageButton>;

}  // namespace tarvine
