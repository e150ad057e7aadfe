/*
 * Gives the recognizers their shared groundwork: setup from a description, delivery of callbacks,
 * reading of configuration values and step reports. Setup has to come first, because it stores the
 * description and creates the event that the callbacks receive. State changes then run through
 * invoke, which finds the function by its field name and passes it that event. One event object
 * serves every callback, so a callback that keeps it will see later states written into it.
 */
#include "engine/gesture/GestureRecognizerPlugin.h"

#include <cmath>
#include <stdexcept>

#include "engine/gesture/Gesture.h"
#include "engine/gesture/GestureConfigKey.h"
#include "engine/gesture/GestureManager.h"
#include "engine/gesture/GestureState.h"
#include "engine/gesture/VornGestureEvent.h"
#include "platform/core/RunLoop.h"
#include "platform/scene/DisplayObject.h"
#include "platform/scene/Stage.h"

namespace vornGesture {

using platform::Value;

GestureRecognizerPlugin::GestureRecognizerPlugin(std::string name, int priority,
                                                 bool requireGestureRecognizerToFail, bool continuous,
                                                 int numTouchesRequired)
    : _gestureType(std::move(name)),
      _priority(priority),
      _requireGestureRecognizerToFail(requireGestureRecognizerToFail),
      _continuous(continuous),
      _numTouchesRequired(numTouchesRequired) {}

GestureRecognizerPlugin::~GestureRecognizerPlugin() = default;

bool GestureRecognizerPlugin::_onInitGesture(const std::shared_ptr<Gesture>& callback, const Value& config,
                                             GestureManager* g) {
  _callBack = callback;
  _config = config;
  _g = g;
  if (config.isMap()) {
    Value filter = config.get("shouldReceiveTouch");
    if (!filter.isNullish()) {
      if (!filter.isFunction()) throw std::invalid_argument("shouldReceiveTouch must be a function");
      _shouldReceiveTouch = filter;
    }
  }
  // shared_from_this needs a manager already held by a shared_ptr; called from within the
  // manager's constructor it would throw std::bad_weak_ptr.
  _result = std::make_shared<VornGestureEvent>(VornGestureEvent::VORN_GESTURE,
                                               g ? g->shared_from_this() : nullptr, "");
  return true;
}

void GestureRecognizerPlugin::executeGesturRecognizedCallback() {
  callState(GestureState::RECOGNIZED);
}

// A recognizer that keeps this default is never recognized through a check, and one that keeps the
// default updateValue never stops by itself once running.
bool GestureRecognizerPlugin::checkGesture(const TouchList&) {
  return false;
}

bool GestureRecognizerPlugin::updateValue(const TouchList&) {
  return true;
}

void GestureRecognizerPlugin::cancel() {}

void GestureRecognizerPlugin::activate(const std::vector<RecognizerClass>& gestures) {
  // Walking from the back lets entries nearer the front overwrite later ones: for {A, B} of one
  // type, B is stored first and A replaces it. An invalid entry throws midway, so the classes
  // behind it are already registered and those before it are not.
  for (auto it = gestures.rbegin(); it != gestures.rend(); ++it) {
    if (!*it) throw std::invalid_argument("activate: not a recognizer class");
    // The instance serves only to read the type name; the registry keeps the class.
    std::unique_ptr<GestureRecognizerPlugin> instance = (*it)();
    if (!instance) throw std::invalid_argument("activate: not a recognizer class");
    GestureManager::gesturePlugins()[instance->_gestureType] = *it;
  }
}

bool GestureRecognizerPlugin::hasCallback(const char* state) const {
  return _callBack && _callBack->callbackFor(state).truthy();
}

void GestureRecognizerPlugin::invoke(const char* field, const char* state) {
  // Returning here leaves the event's state as it was when the description has no callback for the
  // field.
  if (!hasCallback(field)) return;
  // Copies keep the function and the event alive whatever the callback does.
  Value fn = _callBack->callbackFor(field);
  std::shared_ptr<VornGestureEvent> result = _result;
  if (state) result->state = state;
  fn.call({Value(result)});
}

// The flag changes even without a callback, but the event's copy is written only when one will
// receive it.
void GestureRecognizerPlugin::gesturePossible(bool value) {
  _possible = value;
  if (!hasCallback(GestureState::POSSIBLE)) return;
  _result->possible = value;
  callState(GestureState::POSSIBLE);
}

void GestureRecognizerPlugin::gestureBegan() {
  callState(GestureState::BEGAN);
}

void GestureRecognizerPlugin::gestureEnded() {
  callState(GestureState::ENDED);
}

// A missing target counts as outside. With a left edge of 100, a width of 50 and d of 10, x from
// 90 to 160 is inside horizontally, while 89 and 161 are outside.
bool GestureRecognizerPlugin::outsideDragArea(double x, double y, unsigned d) const {
  platform::DisplayObjectRef target = _g ? _g->target() : nullptr;
  if (!target) return true;
  platform::Rectangle r = target->getBounds(target->stage());
  return x < r.left() - d || y < r.top() - d || x > r.left() + r.width + d || y > r.top() + r.height + d;
}

// Both tests are needed: a disposed target can still be reached through the weak link while
// something else holds it.
bool GestureRecognizerPlugin::targetAlive() const {
  platform::DisplayObjectRef target = _g ? _g->target() : nullptr;
  return target && !target->isDisposed();
}

// Folding null into undefined lets the readers below test for one absent value only.
Value GestureRecognizerPlugin::configValue(std::string_view key) const {
  if (!_config.isMap()) return Value();
  Value v = _config.get(key);
  return v.isNullish() ? Value() : v;
}

void GestureRecognizerPlugin::readMaxDist(unsigned& field) const {
  if (Value v = configValue(GestureConfigKey::MAX_DIST); !v.isUndefined()) field = v.toUint32();
}

void GestureRecognizerPlugin::readPointMode(bool& field) const {
  if (Value v = configValue(GestureConfigKey::POINT_MODE); !v.isUndefined()) field = v.truthy();
}

void GestureRecognizerPlugin::readTimeThreshold(double& field) const {
  if (Value v = configValue(GestureConfigKey::TIME_THRESHOLD); !v.isUndefined()) {
    double ms = v.toNumber();
    // Zero is accepted, while -1, NaN and infinity leave the caller's default in place.
    if (std::isfinite(ms) && ms >= 0) field = ms;
  }
}

void GestureRecognizerPlugin::sendStep(GestureProbe::Kind kind, const TouchList& ts, size_t looked,
                                       std::string line, bool answer, bool failed) const {
  GestureProbe::Step step;
  step.recognizer = this;
  step.gestureType = _gestureType;
  step.kind = kind;
  // The count may exceed the list, and null touches are skipped, so phases can hold fewer entries
  // than looked.
  for (size_t i = 0; i < looked && i < ts.size(); ++i)
    if (ts[i]) step.phases.push_back(ts[i]->phase());
  step.answer = answer;
  step.failed = failed;
  step.line = std::move(line);
  GestureProbe::report(step);
}

// A weak reference keeps a pending timer call from prolonging the manager's life.
std::weak_ptr<const void> GestureRecognizerPlugin::managerRef() const {
  if (!_g) return {};
  return _g->weak_from_this();
}

}  // namespace vornGesture
