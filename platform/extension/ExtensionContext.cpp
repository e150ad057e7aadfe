/*
 * Makes extension contexts, runs their native functions and ends them. Native code knows a context
 * by a number that live() maps to the object, so a handle kept past destruction finds nothing
 * instead of a dangling pointer. Creation loads the extension and copies its function table into
 * functions_; call() then wraps the arguments in a NativeCallFrame, runs the function and reads
 * the result back from that frame. dispose() and the destructor share finalize(), whose flag lets
 * the finalizer run once.
 */
#include "platform/extension/ExtensionContext.h"

#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/extension/ExtensionError.h"
#include "platform/extension/ExtensionRegistry.h"
#include "platform/extension/NativeCallFrame.h"
#include "platform/extension/StatusEvent.h"
#include "platform/core/MethodBind.h"

namespace platform {

namespace {

// Never destroyed: contexts held by process-wide objects may go at exit.
std::unordered_map<uint64_t, ExtensionContext*>& live() {
  static auto* table = new std::unordered_map<uint64_t, ExtensionContext*>();
  return *table;
}

// Counts up without reuse, so an old handle cannot come to name a newer context; starting at 1
// keeps handles distinct from null.
uint64_t nextId = 1;

std::thread::id& mainThread() {
  static std::thread::id id;
  return id;
}

}  // namespace

const ClassInfo& ExtensionContext::staticClassInfo() {
  static const auto info =
      ClassBuilder<ExtensionContext>("ExtensionContext", &EventDispatcher::staticClassInfo())
          .method("call",
                  [](ExtensionContext& c, const ValueList& a) {
                    if (a.empty()) return c.call("", {});
                    return c.call(a[0].toString(), ValueList(a.begin() + 1, a.end()));
                  })
          .method("dispose", platform::bindMethod(&ExtensionContext::dispose))
          .build();
  return info;
}

std::shared_ptr<ExtensionContext> ExtensionContext::createExtensionContext(const std::string& extensionID,
                                                                           const std::string& contextType) {
  // The thread that first asks for a context becomes the main thread, even when the extension
  // turns out to be undeclared.
  if (mainThread() == std::thread::id()) mainThread() = std::this_thread::get_id();
  const ExtensionRegistry::Loaded* extension = ExtensionRegistry::load(extensionID);
  if (!extension) return nullptr;
  auto context = std::make_shared<ExtensionContext>(Passkey{}, extensionID, contextType);
  context->finalizer_ = extension->contextFinalizer;
  if (extension->contextInitializer) {
    uint32_t count = 0;
    const FRENamedFunction* table = nullptr;
    // The constructor has already entered the context in live(), so the initializer can use the
    // handle, for instance to set native data.
    extension->contextInitializer(extension->extData, contextType.c_str(), context->handle(), &count, &table);
    for (uint32_t i = 0; table && i < count; ++i) {
      // Entries without a name or a function are skipped; for a repeated name the last entry wins.
      if (table[i].name && table[i].function)
        context->functions_[table[i].name] = Function{table[i].function, table[i].functionData};
    }
  }
  return context;
}

ExtensionContext::ExtensionContext(Passkey, std::string extensionID, std::string contextType)
    : extensionID_(std::move(extensionID)), contextType_(std::move(contextType)), id_(nextId++) {
  live()[id_] = this;
}

ExtensionContext::~ExtensionContext() {
  // Set before finalize() so that calls and status events made by the finalizer are refused. The
  // live() entry goes last, so the handle still resolves while the finalizer runs.
  disposed_ = true;
  finalize();  // a context that was never disposed is finalized when it goes
  live().erase(id_);
}

Value ExtensionContext::call(const std::string& functionName, const ValueList& args) {
  // Checked before the name, so a disposed context reports 3501 even for an unknown function.
  if (disposed_) throw ExtensionError::contextDisposed();
  auto it = functions_.find(functionName);
  if (it == functions_.end()) throw ExtensionError::noSuchMethod(functionName);
  const Function fn = it->second;
  std::shared_ptr<Object> keep = shared_from_this();  // the native side may drop the last reference
  NativeCallFrame frame;
  std::vector<FREObject> argv;
  argv.reserve(args.size());
  for (const Value& a : args) argv.push_back(frame.add(a));
  FREObject result = fn.function(handle(), fn.functionData, static_cast<uint32_t>(argv.size()), argv.data());
  if (!result) return Value(nullptr);
  // Looks in this frame alone, so an object of an outer call is refused too. The value is copied
  // out before the frame ends.
  const Value* value = frame.valueOf(result);
  if (!value) throw ExtensionError::invalidValue();
  return *value;
}

void ExtensionContext::dispose() {
  if (disposed_) return;
  disposed_ = true;
  finalize();
}

void ExtensionContext::finalize() {
  if (finalized_) return;
  finalized_ = true;
  if (finalizer_) finalizer_(handle());
}

FREContext ExtensionContext::handle() const {
  // An opaque number in the pointer type the interface gives, never dereferenced.
  return reinterpret_cast<FREContext>(static_cast<uintptr_t>(id_));  // NOLINT(performance-no-int-to-ptr)
}

ExtensionContext* ExtensionContext::fromHandle(FREContext ctx) {
  auto it = live().find(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(ctx)));
  return it == live().end() ? nullptr : it->second;
}

bool ExtensionContext::onMainThread() {
  return mainThread() == std::thread::id() || mainThread() == std::this_thread::get_id();
}

void ExtensionContext::deliverStatus(const std::string& code, const std::string& level) {
  if (disposed_) return;
  std::shared_ptr<Object> keep = shared_from_this();
  StatusEvent event(StatusEvent::STATUS, code, level);
  dispatchEvent(event);
}

}  // namespace platform
