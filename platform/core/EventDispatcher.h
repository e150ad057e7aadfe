#pragma once
// String-typed events with bubbling along a parent chain (display objects
// override bubbleParent()). One subscription per (type, listener). Listeners
// are Callables: callable_mp(this, &Foo::onEvent) is removed by the same
// expression and dropped once its owner is gone; makeListener wraps a plain
// function as a handle that compares equal only to its own copies.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Callable.h"
#include "platform/core/Object.h"
#include "platform/core/Value.h"

namespace platform {

class EventDispatcher;

class Event : public Object {
  PLATFORM_OBJECT(Event)
 public:
  explicit Event(std::string type, bool bubbles = false, Value data = Value())
      : type_(std::move(type)), bubbles_(bubbles), data_(std::move(data)) {}

  const std::string& type() const { return type_; }
  bool bubbles() const { return bubbles_; }
  const Value& data() const { return data_; }
  void setData(Value d) { data_ = std::move(d); }
  EventDispatcher* target() const { return target_; }
  EventDispatcher* currentTarget() const { return currentTarget_; }

  void stopPropagation() { stopsPropagation_ = true; }
  void stopImmediatePropagation() { stopsPropagation_ = stopsImmediatePropagation_ = true; }
  bool propagationStopped() const { return stopsPropagation_; }
  bool immediatePropagationStopped() const { return stopsImmediatePropagation_; }
  // Default action cancelling, for cancelable events such as text input.
  void preventDefault() { defaultPrevented_ = true; }
  bool isDefaultPrevented() const { return defaultPrevented_; }

  // Lets an event object be dispatched again (pooled events).
  void reset(std::string type, bool bubbles, Value data = Value());

 private:
  friend class EventDispatcher;
  std::string type_;
  bool bubbles_;
  Value data_;
  EventDispatcher* target_ = nullptr;
  EventDispatcher* currentTarget_ = nullptr;
  bool stopsPropagation_ = false;
  bool stopsImmediatePropagation_ = false;
  bool defaultPrevented_ = false;
};

using EventHandler = std::function<void(Event&)>;
using Listener = Callable<void(Event&)>;
inline Listener makeListener(EventHandler fn) { return Listener::function(std::move(fn)); }

class EventDispatcher : public Object {
  PLATFORM_OBJECT(EventDispatcher)
 public:
  ~EventDispatcher() override;

  // Adding the same listener twice for a type keeps one subscription.
  void addEventListener(const std::string& type, const Listener& listener);
  // Convenience: makes a listener, adds it and returns it for removal.
  Listener on(const std::string& type, EventHandler fn);
  void removeEventListener(const std::string& type, const Listener& listener);
  // Removes every listener of a type, or of every type when type is empty.
  void removeEventListeners(const std::string& type = {});
  bool hasEventListener(const std::string& type) const;
  // True when this object or a bubble parent listens (for bubbling types).
  bool willTrigger(const std::string& type) const;

  // Delivers to this object and, when the event bubbles, to each bubble
  // parent in turn. Each object's delivery walks the listeners it had when
  // the delivery reached it: one removed meanwhile is not called, one added
  // (or removed and added again) meanwhile waits for the next event.
  void dispatchEvent(Event& event);
  void dispatchEventWith(const std::string& type, bool bubbles = false, const Value& data = Value());

  virtual EventDispatcher* bubbleParent() const { return nullptr; }

 protected:
  // Delivery to this object's own listeners only.
  void invokeListeners(Event& event);

  // This object listening to its own events with one of its methods. The
  // listener lives in this object's own table only, so it needs no owner and
  // may be added in a constructor; the same (type, method) removes it.
  template <class T>
  [[nodiscard]] Listener ownListener(void (T::*method)(Event&)) {
    return Listener::ownMethod(static_cast<T*>(this), method);
  }
  template <class T>
  void addOwnListener(const std::string& type, void (T::*method)(Event&)) {
    addEventListener(type, ownListener(method));
  }
  template <class T>
  void removeOwnListener(const std::string& type, void (T::*method)(Event&)) {
    removeEventListener(type, ownListener(method));
  }

 private:
  // One subscription: the serial tells a listener added again from the one
  // a delivery in progress started with.
  struct Subscription {
    Listener listener;
    uint64_t serial = 0;
  };
  std::map<std::string, std::vector<Subscription>, std::less<>> listeners_;
  uint64_t nextSerial_ = 0;
};

}  // namespace platform
