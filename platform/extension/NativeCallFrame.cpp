/*
 * Links the frames of a thread into a stack through innermost and outer_, and hands out the
 * addresses of stored values as objects.
 */
#include "platform/extension/NativeCallFrame.h"

namespace platform {

namespace {
thread_local NativeCallFrame* innermost = nullptr;
}

NativeCallFrame::NativeCallFrame() : outer_(innermost) { innermost = this; }

// Restoring outer_ is right as long as frames end in reverse order of creation, as stack objects
// do.
NativeCallFrame::~NativeCallFrame() { innermost = outer_; }

FREObject NativeCallFrame::add(Value value) {
  values_.push_back(std::move(value));
  const Value* p = &values_.back();
  objects_.insert(p);
  return reinterpret_cast<FREObject>(const_cast<Value*>(p));
}

const Value* NativeCallFrame::valueOf(FREObject object) const {
  // Membership is tested on the bare address, so an unknown pointer is not dereferenced.
  if (!object || !objects_.count(object)) return nullptr;
  return reinterpret_cast<const Value*>(object);
}

NativeCallFrame* NativeCallFrame::current() { return innermost; }

const Value* NativeCallFrame::find(FREObject object) {
  for (const NativeCallFrame* f = innermost; f; f = f->outer_)
    if (const Value* v = f->valueOf(object)) return v;
  return nullptr;
}

}  // namespace platform
