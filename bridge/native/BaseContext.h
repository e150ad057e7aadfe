#pragma once
// The common base of the native context objects. Each context class has one
// shared instance (made on first use, never released) that serves every
// stage context of its type: the context initializer rebinds `freContext` to
// the newest stage context and hands the runtime the object's function table,
// built once in the class's constructor with the object itself as every
// entry's function data. Status events go to `freContext`.
//
// Main thread only, except dispatchStatusEvent.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/extension/NativeInterface.h"

namespace kestrova::native {

class BaseContext {
 public:
  virtual ~BaseContext() = default;

  // The newest stage context bound to this object; null until the first binding.
  FREContext freContext = nullptr;
  uint32_t numFunctionsToTest = 0;
  const FRENamedFunction* functionsToSet = nullptr;

  // Called by the context finalizer for the stage context this object is
  // bound to; nothing in the base class.
  virtual void dispose() {}

  // Sends a status event to `freContext`; dropped when no stage context is
  // bound or it is gone by the time the event would arrive.
  void dispatchStatusEvent(const std::string& code, const std::string& level) const;

 protected:
  BaseContext() = default;
  // Builds the function table, entries in the given order.
  void setFunctions(std::initializer_list<std::pair<const char*, FREFunction>> entries);

 private:
  std::vector<FRENamedFunction> table_;
};

}  // namespace kestrova::native
