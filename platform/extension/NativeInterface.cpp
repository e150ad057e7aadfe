/*
 * Implements the functions that extensions call to read and make runtime values, with failures
 * reported as an FREResult. The helpers contextOf(), valueOf(), integral() and make() turn handles
 * into objects and hold the shared checks. Functions on objects need a running native call,
 * because objects live in a NativeCallFrame; those on native data need the main thread and an
 * existing context. Status events are queued on the main run loop instead.
 */
#include "platform/extension/NativeInterface.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/extension/ExtensionContext.h"
#include "platform/extension/NativeCallFrame.h"

using platform::ExtensionContext;
using platform::NativeCallFrame;
using platform::Value;

namespace {

FREResult contextOf(FREContext ctx, ExtensionContext** out) {
  // The thread is checked first because fromHandle() reads its table without a lock.
  if (!ExtensionContext::onMainThread()) return FRE_WRONG_THREAD;
  if (!ctx) return FRE_INVALID_ARGUMENT;
  *out = ExtensionContext::fromHandle(ctx);
  // Null here means the context was destroyed; one that is disposed but still exists is accepted.
  return *out ? FRE_OK : FRE_ILLEGAL_STATE;
}

// The value of a live object of this thread's calls.
FREResult valueOf(FREObject object, const Value** out) {
  // Outside a call there is no frame, so the state is at fault; inside one, an object that no live
  // frame holds is invalid.
  if (!NativeCallFrame::current()) return FRE_ILLEGAL_STATE;
  *out = NativeCallFrame::find(object);
  return *out ? FRE_OK : FRE_INVALID_OBJECT;
}

// An integral stage number within [lo, hi].
FREResult integral(FREObject object, double lo, double hi, double* out) {
  const Value* v = nullptr;
  if (FREResult r = valueOf(object, &v); r != FRE_OK) return r;
  if (!v->isNumber()) return FRE_TYPE_MISMATCH;
  const double d = v->toNumber();
  // Refuses instead of rounding or wrapping: 2.5, NaN and, for int32, 2147483648 give
  // FRE_TYPE_MISMATCH. The range check also keeps the callers' casts well defined.
  if (!std::isfinite(d) || std::trunc(d) != d || d < lo || d > hi) return FRE_TYPE_MISMATCH;
  *out = d;
  return FRE_OK;
}

FREResult make(Value value, FREObject* object) {
  if (!object) return FRE_INVALID_ARGUMENT;
  NativeCallFrame* frame = NativeCallFrame::current();
  if (!frame) return FRE_ILLEGAL_STATE;
  *object = frame->add(std::move(value));
  return FRE_OK;
}

}  // namespace

FREResult FREGetContextNativeData(FREContext ctx, void** nativeData) {
  if (!nativeData) return FRE_INVALID_ARGUMENT;
  ExtensionContext* context = nullptr;
  if (FREResult r = contextOf(ctx, &context); r != FRE_OK) return r;
  *nativeData = context->nativeData();
  return FRE_OK;
}

FREResult FRESetContextNativeData(FREContext ctx, void* nativeData) {
  ExtensionContext* context = nullptr;
  if (FREResult r = contextOf(ctx, &context); r != FRE_OK) return r;
  context->setNativeData(nativeData);
  return FRE_OK;
}

FREResult FREGetObjectAsInt32(FREObject object, int32_t* value) {
  if (!value) return FRE_INVALID_ARGUMENT;
  double d = 0;
  FREResult r = integral(object, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), &d);
  // Written on success alone, so a failed read leaves the caller's variable as it was.
  if (r == FRE_OK) *value = static_cast<int32_t>(d);
  return r;
}

FREResult FREGetObjectAsUint32(FREObject object, uint32_t* value) {
  if (!value) return FRE_INVALID_ARGUMENT;
  double d = 0;
  FREResult r = integral(object, 0, std::numeric_limits<uint32_t>::max(), &d);
  if (r == FRE_OK) *value = static_cast<uint32_t>(d);
  return r;
}

FREResult FRENewObjectFromInt32(int32_t value, FREObject* object) {
  return make(Value(static_cast<int>(value)), object);
}

FREResult FRENewObjectFromBool(bool value, FREObject* object) { return make(Value(value), object); }

FREResult FREGetObjectAsUTF8(FREObject object, uint32_t* length, const uint8_t** value) {
  if (!length || !value) return FRE_INVALID_ARGUMENT;
  const Value* v = nullptr;
  if (FREResult r = valueOf(object, &v); r != FRE_OK) return r;
  if (!v->isString()) return FRE_TYPE_MISMATCH;
  // The length reported from this string counts bytes, not characters, and leaves out the closing
  // null byte.
  const std::string& s = v->str();
  *length = static_cast<uint32_t>(s.size());
  *value = reinterpret_cast<const uint8_t*>(s.c_str());
  return FRE_OK;
}

FREResult FRENewObjectFromUTF8(uint32_t length, const uint8_t* value, FREObject* object) {
  if (!value && length > 0) return FRE_INVALID_ARGUMENT;
  // Built from pointer and length, so the text may contain null bytes and needs no terminator.
  return make(Value(std::string(reinterpret_cast<const char*>(value), length)), object);
}

FREResult FREGetArrayLength(FREObject arrayOrVector, uint32_t* length) {
  if (!length) return FRE_INVALID_ARGUMENT;
  const Value* v = nullptr;
  if (FREResult r = valueOf(arrayOrVector, &v); r != FRE_OK) return r;
  if (!v->isArray()) return FRE_TYPE_MISMATCH;
  *length = static_cast<uint32_t>(v->length());
  return FRE_OK;
}

FREResult FREGetArrayElementAt(FREObject arrayOrVector, uint32_t index, FREObject* value) {
  if (!value) return FRE_INVALID_ARGUMENT;
  const Value* v = nullptr;
  if (FREResult r = valueOf(arrayOrVector, &v); r != FRE_OK) return r;
  if (!v->isArray()) return FRE_TYPE_MISMATCH;
  if (index >= v->length()) return FRE_INVALID_ARGUMENT;
  // The element becomes a new object of the innermost frame, so reading one index twice gives two
  // handles, both valid until that frame ends.
  return make(v->at(index), value);
}

FREResult FREDispatchStatusEventAsync(FREContext ctx, const uint8_t* code, const uint8_t* level) {
  // There is no thread check here, unlike in contextOf(): the handle is tested for null alone and
  // looked up later, on the main thread.
  if (!ctx || !code || !level) return FRE_INVALID_ARGUMENT;
  // Owned by nobody: it holds only the handle and two texts, and finds the
  // context (if it still exists) when it runs on the main thread.
  platform::RunLoop::main().postFromThread(
      [ctx, c = std::string(reinterpret_cast<const char*>(code)), l = std::string(reinterpret_cast<const char*>(level))] {
        // When the context is gone the lookup gives null and the event is dropped; for a disposed
        // one deliverStatus() drops it.
        if (ExtensionContext* context = ExtensionContext::fromHandle(ctx)) context->deliverStatus(c, l);
      });
  return FRE_OK;
}
