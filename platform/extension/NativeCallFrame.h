#pragma once
// The objects of one native call: the stage's arguments and every object the
// native side makes while the call runs. A frame lives on the stack of the
// thread making the call (calls may nest); an FREObject is the address of a
// value held by a frame on that stack and is valid only while the frame is.
// Used by ExtensionContext and the native interface functions.

#include <deque>
#include <unordered_set>

#include "platform/core/Value.h"
#include "platform/extension/NativeInterface.h"

namespace platform {

class NativeCallFrame {
 public:
  NativeCallFrame();
  ~NativeCallFrame();
  NativeCallFrame(const NativeCallFrame&) = delete;
  NativeCallFrame& operator=(const NativeCallFrame&) = delete;

  FREObject add(Value value);
  // The value of an object of this frame; null when it is not one.
  const Value* valueOf(FREObject object) const;

  // The innermost frame of this thread; null outside every call.
  static NativeCallFrame* current();
  // The value of an object of any live frame of this thread; null when none.
  static const Value* find(FREObject object);

 private:
  std::deque<Value> values_;  // a deque keeps addresses stable as it grows
  std::unordered_set<const void*> objects_;
  NativeCallFrame* outer_;
};

}  // namespace platform
