/*
 * Feeds a display object's touch events to a list of recognizers and settles which of them may
 * act. Creation turns the known keys of the map into nodes, links those that wait for another to
 * fail, and only then hooks the manager to its target. An event walks the list from the head, and
 * a node that matches acts at once, is held until the awaited node fails, or is suppressed.
 * Recognizers can also report a result between events through gestureRecognizerStateChange. The
 * nodes belong to nodes_; the list, _ref and the waiting links are plain pointers to them.
 */
#include "engine/gesture/GestureManager.h"

#include <stdexcept>

#include "engine/gesture/DoubleTapGestureRecognizer.h"
#include "engine/gesture/Gesture.h"
#include "engine/gesture/GestureVars.h"
#include "engine/gesture/HoldGestureRecognizer.h"
#include "engine/gesture/HoverGestureRecognizer.h"
#include "engine/gesture/PanGestureRecognizer.h"
#include "engine/gesture/PinchGestureRecognizer.h"
#include "engine/gesture/RotationGestureRecognizer.h"
#include "engine/gesture/SwipeGestureRecognizer.h"
#include "engine/gesture/TapGestureRecognizer.h"
#include "engine/gesture/TapHoldGestureRecognizer.h"
#include "platform/scene/TouchEvent.h"

namespace vornGesture {

using platform::Value;

namespace {

// The managers made by add, per display object (by identity). Weak: each
// target owns its managers.
std::map<const platform::DisplayObject*, std::vector<std::weak_ptr<GestureManager>>>& gestures() {
  static std::map<const platform::DisplayObject*, std::vector<std::weak_ptr<GestureManager>>> map;
  return map;
}

void pruneExpired(std::vector<std::weak_ptr<GestureManager>>& list) {
  std::erase_if(list, [](const std::weak_ptr<GestureManager>& w) { return w.expired(); });
}

}  // namespace

// Returns the table itself, not a copy, so a change made by a caller applies to the managers
// created afterwards.
GestureManager::Registry& GestureManager::gesturePlugins() {
  static Registry registry{
      {"tap", GestureRecognizerPlugin::classOf<TapGestureRecognizer>()},
      {"doubleTap", GestureRecognizerPlugin::classOf<DoubleTapGestureRecognizer>()},
      {"hold", GestureRecognizerPlugin::classOf<HoldGestureRecognizer>()},
      {"swipe", GestureRecognizerPlugin::classOf<SwipeGestureRecognizer>()},
      {"pan", GestureRecognizerPlugin::classOf<PanGestureRecognizer>()},
      {"pinch", GestureRecognizerPlugin::classOf<PinchGestureRecognizer>()},
      {"rotate", GestureRecognizerPlugin::classOf<RotationGestureRecognizer>()},
      {"hover", GestureRecognizerPlugin::classOf<HoverGestureRecognizer>()},
      {"taphold", GestureRecognizerPlugin::classOf<TapHoldGestureRecognizer>()},
  };
  return registry;
}

std::shared_ptr<GestureManager> GestureManager::add(const platform::DisplayObjectRef& target,
                                                    const Value& vars, bool allowSimultaneous) {
  if (!target) throw std::invalid_argument("GestureManager.add: no target");
  std::shared_ptr<GestureManager> gm = create(target, vars, allowSimultaneous);
  // Entries of display objects that are gone are dropped as managers come and go.
  for (auto it = gestures().begin(); it != gestures().end();) {
    // Expired managers go first, then entries left without any. The erase returns the next
    // iterator, because the erased one can't be advanced.
    pruneExpired(it->second);
    it = it->second.empty() ? gestures().erase(it) : std::next(it);
  }
  gestures()[target.get()].push_back(gm);
  return gm;
}

std::shared_ptr<GestureManager> GestureManager::add(const platform::DisplayObjectRef& target,
                                                    const GestureVars& vars, bool allowSimultaneous) {
  return add(target, vars.vars(), allowSimultaneous);
}

void GestureManager::removeAll(const platform::DisplayObject* target) {
  gestures().erase(target);
}

std::vector<std::shared_ptr<GestureManager>> GestureManager::managersOf(
    const platform::DisplayObject* target) {
  std::vector<std::shared_ptr<GestureManager>> out;
  auto it = gestures().find(target);
  if (it == gestures().end()) return out;
  for (const auto& w : it->second)
    if (auto gm = w.lock()) out.push_back(std::move(gm));
  return out;
}

GestureManager::GestureManager(Key, const platform::DisplayObjectRef& target, const Value& vars,
                               bool allowSimultaneous)
    : _target(target), _vars(vars.isMap() ? vars : Value::map()), _allowSimultaneous(allowSimultaneous) {}

std::shared_ptr<GestureManager> GestureManager::create(const platform::DisplayObjectRef& target,
                                                       const Value& vars, bool allowSimultaneous) {
  if (!target) throw std::invalid_argument("GestureManager: no target");
  auto gm = std::make_shared<GestureManager>(Key{}, target, vars, allowSimultaneous);
  // Set-up is a separate step because it calls shared_from_this, which doesn't work until the
  // shared pointer owns the object.
  gm->_initGesture();
  return gm;
}

// The manager dies while its target releases its helpers (dispose,
// destruction), so it leaves the target alone; the target's listeners to it
// are bound to it weakly and go with it.
GestureManager::~GestureManager() = default;

void GestureManager::addNode(const RecognizerClass& cls, const std::string& key, const Value& description) {
  auto gesture = description.as<Gesture>();
  if (!gesture)
    throw std::invalid_argument("GestureManager: \"" + key + "\" does not hold a gesture description");
  std::unique_ptr<GestureRecognizerPlugin> recognizer = cls();
  // A recognizer that refuses its set-up gets no node and is destroyed on return.
  if (!recognizer->_onInitGesture(gesture, gesture->config, this)) return;
  // These are copied out first, since the recognizer is moved into the node below.
  bool continuous = recognizer->_continuous;
  int priority = recognizer->_priority;
  int touches = recognizer->_numTouchesRequired;
  std::string type = recognizer->_gestureType;
  auto node =
      std::make_unique<PropGesture>(std::move(recognizer), "executeGesturRecognizedCallback", "checkGesture",
                                    "updateValue", _firstG, continuous, priority, touches);
  // The new node becomes the head, so gestures added later are asked earlier. The lookup in _ref
  // goes by the recognizer's own type, and a second node of the same type replaces the first
  // there.
  _firstG = node.get();
  _ref[type] = node.get();
  nodes_.push_back(std::move(node));
}

void GestureManager::_initGesture() {
  for (const auto& [key, value] : _vars.members()->entries()) {
    // Keys without a recognizer are passed over, which lets the same map carry "onTouch", read in
    // onTouched.
    auto it = gesturePlugins().find(key);
    if (it != gesturePlugins().end()) addNode(it->second, key, value);
  }
  // Runs after all nodes exist, so a gesture may wait for one that comes later in the map. If it
  // throws, the target doesn't hold the manager or send it events yet.
  linkGestureCondition();

  // The target owns the manager; the manager keeps the target weakly and
  // listens to it with calls bound to itself.
  auto target = _target.lock();
  target->keepHelper(shared_from_this());
  target->addEventListener(platform::TouchEvent::TOUCH,
                           platform::callable_mp(this, &GestureManager::onTouchEvent));
  target->addEventListener(platform::scene_event::REMOVED_FROM_STAGE,
                           platform::callable_mp(this, &GestureManager::onRemovedFromStage));
}

void GestureManager::onTouchEvent(platform::Event& e) {
  if (auto* te = dynamic_cast<platform::TouchEvent*>(&e)) onTouched(*te);
}

void GestureManager::onRemovedFromStage(platform::Event&) {
  cancelAll();
}

void GestureManager::linkGestureCondition() {
  for (PropGesture* node = _firstG; node; node = node->next()) {
    const std::shared_ptr<Gesture>& d = node->t->_callBack;
    if (!d || !d->requireGestureToFail) continue;
    auto it = _ref.find(d->requireGestureToFail->type);
    if (it == _ref.end())
      throw std::invalid_argument("GestureManager: required gesture \"" + d->requireGestureToFail->type +
                                  "\" has no recognizer");
    // With a tap that waits for a double tap, node is the tap and w the double tap: _f of the tap
    // points to the double tap, and _o of the double tap points back. The flag set on both tells a
    // recognizer that its outcome matters to another, as when the double tap reports its timeout.
    PropGesture* w = it->second;
    node->_f = w;
    w->_o = node;
    node->t->_requireGestureRecognizerToFail = true;
    w->t->_requireGestureRecognizerToFail = true;
  }
}

void GestureManager::add(const Value& vars, bool replaceExist) {
  if (replaceExist || !vars.isMap()) return;
  for (const auto& [key, value] : vars.members()->entries()) {
    auto it = gesturePlugins().find(key);
    if (it != gesturePlugins().end()) addNode(it->second, key, value);
  }
}

// Takes matching nodes out of the list only. They stay in nodes_, so pointers to them in _ref, in
// other nodes or in a running walk remain valid.
bool GestureManager::remove(std::string_view gestureType) {
  bool removed = false;
  for (PropGesture* node = _firstG; node;) {
    PropGesture* next = node->_next;
    if (node->t->_gestureType == gestureType) {
      if (node->_prev)
        node->_prev->_next = node->_next;
      else
        _firstG = node->_next;
      if (node->_next) node->_next->_prev = node->_prev;
      // The node keeps its own _next, so a walk standing on it goes on.
      node->_prev = nullptr;
      node->t->cancel();
      removed = true;
    }
    node = next;
  }
  return removed;
}

const TouchList& GestureManager::getTouches() const {
  if (!_ts) throw std::logic_error("GestureManager: no touch event yet");
  return *_ts;
}

// Null after an event without touches on the target; only before the first event does it throw.
platform::TouchRef GestureManager::getTouch() const {
  if (!_ts) throw std::logic_error("GestureManager: no touch event yet");
  return _t;
}

PropGesture* GestureManager::gestureNode(std::string_view type) const {
  auto it = _ref.find(type);
  return it == _ref.end() ? nullptr : it->second;
}

void GestureManager::onTouched(platform::TouchEvent& event) {
  auto target = _target.lock();
  if (!target || !target->stage()) return;
  // A callback may release the last other owner of this manager; this reference keeps it alive
  // until the method ends.
  std::shared_ptr<GestureManager> self = shared_from_this();
  TouchList touches = event.getTouches(target.get());
  // The walk uses the local list, so it is unaffected if a callback leads to another event that
  // replaces the stored one.
  _ts = touches;
  _t = touches.empty() ? nullptr : touches.front();
  if (_t && _t->phase() == platform::TouchPhase::Began) {
    startGlobalX = _t->globalX();
    startGlobalY = _t->globalY();
  }
  loopGesture(touches, touches.size());
  // Called after the recognizers and for every event that gets this far, even one that a
  // recognized gesture has consumed.
  Value onTouch = _vars.get("onTouch");
  if (onTouch.isFunction()) {
    Value list = Value::array();
    for (const auto& t : touches) list.push(Value(t));
    onTouch.call({list});
  }
}

void GestureManager::loopGesture(const TouchList& touches, size_t count) {
  PropGesture* head = _firstG;
  if (!head) return;
  // Looking at the head is enough, because a continuous gesture that takes over is moved there.
  // Unless simultaneous gestures are allowed, it then gets the events alone until updateValue
  // answers false.
  if (head->isRecognized()) {
    if (!head->isContinuous()) {
      head->setRecognized(false);
      if (!_allowSimultaneous) return;  // the event is consumed
    } else if (!_allowSimultaneous) {
      head->setRecognized(head->recognizer().updateValue(touches));
      return;
    }
  }

  // The move to the head waits until the walk is over, as relinking the node earlier would change
  // which nodes come next.
  PropGesture* promote = nullptr;
  // A node's success drops the hold of the node waiting for it.
  auto dropWaitingHold = [](PropGesture* node) {
    // Otherwise a later failure report could still fire the waiting gesture although the awaited
    // one has succeeded.
    if (node->waitingNode() && node->waitingNode()->isHeld()) node->waitingNode()->setHeld(false);
  };
  // Recognizes a node; answers whether the walk stops.
  auto recognize = [&](PropGesture* node) {
    dropWaitingHold(node);
    node->recognizer().executeGesturRecognizedCallback();
    if (node->isContinuous()) {
      node->setRecognized(true);
      node->recognizer().updateValue(touches);
      if (!_allowSimultaneous) promote = node;
    }
    // Without simultaneous gestures the first one recognized ends the walk, so the order of the
    // list is the order of preference.
    return !_allowSimultaneous;
  };

  for (PropGesture* node = _firstG; node; node = node->next()) {
    const Value& filter = node->recognizer()._shouldReceiveTouch;
    // A filter that answers false ends the whole walk, so the nodes behind this one aren't asked
    // either.
    if (filter.isFunction() && !filter.call().truthy()) break;

    bool checked = false;
    bool ok = false;
    // Only too many touches are sorted out here: a node for one touch is skipped when there are
    // two, but a node for two is still checked with one and has to reject that itself.
    if (node->touchesRequired() < static_cast<int>(count)) {
      if (!node->waitingNode()) continue;  // to the failure check only when a node waits for this one
    } else {
      checked = true;
      ok = node->recognizer().checkGesture(touches);
    }

    if (checked && ok) {
      dropWaitingHold(node);
      PropGesture* awaited = node->awaitedNode();
      if (!awaited) {
        if (recognize(node)) break;
      } else if (awaited->isRecognized()) {
        // Clearing the flag makes the suppression count once; a continuous gesture keeps it and
        // goes on suppressing.
        if (!awaited->isContinuous()) awaited->setRecognized(false);  // this one is suppressed
      } else if (awaited->hasFailed()) {
        // The failure is used up here, so the next attempt has to wait for a fresh one.
        awaited->setFailed(false);
        if (node->waitingNode()) node->setRecognized(true);
        if (recognize(node)) break;
      } else {
        // The awaited gesture is still undecided. For a tap waiting for a double tap, the first
        // lift ends here, and the tap's callback runs when the double tap's timer reports failure.
        node->setHeld(true);
      }
      continue;
    }

    // Failure check: a failed node releases the node held waiting for it.
    if (PropGesture* waiting = node->waitingNode()) {
      // The node takes over the recognizer's own flag, which may have been set between events or
      // by the check just made.
      node->setFailed(node->recognizer()._failed);
      if (node->hasFailed() && waiting->isHeld()) {
        waiting->recognizer().executeGesturRecognizedCallback();
        if (waiting->isContinuous()) {
          waiting->recognizer().updateValue(touches);
          waiting->setRecognized(true);
        }
        node->setFailed(false);
        waiting->setHeld(false);
        break;
      }
    }
  }

  if (promote && !_allowSimultaneous) moveToHead(promote);
}

// Lets a recognizer settle its outcome outside the walk, for instance from a timer. A failure
// matters only if another node waits for this one; otherwise it has no effect.
void GestureManager::gestureRecognizerStateChange(std::string_view name, bool value) {
  PropGesture* node = gestureNode(name);
  if (!node) throw std::logic_error("GestureManager: no recognizer of type \"" + std::string(name) + "\"");
  std::shared_ptr<GestureManager> self = shared_from_this();
  if (PropGesture* waiting = node->waitingNode()) {
    if (value) {
      node->recognizer().executeGesturRecognizedCallback();
      waiting->setHeld(false);
      node->setRecognized(true);
      moveToHead(node);
    } else {
      // If the waiting node isn't held yet, this mark stays, and its next match fires at once
      // instead of being held.
      node->setFailed(true);
      if (waiting->isHeld()) {
        waiting->recognizer().executeGesturRecognizedCallback();
        if (waiting->isContinuous()) waiting->setRecognized(true);
        node->setFailed(false);
        waiting->setHeld(false);
      }
    }
  } else if (value) {
    node->recognizer().executeGesturRecognizedCallback();
    node->setRecognized(true);
    moveToHead(node);
  }
}

void GestureManager::moveToHead(PropGesture* node) {
  PropGesture* found = _firstG;
  while (found && found != node) found = found->_next;
  // A node that was removed is not found and must not be linked in again; the head needs no move.
  if (!found || found == _firstG) return;
  if (node->_prev) node->_prev->_next = node->_next;
  if (node->_next) node->_next->_prev = node->_prev;
  _firstG->_prev = node;
  node->_next = _firstG;
  node->_prev = nullptr;
  _firstG = node;
}

void GestureManager::cancelAll() {
  // Goes through nodes_ and not the list, so removed nodes are reset and cancelled as well.
  for (const auto& node : nodes_) {
    node->resetState();
    node->recognizer().cancel();
  }
}

}  // namespace vornGesture
