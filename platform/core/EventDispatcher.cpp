/*
 * Delivers string-typed events to the listeners of a dispatcher and, when they bubble, to those of
 * its parents. dispatchEvent fixes the chain of dispatchers first, then runs invokeListeners on
 * each, which sets the event's current target and obeys its stop flags. Subscriptions are kept per
 * type and carry a serial, so handlers may add and remove listeners while a delivery walks its own
 * copy of the list. The class tables make events and dispatchers usable from scripts.
 */
#include "platform/core/EventDispatcher.h"

#include <algorithm>

#include "platform/core/MethodBind.h"

namespace platform {

namespace {
// A target of an event as a script value. Only while the event is being
// delivered (it has a current target) are its targets known to be alive;
// before and after that they read as null.
Value dispatcherValue(const Event& e, EventDispatcher* d) {
  // target_ is a raw pointer that stays set after the delivery, while dispatchEvent clears
  // currentTarget_, so a null current target means that d must not be dereferenced.
  if (!d || !e.currentTarget()) return Value(nullptr);
  if (auto shared = d->weak_from_this().lock()) return Value(shared);
  return Value(nullptr);
}
}  // namespace

const ClassInfo& Event::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<Event>("Event", &Object::staticClassInfo())
          .custom("type", [](const Event& e) { return Value(e.type()); })
          .custom("bubbles", [](const Event& e) { return Value(e.bubbles()); })
          .custom("data", [](const Event& e) { return e.data(); })
          .custom("target", [](const Event& e) { return dispatcherValue(e, e.target()); })
          .custom("currentTarget", [](const Event& e) { return dispatcherValue(e, e.currentTarget()); })
          .method("stopPropagation", platform::bindMethod(&Event::stopPropagation))
          .method("stopImmediatePropagation", platform::bindMethod(&Event::stopImmediatePropagation))
          .method("preventDefault", platform::bindMethod(&Event::preventDefault))
          .build();
  return info;
}

void Event::reset(std::string type, bool bubbles, Value data) {
  type_ = std::move(type);
  bubbles_ = bubbles;
  data_ = std::move(data);
  target_ = currentTarget_ = nullptr;
  // dispatchEvent does not clear these flags itself; left set, a stopped event would end its next
  // delivery after the first listener or the first dispatcher.
  stopsPropagation_ = stopsImmediatePropagation_ = defaultPrevented_ = false;
}

const ClassInfo& EventDispatcher::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<EventDispatcher>("EventDispatcher", &Object::staticClassInfo())
                                    .method("hasEventListener", platform::bindMethod(&EventDispatcher::hasEventListener, std::string()))
                                    .method("dispatchEventWith", platform::bindMethod(&EventDispatcher::dispatchEventWith, std::string(), false,
                                          Value()))
                                    .build();
  return info;
}

EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::addEventListener(const std::string& type, const Listener& listener) {
  if (!listener) return;
  auto& list = listeners_[type];
  // Equality is that of Callable: the same owner and method added twice is one subscription, while
  // two separate wraps of one function differ and both stay.
  if (std::none_of(list.begin(), list.end(), [&](const Subscription& s) { return s.listener == listener; }))
    list.push_back({listener, ++nextSerial_});
}

Listener EventDispatcher::on(const std::string& type, EventHandler fn) {
  // Each call wraps fn under a new serial, so removeEventListener needs the returned handle;
  // wrapping the same function again does not match it.
  Listener l = makeListener(std::move(fn));
  addEventListener(type, l);
  return l;
}

void EventDispatcher::removeEventListener(const std::string& type, const Listener& listener) {
  auto it = listeners_.find(type);
  if (it == listeners_.end()) return;
  auto& list = it->second;
  std::erase_if(list, [&](const Subscription& s) { return s.listener == listener; });
  // This destroys the list itself, which is why invokeListeners looks the type up again before
  // each call.
  if (list.empty()) listeners_.erase(it);
}

void EventDispatcher::removeEventListeners(const std::string& type) {
  if (type.empty()) listeners_.clear();
  else listeners_.erase(type);
}

// A subscription whose owner is gone still counts here until it is removed.
bool EventDispatcher::hasEventListener(const std::string& type) const {
  auto it = listeners_.find(type);
  return it != listeners_.end() && !it->second.empty();
}

bool EventDispatcher::willTrigger(const std::string& type) const {
  for (const EventDispatcher* d = this; d; d = d->bubbleParent())
    if (d->hasEventListener(type)) return true;
  return false;
}

void EventDispatcher::invokeListeners(Event& event) {
  auto it = listeners_.find(event.type());
  if (it == listeners_.end()) return;
  const std::vector<Subscription> snapshot = it->second;  // listeners may change during delivery
  event.currentTarget_ = this;
  // With A at serial 1 and B at 2, if A removes B and adds it again, B gets serial 3; the copy's 2
  // then matches nothing and B waits for the next event.
  for (const Subscription& s : snapshot) {
    auto cur = listeners_.find(event.type());
    if (cur == listeners_.end()) break;
    // Removed (or removed and added again) since the delivery started: not called.
    if (std::none_of(cur->second.begin(), cur->second.end(),
                     [&](const Subscription& c) { return c.serial == s.serial; }))
      continue;
    if (!s.listener.alive()) {  // its owner is gone: drop the subscription
      // s refers to the copy, so it stays valid when the table entry is erased.
      removeEventListener(event.type(), s.listener);
      continue;
    }
    s.listener(event);
    if (event.immediatePropagationStopped()) break;
  }
}

void EventDispatcher::dispatchEvent(Event& event) {
  // Keep this object (and, when bubbling, its parents) alive while delivering.
  std::vector<std::shared_ptr<Object>> keepAlive;
  // The chain is built before any handler runs, so a handler that changes a parent does not change
  // who receives this event.
  std::vector<EventDispatcher*> chain{this};
  if (event.bubbles())
    for (EventDispatcher* p = bubbleParent(); p; p = p->bubbleParent()) chain.push_back(p);
  for (EventDispatcher* d : chain)
    if (auto self = d->weak_from_this().lock()) keepAlive.push_back(std::move(self));
  event.target_ = this;
  for (EventDispatcher* d : chain) {
    d->invokeListeners(event);
    if (event.propagationStopped()) break;
  }
  // From here on scripts read both targets as null, since the objects are no longer kept alive.
  event.currentTarget_ = nullptr;
}

void EventDispatcher::dispatchEventWith(const std::string& type, bool bubbles, const Value& data) {
  // Saves building an event nobody would receive; a bubbling one must ask the parents too.
  if (!bubbles && !hasEventListener(type)) return;
  if (bubbles && !willTrigger(type)) return;
  Event e(type, bubbles, data);
  dispatchEvent(e);
}

}  // namespace platform
