/*
 * Turns hover and tap gestures into button states and a "tap" event for any class that supplies
 * the four protected hooks. setOnTap() is the entry: on first use it sets up the gestures, then it
 * adds the handler. The gesture callbacks ask buttonEnabled() each time they fire, so disabling a
 * button silences it without removing its gestures.
 */
#include "engine/widgets/ButtonGestures.h"

#include <algorithm>

#include "engine/layout/ViewControl.h"
#include "engine/widgets/ButtonState.h"
#include "engine/gesture/GestureManager.h"
#include "engine/gesture/GestureVars.h"
#include "engine/gesture/HoverGesture.h"
#include "engine/gesture/TapGesture.h"
#include "engine/gesture/VornGestureEvent.h"

namespace tarvine {

bool ButtonGestures::isInitGesture(const std::string& kind) const {
  return std::find(initEvents.begin(), initEvents.end(), kind) != initEvents.end();
}

// Does not check for an earlier set-up itself: a second call would add another pair of managers,
// so callers ask isInitGesture() first.
void ButtonGestures::initGesture(const std::string& kind) {
  using namespace vornGesture;
  if (kind != "tap") return;
  enableButton();
  platform::DisplayObjectRef target = buttonView().self();
  // The callbacks are bound to the button: its managers live as long as it does.
  std::shared_ptr<ButtonGestures> button = std::dynamic_pointer_cast<ButtonGestures>(target);
  // Binds a ButtonGestures method through the pointer cast from the display object, so the target
  // must be both.
  auto call = [&button](void (ButtonGestures::*fn)(VornGestureEvent&)) {
    return platform::callable_mp(button, fn);
  };
  GestureVars hover;
  hover.onHover(
      std::make_shared<HoverGesture>(call(&ButtonGestures::onHoverBegan), call(&ButtonGestures::onHoverEnded)));
  GestureManager::add(target, hover, false);
  GestureVars tap;
  tap.onTap(
      std::make_shared<TapGesture>(call(&ButtonGestures::onTapRecognized), call(&ButtonGestures::onTapPossible)));
  GestureManager::add(target, tap, false);
  // Recorded last, once both managers are in place; this entry is what makes later setOnTap()
  // calls skip the set-up.
  initEvents.push_back("tap");
}

void ButtonGestures::onHoverBegan(vornGesture::VornGestureEvent&) {
  if (buttonEnabled()) showState(ButtonState::STATE_HOVER);
}

void ButtonGestures::onHoverEnded(vornGesture::VornGestureEvent&) {
  if (buttonEnabled()) showState(ButtonState::STATE_UP);
}

void ButtonGestures::onTapPossible(vornGesture::VornGestureEvent& e) {
  if (buttonEnabled()) showState(e.possible ? ButtonState::STATE_DOWN : ButtonState::STATE_UP);
}

void ButtonGestures::onTapRecognized(vornGesture::VornGestureEvent&) {
  if (!buttonEnabled()) return;
  // Shown before the event goes out, so handlers find the button "up" and a state they set is not
  // overwritten here.
  showState(ButtonState::STATE_UP);
  buttonView().dispatchEventWith("tap");
}

void ButtonGestures::setOnTap(const platform::Value& handler) {
  if (!isInitGesture("tap")) initGesture("tap");
  buttonView().addEvent("tap", handler);
}

void ButtonGestures::setOnTap(const platform::Listener& listener) {
  if (!isInitGesture("tap")) initGesture("tap");
  buttonView().addEventListener("tap", listener);
}

}  // namespace tarvine
