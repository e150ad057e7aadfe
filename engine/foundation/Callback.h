#pragma once
// One callback of the engine's callback lists and ticker (Listeners,
// Ticker): a platform::Callable taking the call's arguments, bound weakly to
// its owner (callable_mp, callable_fn), or a function Value (script
// functions, owned by nobody). Two callbacks are the same when their
// Callables compare equal or their Values are the same function; every null
// callback is the same. A null callback calls nothing, and a callback whose
// owner is gone is no longer alive and calls nothing either.

#include "platform/core/Callable.h"
#include "platform/core/Value.h"

namespace tarvine {

class Callback {
 public:
  using Call = platform::Callable<void(const platform::ValueList&)>;

  Callback() = default;
  Callback(Call call) : call_(std::move(call)) {}  // NOLINT: converts like the Callable it holds
  template <class F>
  Callback(platform::BoundFunction<F> bound) : call_(Call(std::move(bound))) {}  // NOLINT
  // A null or undefined Value is the null callback; any other Value is
  // called as a function (a Value that is none throws when called).
  Callback(platform::Value fn);  // NOLINT

  bool isNull() const { return !call_ && fn_.isNullish(); }
  // False once a bound owner is gone; a null callback and a Value stay alive.
  bool alive() const { return call_ ? call_.alive() : true; }
  void operator()(const platform::ValueList& args) const;
  bool operator==(const Callback& other) const;
  bool operator!=(const Callback& other) const { return !(*this == other); }

 private:
  Call call_;
  platform::Value fn_;
};

}  // namespace tarvine
