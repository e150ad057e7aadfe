#pragma once
// The entry of the native extension "com.kestrova.ane.extension": its two
// extension-level functions, the context initializer that binds each stage
// context to the shared context object of its type, and the context
// finalizer. declareExtension() makes the extension known to the runtime
// (its descriptor: the id and the two entry functions).
//
// Context types, matched in this order ignoring ASCII letter case:
// "interactive", "ffmpeg", "recorder", "webview", "comment". A type that
// matches none, or whose context class is not part of this library yet
// ("recorder"), gets a context without functions.
// The finalizer disposes the context object only when the stage context being
// finalized is the object's newest binding, so an older context going never
// tears down what a newer one of the same type owns.

#include <cstdint>

#include "platform/extension/NativeInterface.h"

namespace kestrova::native {

constexpr const char* EXTENSION_ID = "com.kestrova.ane.extension";

void declareExtension();

void extensionExtInitializer(void** extDataToSet, FREContextInitializer* ctxInitializerToSet,
                             FREContextFinalizer* ctxFinalizerToSet);
void extensionExtFinalizer(void* extData);
void ContextInitializer(void* extData, const char* ctxType, FREContext ctx, uint32_t* numFunctionsToSet,
                        const FRENamedFunction** functionsToSet);
void ContextFinalizer(FREContext ctx);

}  // namespace kestrova::native
