#pragma once
// The tap and hover handling shared by the engine's buttons (Button,
// StatusButton, ImageButton): on the first "tap" set-up the button is
// enabled and gets two non-simultaneous gesture managers, one with a hover
// and one with a tap; while the button is enabled a hover shows "hover"
// then "up", a possible tap "down" (or "up" once it is no longer possible),
// and a recognised tap "up" and then the "tap" event (not bubbling, no data).

#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace vornGesture {
class VornGestureEvent;
}

namespace tarvine {

class ViewControl;

class ButtonGestures {
 public:
  virtual ~ButtonGestures() = default;

  bool isInitGesture(const std::string& kind) const;
  // Only "tap" does anything.
  virtual void initGesture(const std::string& kind);
  virtual void onHoverBegan(vornGesture::VornGestureEvent& e);
  virtual void onHoverEnded(vornGesture::VornGestureEvent& e);
  virtual void onTapRecognized(vornGesture::VornGestureEvent& e);
  virtual void onTapPossible(vornGesture::VornGestureEvent& e);
  // A function or script text handling "tap"; sets the gestures up once.
  void setOnTap(const platform::Value& handler);

 protected:
  // What the button lends the gesture handling.
  virtual ViewControl& buttonView() = 0;
  virtual bool buttonEnabled() const = 0;
  virtual void enableButton() = 0;
  virtual void showState(const std::string& state) = 0;

 private:
  std::vector<std::string> initEvents;
};

}  // namespace tarvine
