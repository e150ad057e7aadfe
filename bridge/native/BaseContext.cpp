/*
 * Sends status events to the bound stage context and builds the function table that the context
 * initializer hands out.
 */
#include "bridge/native/BaseContext.h"

namespace kestrova::native {

void BaseContext::dispatchStatusEvent(const std::string& code, const std::string& level) const {
  if (!freContext) return;
  FREDispatchStatusEventAsync(freContext, reinterpret_cast<const uint8_t*>(code.c_str()),
                              reinterpret_cast<const uint8_t*>(level.c_str()));
}

void BaseContext::setFunctions(std::initializer_list<std::pair<const char*, FREFunction>> entries) {
  table_.clear();
  table_.reserve(entries.size());
  for (const auto& [name, function] : entries) table_.push_back(FRENamedFunction{name, this, function});
  numFunctionsToTest = static_cast<uint32_t>(table_.size());
  // Taken only after the last push_back, because growth moves the entries; calling setFunctions
  // again invalidates pointers already handed out.
  functionsToSet = table_.data();
}

}  // namespace kestrova::native
