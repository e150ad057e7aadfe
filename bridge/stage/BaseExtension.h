#pragma once
// The common base of the stage-side extension wrappers: an event dispatcher
// that opens one context of the extension "com.kestrova.ane.extension" and
// turns each of its operations into one call of a named native function.
// Errors of a call (3500, 3501, 3502) reach the wrapper's caller.

#include <memory>
#include <string>

#include "platform/core/EventDispatcher.h"
#include "platform/extension/ExtensionContext.h"

namespace kestrova::ane {

class BaseExtension : public platform::EventDispatcher {
  PLATFORM_OBJECT(BaseExtension)
 public:
  static constexpr const char* ExtensionID = "com.kestrova.ane.extension";
  static constexpr const char* kSingletonError = "this class is singleton, his constructor cannot call!";

 protected:
  static std::shared_ptr<platform::ExtensionContext> openContext(const std::string& contextType);
  // The context of a call; throws the runtime's null-reference error when
  // the extension could not be opened.
  static platform::ExtensionContext& contextOf(const std::shared_ptr<platform::ExtensionContext>& context);
};

}  // namespace kestrova::ane
