#pragma once
// The stage's end of a native extension: a context made from the extension's
// id and a context type. The extension's context initializer binds it to a
// table of named native functions; call(name, args) runs one of them on the
// calling (main) thread and returns its result, and status events the native
// side sends arrive as StatusEvent ("status") on a later turn of the main run
// loop.
//
// A call fails with ExtensionError 3500 when the context has no function of
// that name, 3501 once the context is disposed, and 3502 when the native
// function returns an object that is not a value of the runtime. dispose()
// (or destruction, for a context never disposed) runs the extension's context
// finalizer once; afterwards status events for the context are dropped.

#include <map>
#include <memory>
#include <string>

#include "platform/core/EventDispatcher.h"
#include "platform/core/Value.h"
#include "platform/extension/NativeInterface.h"

namespace platform {

class ExtensionContext : public EventDispatcher {
  PLATFORM_OBJECT(ExtensionContext)
  struct Passkey {};

 public:
  // Null when no extension with that id is declared (ExtensionRegistry). Any
  // context type is accepted: a type the extension does not know gives a
  // context without functions.
  static std::shared_ptr<ExtensionContext> createExtensionContext(const std::string& extensionID,
                                                                  const std::string& contextType);

  ExtensionContext(Passkey, std::string extensionID, std::string contextType);
  ~ExtensionContext() override;

  Value call(const std::string& functionName, const ValueList& args = {});
  void dispose();
  bool isDisposed() const { return disposed_; }
  const std::string& extensionID() const { return extensionID_; }
  const std::string& contextType() const { return contextType_; }

  // The runtime's side, used by the native interface functions.
  FREContext handle() const;
  // The live context of a handle; null once it is destroyed (main thread only).
  static ExtensionContext* fromHandle(FREContext ctx);
  // True on the thread that made the first context (the main thread).
  static bool onMainThread();
  void* nativeData() const { return nativeData_; }
  void setNativeData(void* data) { nativeData_ = data; }
  // Dispatches a status event now; nothing once disposed.
  void deliverStatus(const std::string& code, const std::string& level);

 private:
  struct Function {
    FREFunction function;
    void* functionData;
  };
  void finalize();

  std::string extensionID_;
  std::string contextType_;
  uint64_t id_;
  void* nativeData_ = nullptr;
  bool disposed_ = false;
  bool finalized_ = false;
  FREContextFinalizer finalizer_ = nullptr;
  std::map<std::string, Function, std::less<>> functions_;
};

}  // namespace platform
