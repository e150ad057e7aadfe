#pragma once
// The tap and hover handling shared by the engine's buttons (Button,
// StatusButton, ImageButton): on the first "tap" set-up the button is
// enabled and gets two non-simultaneous gesture managers, one with a hover
// and one with a tap; while the button is enabled a hover shows "hover"
// then "up", a possible tap "down" (or "up" once it is no longer possible),
// and a recognised tap "up" and then the "tap" event (not bubbling, no data).
//
// Only a button whose tap gesture is set up ever dispatches "tap": listen
// through setOnTap (a script value, or a listener from code), never with a
// bare "tap" listener, which a touch would not reach.

#include <string>
#include <vector>

#include "engine/widgets/ButtonState.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Object.h"
#include "platform/core/Value.h"

namespace vornGesture {
class VornGestureEvent;
}

namespace tarvine {

class ViewControl;

class ButtonGestures {
 public:
  static constexpr const char* STATE_UP = ButtonState::STATE_UP;
  static constexpr const char* STATE_DOWN = ButtonState::STATE_DOWN;
  static constexpr const char* STATE_HOVER = ButtonState::STATE_HOVER;
  static constexpr const char* STATE_DISABLED = ButtonState::STATE_DISABLED;
  static constexpr const char* STATE_SPECIAL = ButtonState::STATE_SPECIAL;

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
  // The same for a controller's own listener (callable_mp(this, &A::onTap)).
  void setOnTap(const platform::Listener& listener);

  // The by-name entries of every button: "enabled", "onTap" (set only),
  // "stateNames" (get only) and "currentState".
  template <class B>
  static void describe(platform::ClassBuilder<B>& b) {
    using platform::Value;
    b.custom(
         "enabled", [](const B& o) { return Value(o.enabled()); },
         [](B& o, const Value& v) { o.setEnabled(platform::ValueConvert<bool>::from(v)); })
        .custom("onTap", nullptr, [](B& o, const Value& v) { o.setOnTap(v); })
        .custom("stateNames",
                [](const B& o) {
                  Value list = Value::array();
                  for (const auto& n : o.stateNames()) list.push(Value(n));
                  return list;
                })
        .custom(
            "currentState", [](const B& o) { return Value(o.currentState()); },
            [](B& o, const Value& v) { o.setCurrentState(v.toString()); });
  }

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
