#pragma once
// Turns the touch events of one display object into gesture callbacks. Each
// add() makes a manager with one recognizer per description in the map it is
// given; the recognizers of one manager compete on every touch event, those
// of different managers never do.
//
// The target owns the manager (DisplayObject::keepHelper) and the manager
// keeps only a weak link to its target; the manager's listeners on the
// target are bound to the manager. So a manager, its recognizers and their
// timers end with the display object, or when it is disposed. When the
// target leaves the stage the recognizers drop the touch sequence in
// progress and stop their timers; touch events are ignored while the target
// is off the stage.

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gesture/GestureRecognizerPlugin.h"
#include "engine/gesture/PropGesture.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Value.h"
#include "platform/scene/DisplayObject.h"

namespace platform {
class TouchEvent;
}

namespace vornGesture {

class GestureVars;

class GestureManager : public std::enable_shared_from_this<GestureManager> {
  struct Key {};

 public:
  using Registry = std::map<std::string, RecognizerClass, std::less<>>;

  // Makes a manager for target, appends it to the target's list of managers
  // and returns it. Throws std::invalid_argument when a description requires
  // a gesture that has no recognizer in the same map.
  static std::shared_ptr<GestureManager> add(const platform::DisplayObjectRef& target,
                                             const platform::Value& vars, bool allowSimultaneous = false);
  static std::shared_ptr<GestureManager> add(const platform::DisplayObjectRef& target,
                                             const GestureVars& vars, bool allowSimultaneous = false);
  // Forgets the target's managers; they stay attached and keep recognizing.
  static void removeAll(const platform::DisplayObject* target);
  // The managers made by add for a target and still alive, oldest first.
  static std::vector<std::shared_ptr<GestureManager>> managersOf(const platform::DisplayObject* target);
  // The registry: gesture type name to recognizer class.
  static Registry& gesturePlugins();

  // Use add (or create, which does not record the manager for its target).
  GestureManager(Key, const platform::DisplayObjectRef& target, const platform::Value& vars,
                 bool allowSimultaneous);
  static std::shared_ptr<GestureManager> create(const platform::DisplayObjectRef& target,
                                                const platform::Value& vars = platform::Value(),
                                                bool allowSimultaneous = false);
  ~GestureManager();
  GestureManager(const GestureManager&) = delete;
  GestureManager& operator=(const GestureManager&) = delete;

  // The display object whose touches are handled (null once it is gone).
  platform::DisplayObjectRef target() const { return _target.lock(); }
  // Stage position of the first touch of the latest event whose first touch
  // was beginning; NaN before any.
  double startGlobalX = NAN;
  double startGlobalY = NAN;
  // The map given at construction.
  const platform::Value& vars() const { return _vars; }

  // Adds a recognizer for every registered type in vars, at the head of the
  // list, replacing the registered node of its type (older nodes stay in the
  // list). Requirements are not linked. With replaceExist, does nothing.
  void add(const platform::Value& vars, bool replaceExist = false);
  // Unlinks every node of a type; answers whether any was removed.
  bool remove(std::string_view gestureType);
  // Does nothing: the manager ends with its target.
  void dispose() {}

  // The touches of the latest touch event; throws std::logic_error before the first.
  const TouchList& getTouches() const;
  // The first of them (null when that list was empty); throws before the first event.
  platform::TouchRef getTouch() const;

  bool allowSimultaneous() const { return _allowSimultaneous; }
  void setAllowSimultaneous(bool value) { _allowSimultaneous = value; }

  // Reports a recognition (value true) or failure (false) decided by a
  // recognizer's timer. Throws std::logic_error for a type without a node.
  void gestureRecognizerStateChange(std::string_view name, bool value);

  void onTouched(platform::TouchEvent& event);

  // The head of the list of nodes, and the node registered for a type.
  PropGesture* firstGesture() const { return _firstG; }
  PropGesture* gestureNode(std::string_view type) const;

 private:
  void _initGesture();
  // Makes the recognizer and node of a registered type and puts it at the head.
  void addNode(const RecognizerClass& cls, const std::string& key, const platform::Value& description);
  void linkGestureCondition();
  void onTouchEvent(platform::Event& e);
  void onRemovedFromStage(platform::Event& e);
  void loopGesture(const TouchList& touches, size_t count);
  void moveToHead(PropGesture* node);
  void cancelAll();

  std::weak_ptr<platform::DisplayObject> _target;
  platform::Value _vars;
  bool _allowSimultaneous;
  std::map<std::string, PropGesture*, std::less<>> _ref;
  PropGesture* _firstG = nullptr;
  std::optional<TouchList> _ts;
  platform::TouchRef _t;
  // Every node ever made: removed nodes may still be named by _ref and by waiting links.
  std::vector<std::unique_ptr<PropGesture>> nodes_;
};

}  // namespace vornGesture
