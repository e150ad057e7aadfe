#pragma once
// Callable: the project's one rule for calls to objects that may be gone.
//
// A Callable<R(A...)> is a call bound weakly to an owner. Calling it after the
// owner was destroyed does nothing and returns R(); while the call runs the
// owner is kept alive, so a handler may drop the last outside reference to its
// own object without destroying it under its feet. Two Callables compare equal
// when they name the same owner and the same method, so a subscription made
// from callable_mp(this, &Foo::onTap) is removed by passing the same
// expression again; bound lambdas and plain functions compare by identity (the
// copy that was registered).
//
//   loop.setTimeout(500, platform::callable_mp(this, &Slider::endProgress));
//   row->addEventListener("click", platform::callable_mp(this, &Dialog::onRowClick));
//   stage->addEventListener("enterFrame", platform::callable_fn(this, [this](Event& e) { ... }));
//
// Owners are objects held by std::shared_ptr: classes deriving from
// std::enable_shared_from_this (every platform::Object) are bound from `this`;
// any other class from its shared_ptr. Binding to an object that no shared_ptr
// owns yet (inside its constructor) throws std::logic_error: bind in an
// initializer that runs after construction instead.
//
// The run loop, event dispatchers, Listeners and the Ticker take Callables and
// drop the entries whose owner is gone, so nothing has to be unregistered by
// hand in a destructor for safety (dispose still unregisters to stop work).

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace platform {

namespace callable_detail {
uint64_t nextSerial();

template <class T>
std::weak_ptr<const void> weakOwnerOf(T* self) {
  if (self == nullptr) throw std::logic_error("callable bound to a null owner");
  std::weak_ptr<const void> w = self->weak_from_this();
  if (w.expired()) throw std::logic_error("callable bound to an object no shared_ptr owns yet");
  return w;
}

// Equality key of a bound method: the method pointer's bytes and its type.
struct MethodKey {
  unsigned char bytes[2 * sizeof(void*)] = {};
  const std::type_info* type = nullptr;
  template <class M>
  static MethodKey of(M m) {
    static_assert(sizeof(M) <= sizeof(bytes), "method pointer too large");
    MethodKey k;
    std::memcpy(k.bytes, &m, sizeof(M));
    k.type = &typeid(M);
    return k;
  }
  bool operator==(const MethodKey& o) const {
    return type == o.type && (type == nullptr || std::memcmp(bytes, o.bytes, sizeof(bytes)) == 0);
  }
};
}  // namespace callable_detail

template <class Sig>
class Callable;

template <class R, class... A>
class Callable<R(A...)> {
 public:
  using Function = std::function<R(A...)>;

  Callable() = default;

  // A call owned by nobody: always live, equal only to its own copies.
  [[nodiscard]] static Callable function(Function fn) {
    Callable c;
    if (fn) {
      c.fn_ = std::make_shared<Function>(std::move(fn));
      c.serial_ = callable_detail::nextSerial();
    }
    return c;
  }

  // A call that lives as long as `owner`; fn runs only while it does.
  // Equal only to its own copies.
  [[nodiscard]] static Callable bound(std::weak_ptr<const void> owner, Function fn) {
    Callable c;
    c.owner_ = std::move(owner);
    c.owned_ = true;
    c.fn_ = std::make_shared<Function>(std::move(fn));
    c.serial_ = callable_detail::nextSerial();
    return c;
  }

  // owner + method: equal to every Callable made from the same pair.
  template <class T, class M>
  [[nodiscard]] static Callable method(std::weak_ptr<const void> owner, T* self, M m) {
    Callable c;
    c.owner_ = std::move(owner);
    c.owned_ = true;
    c.self_ = static_cast<const void*>(self);
    c.method_ = callable_detail::MethodKey::of(m);
    c.fn_ = std::make_shared<Function>([self, m](A... args) -> R { return (self->*m)(std::forward<A>(args)...); });
    return c;
  }

  // An object's call of one of its own methods, owned by nobody: always live,
  // equal to every such call of the same object and method. Only the object
  // itself may keep it (EventDispatcher::addOwnListener), which is why it can
  // be made in a constructor.
  template <class T, class M>
  [[nodiscard]] static Callable ownMethod(T* self, M m) {
    Callable c = method(std::weak_ptr<const void>(), self, m);
    c.owned_ = false;
    return c;
  }

  void reset() { *this = Callable(); }

  // Empty: not callable, equal only to other empty Callables.
  explicit operator bool() const { return static_cast<bool>(fn_); }
  // False once the owner is gone (or when empty).
  bool alive() const { return fn_ && (!owned_ || !owner_.expired()); }
  bool owned() const { return owned_; }

  // Runs the call while the owner is alive; otherwise returns R().
  R operator()(A... args) const {
    std::shared_ptr<Function> fn = fn_;  // the call may replace or drop this Callable
    if (!fn) return R();
    if (!owned_) return (*fn)(std::forward<A>(args)...);
    std::shared_ptr<const void> keep = owner_.lock();
    if (!keep) return R();
    return (*fn)(std::forward<A>(args)...);
  }

  bool operator==(const Callable& o) const {
    if (!fn_ || !o.fn_) return !fn_ && !o.fn_;
    if (serial_ != 0 || o.serial_ != 0) return serial_ == o.serial_;
    return self_ == o.self_ && method_ == o.method_ && !owner_.owner_before(o.owner_) &&
           !o.owner_.owner_before(owner_);
  }
  bool operator!=(const Callable& o) const { return !(*this == o); }

 private:
  std::weak_ptr<const void> owner_;
  bool owned_ = false;
  const void* self_ = nullptr;
  callable_detail::MethodKey method_;
  uint64_t serial_ = 0;
  std::shared_ptr<Function> fn_;  // shared by copies, so a stateful lambda keeps one state
};

// callable_mp(this, &T::method): bound weakly to `self`, equal to every other
// callable_mp of the same object and method.
template <class T, class R, class... A>
[[nodiscard]] Callable<R(A...)> callable_mp(T* self, R (T::*m)(A...)) {
  return Callable<R(A...)>::method(callable_detail::weakOwnerOf(self), self, m);
}
template <class T, class R, class... A>
[[nodiscard]] Callable<R(A...)> callable_mp(const T* self, R (T::*m)(A...) const) {
  return Callable<R(A...)>::method(callable_detail::weakOwnerOf(self), self, m);
}
template <class T, class R, class... A>
[[nodiscard]] Callable<R(A...)> callable_mp(const std::shared_ptr<T>& self, R (T::*m)(A...)) {
  return Callable<R(A...)>::method(std::weak_ptr<const void>(self), self.get(), m);
}

// callable_fn(this, lambda): a lambda that runs only while `self` lives. It
// may capture `this`; it is never called once the owner is gone. The result
// converts to the Callable type the receiving parameter names; write
// callable_fn<Sig>(...) where no such type is at hand.
template <class F>
struct BoundFunction {
  std::weak_ptr<const void> owner;
  F fn;
  template <class R, class... A>
  operator Callable<R(A...)>() const& {
    return Callable<R(A...)>::bound(owner, fn);
  }
  template <class R, class... A>
  operator Callable<R(A...)>() && {
    return Callable<R(A...)>::bound(std::move(owner), std::move(fn));
  }
};
template <class T, class F>
[[nodiscard]] BoundFunction<std::decay_t<F>> callable_fn(T* self, F&& fn) {
  return {callable_detail::weakOwnerOf(self), std::forward<F>(fn)};
}
template <class T, class F>
[[nodiscard]] BoundFunction<std::decay_t<F>> callable_fn(const std::shared_ptr<T>& self, F&& fn) {
  return {std::weak_ptr<const void>(self), std::forward<F>(fn)};
}
template <class Sig, class T, class F>
[[nodiscard]] Callable<Sig> callable_fn(T* self, F&& fn) {
  return Callable<Sig>::bound(callable_detail::weakOwnerOf(self), std::forward<F>(fn));
}

}  // namespace platform
