/*
 * Calls or compares a callback held as a bound Callable or a function Value, testing the Callable
 * first.
 */
#include "engine/foundation/Callback.h"

namespace tarvine {

Callback::Callback(platform::Value fn) {
  // A nullish Value is dropped here, so such a callback counts as null.
  if (!fn.isNullish()) fn_ = std::move(fn);
}

void Callback::operator()(const platform::ValueList& args) const {
  if (call_) {
    call_(args);
  } else if (!fn_.isNullish()) {
    platform::Value fn = fn_;  // the call may drop the entry holding this callback
    fn.call(args);
  }
}

bool Callback::operator==(const Callback& other) const {
  if (isNull() || other.isNull()) return isNull() && other.isNull();
  if (call_ || other.call_) return call_ == other.call_;
  return fn_.strictEquals(other.fn_);
}

}  // namespace tarvine
