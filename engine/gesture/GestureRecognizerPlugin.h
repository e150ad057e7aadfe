#pragma once
// Base of the recognizers. Holds what every recognizer shares (its type, its
// flags for the manager, the description whose callbacks it calls, the one
// result event it reuses, the optional touch filter) and the manager's
// contract: _onInitGesture, checkGesture, updateValue and
// executeGesturRecognizedCallback.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gesture/GestureProbe.h"
#include "platform/core/Callable.h"
#include "platform/core/Value.h"
#include "platform/scene/Touch.h"

namespace vornGesture {

class Gesture;
class GestureManager;
class GestureRecognizerPlugin;
class VornGestureEvent;

// The touches a manager passes: those of the current touch event that lie on
// its target, in every phase.
using TouchList = std::vector<platform::TouchRef>;
// A recognizer class: makes an instance with the default arguments.
using RecognizerClass = std::unique_ptr<GestureRecognizerPlugin> (*)();

class GestureRecognizerPlugin {
 public:
  explicit GestureRecognizerPlugin(std::string name = "", int priority = 0,
                                   bool requireGestureRecognizerToFail = false, bool continuous = false,
                                   int numTouchesRequired = 1);
  virtual ~GestureRecognizerPlugin();
  GestureRecognizerPlugin(const GestureRecognizerPlugin&) = delete;
  GestureRecognizerPlugin& operator=(const GestureRecognizerPlugin&) = delete;

  template <class T>
  static RecognizerClass classOf() {
    return [] { return std::unique_ptr<GestureRecognizerPlugin>(std::make_unique<T>()); };
  }

  // Called once, right after construction; the recognizer enlists when it
  // answers true. Throws std::invalid_argument when config holds a
  // "shouldReceiveTouch" value that is not a function.
  virtual bool _onInitGesture(const std::shared_ptr<Gesture>& callback, const platform::Value& config,
                              GestureManager* g);
  // Calls the "recognized" callback.
  virtual void executeGesturRecognizedCallback();
  // Discrete: recognized now. Continuous: runs from now on.
  virtual bool checkGesture(const TouchList& ts);
  // A running continuous recognizer: whether it still runs.
  virtual bool updateValue(const TouchList& ts);
  // Forgets the touch sequence in progress and stops the timers, without
  // callbacks (the target left the stage, or the node was removed).
  virtual void cancel();

  // Registers recognizer classes with the manager under their types; of two
  // classes of one type, the one nearer the front wins. Null entries throw
  // std::invalid_argument.
  static void activate(const std::vector<RecognizerClass>& gestures);

  const std::string& gestureType() const { return _gestureType; }
  int priority() const { return _priority; }
  bool requiresGestureRecognizerToFail() const { return _requireGestureRecognizerToFail; }
  bool continuous() const { return _continuous; }
  int numTouchesRequired() const { return _numTouchesRequired; }
  bool failed() const { return _failed; }
  bool possible() const { return _possible; }
  const std::shared_ptr<Gesture>& callBack() const { return _callBack; }
  const platform::Value& config() const { return _config; }
  const std::shared_ptr<VornGestureEvent>& result() const { return _result; }
  const platform::Value& shouldReceiveTouch() const { return _shouldReceiveTouch; }
  GestureManager* manager() const { return _g; }

 protected:
  friend class GestureManager;

  void gesturePossible(bool value);
  void gestureBegan();
  void gestureEnded();
  // Sets the result's state and calls the callback of that state, if any.
  void callState(const char* state) { invoke(state, state); }
  // Calls the callback in field, if any, with the result, after setting the
  // result's state to state (unless state is null).
  void invoke(const char* field, const char* state);
  // Whether the description has a callback for a state.
  bool hasCallback(const char* state) const;
  // Drag-area test: whether a stage point lies outside the target's stage
  // bounds enlarged by d on every side (the enlarged edge is inside).
  bool outsideDragArea(double x, double y, unsigned d) const;
  // False once the target is gone or disposed; timer handlers then stop.
  bool targetAlive() const;
  // A config value other than null or undefined under key, or undefined.
  platform::Value configValue(std::string_view key) const;
  // The configuration keys, each applied only when config holds a value:
  // "max_dist" as an unsigned whole number, "pointMode" as a Boolean and
  // "timeThreshold" as milliseconds (a value that is no finite, non-negative
  // number keeps the default).
  void readMaxDist(unsigned& field) const;
  void readPointMode(bool& field) const;
  void readTimeThreshold(double& field) const;
  // Reports a step of this recognizer's work to the gesture probe (and, in
  // debugger builds, the trace output): the first `looked` touches of ts are
  // the ones it looked at; line() builds its diagnostic text, only when
  // someone watches.
  template <class Line>
  void reportStep(GestureProbe::Kind kind, const TouchList& ts, size_t looked, Line line, bool answer = false,
                  bool failed = false) const {
    if (GestureProbe::watching()) sendStep(kind, ts, looked, std::string(line()), answer, failed);
  }
  // A call of one of this recognizer's methods for its timers, bound to its
  // manager, which owns the recognizer: it ends with the manager (and does
  // nothing for a recognizer without one).
  template <class T>
  platform::Callable<void()> managedCall(void (T::*method)()) {
    return platform::Callable<void()>::method(managerRef(), static_cast<T*>(this), method);
  }
  std::weak_ptr<const void> managerRef() const;

 private:
  void sendStep(GestureProbe::Kind kind, const TouchList& ts, size_t looked, std::string line, bool answer,
                bool failed) const;

 protected:
  static platform::TouchRef firstTouch(const TouchList& ts) { return ts.empty() ? nullptr : ts.front(); }

  std::string _gestureType;
  int _priority;
  bool _requireGestureRecognizerToFail;
  bool _continuous;
  int _numTouchesRequired;
  bool _failed = false;
  bool _possible = true;
  GestureManager* _g = nullptr;
  std::shared_ptr<Gesture> _callBack;
  platform::Value _config;
  std::shared_ptr<VornGestureEvent> _result;
  platform::Value _shouldReceiveTouch;
};

}  // namespace vornGesture
