/*
 * Connects the runtime to the shared context objects. Declaring the extension registers its entry
 * functions, and the initializer among them hands over the context functions. For a new stage
 * context, a table lookup by type finds the shared object, which is bound to that context and
 * stored as its native data; the finalizer reads that data back to decide whether to dispose the
 * object.
 */
#include "bridge/native/ExtensionEntry.h"

#include <string>
#include <string_view>

#include "bridge/native/BaseContext.h"
#include "bridge/native/FFmpegContext.h"
#include "bridge/native/InteractiveContext.h"
#include "bridge/native/RecorderContext.h"
#include "bridge/native/WebViewContext.h"
#include "platform/core/RunLoop.h"
#include "platform/extension/ExtensionRegistry.h"

namespace kestrova::native {

namespace {

using platform::trace;

struct ContextClass {
  const char* type;
  BaseContext& (*sharedManager)();  // null: the class is not built yet
};

// The lambdas turn each class's own reference into a BaseContext reference, so one pointer type
// fits every row, and an object is made only when its type is first asked for.
const ContextClass kContextClasses[] = {
    {"interactive", []() -> BaseContext& { return InteractiveContext::sharedManager(); }},
    {"ffmpeg", []() -> BaseContext& { return FFmpegContext::sharedManager(); }},
    {"recorder", []() -> BaseContext& { return RecorderContext::sharedManager(); }},
    {"webview", []() -> BaseContext& { return WebViewContext::sharedManager(); }},
    {"comment", nullptr},
};

// Folds only A to Z, independent of the locale: "WebView" equals "webview", while bytes outside
// ASCII must match exactly.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

void declareExtension() {
  platform::ExtensionRegistry::declare(EXTENSION_ID, extensionExtInitializer, extensionExtFinalizer);
}

void extensionExtInitializer(void** extDataToSet, FREContextInitializer* ctxInitializerToSet,
                             FREContextFinalizer* ctxFinalizerToSet) {
  trace("Entering extensionExtInitializer()");
  *extDataToSet = nullptr;
  *ctxInitializerToSet = ContextInitializer;
  *ctxFinalizerToSet = ContextFinalizer;
  trace("Exiting extensionExtInitializer()");
}

void extensionExtFinalizer(void*) {
  trace("Entering extensionExtFinalizer()");
  trace("Exiting extensionExtFinalizer()");
}

void ContextInitializer(void*, const char* ctxType, FREContext ctx, uint32_t* numFunctionsToSet,
                        const FRENamedFunction** functionsToSet) {
  // Building a string from a null pointer is undefined, so a null type becomes empty text.
  const std::string type = ctxType ? ctxType : "";
  trace("Entering ContextInitializer() ctxType:=" + type);
  for (const ContextClass& c : kContextClasses) {
    if (!equalsIgnoringAsciiCase(type, c.type)) continue;
    // A null entry ends the search like an unknown type: no native data is set and both outputs
    // keep what the caller put in them.
    if (!c.sharedManager) break;
    BaseContext& object = c.sharedManager();
    object.freContext = ctx;  // the newest context of the type receives the events
    // Stored as a BaseContext pointer and cast back to exactly that type in ContextFinalizer; the
    // two must stay the same.
    FRESetContextNativeData(ctx, &object);
    *numFunctionsToSet = object.numFunctionsToTest;
    *functionsToSet = object.functionsToSet;
    return;
  }
  trace("Exiting ContextInitializer() ctxType:=" + type);
}

void ContextFinalizer(FREContext ctx) {
  trace("Entering ContextFinalizer()");
  void* data = nullptr;
  if (FREGetContextNativeData(ctx, &data) == FRE_OK && data) {
    BaseContext* object = static_cast<BaseContext*>(data);
    // If A and then B were bound to one object, finalizing A finds freContext equal to B and
    // leaves the object alone.
    if (object->freContext == ctx) object->dispose();
  }
  trace("Exiting ContextFinalizer()");
}

}  // namespace kestrova::native
