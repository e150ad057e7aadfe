#pragma once
// The native side of the extension interface: what a native extension library
// sees of the runtime. An extension declares two entry points (an extension
// initializer and finalizer, see ExtensionRegistry); its initializer hands the
// runtime a context initializer and finalizer. Each stage-side
// ExtensionContext is bound by the context initializer to a table of named
// native functions, which the stage then calls by name.
//
// Handles:
// - FREContext names one stage-side context. It stays a valid value for ever;
//   once that context is gone, functions given it fail (or, for status
//   events, drop the event) instead of touching freed memory.
// - FREObject is a value of the stage handed to or made by native code during
//   one call of a native function; it is valid only until that call returns.
//   A native function returns null (the stage reads null) or an object made by
//   the FRENewObjectFrom... functions during the same call (or one of its
//   arguments); anything else makes the stage's call fail with error 3502.
//
// Every function runs on the main thread only, except
// FREDispatchStatusEventAsync, which may be called from any thread: the event
// is queued and delivered on the main run loop after the current work returns.

#include <cstdint>

struct FREContextHandle;
struct FREObjectHandle;
using FREContext = FREContextHandle*;
using FREObject = FREObjectHandle*;

enum FREResult {
  FRE_OK = 0,
  FRE_NO_SUCH_NAME,
  FRE_INVALID_OBJECT,  // not a live object of the current call
  FRE_TYPE_MISMATCH,   // the value is not of the asked kind, or out of range
  FRE_INVALID_ARGUMENT,
  FRE_WRONG_THREAD,
  FRE_ILLEGAL_STATE,  // no call in progress, or the context is gone
};

// A native function: the calling context, the function data of its table
// entry, and the stage's arguments.
using FREFunction = FREObject (*)(FREContext ctx, void* functionData, uint32_t argc, FREObject argv[]);

// One entry of a context's function table. The runtime copies the entries
// when it binds a context; the name is matched exactly.
struct FRENamedFunction {
  const char* name;
  void* functionData;
  FREFunction function;
};

// Called when the stage creates a context of the extension. The runtime has
// preset the two out-parameters to no functions; an initializer that does not
// write them leaves a context without functions.
using FREContextInitializer = void (*)(void* extData, const char* ctxType, FREContext ctx,
                                       uint32_t* numFunctionsToSet, const FRENamedFunction** functionsToSet);
// Called once when a stage context is disposed or destroyed.
using FREContextFinalizer = void (*)(FREContext ctx);
// The extension's entry points, called once when it is loaded and unloaded.
using FREInitializer = void (*)(void** extDataToSet, FREContextInitializer* ctxInitializerToSet,
                                FREContextFinalizer* ctxFinalizerToSet);
using FREFinalizer = void (*)(void* extData);

// Native data kept with a context for the native side (not read by the runtime).
FREResult FREGetContextNativeData(FREContext ctx, void** nativeData);
FREResult FRESetContextNativeData(FREContext ctx, void* nativeData);

// Whole numbers: succeed only for a stage number that is integral and in range.
FREResult FREGetObjectAsInt32(FREObject object, int32_t* value);
FREResult FREGetObjectAsUint32(FREObject object, uint32_t* value);
FREResult FRENewObjectFromInt32(int32_t value, FREObject* object);
FREResult FRENewObjectFromBool(bool value, FREObject* object);

// Texts are UTF-8. The bytes read stay valid until the current call returns;
// the length does not count the terminating NUL that follows them.
FREResult FREGetObjectAsUTF8(FREObject object, uint32_t* length, const uint8_t** value);
FREResult FRENewObjectFromUTF8(uint32_t length, const uint8_t* value, FREObject* object);

// Arrays of the stage.
FREResult FREGetArrayLength(FREObject arrayOrVector, uint32_t* length);
FREResult FREGetArrayElementAt(FREObject arrayOrVector, uint32_t index, FREObject* value);

// Sends a "status" event with this code and level to the stage context.
// Thread-safe; the event arrives on a later turn of the main run loop and is
// dropped when the context is disposed or gone by then.
FREResult FREDispatchStatusEventAsync(FREContext ctx, const uint8_t* code, const uint8_t* level);
