/*
 * Gives the wrappers one way to open a context of the extension and one checked way to reach it
 * for a call.
 */
#include "bridge/stage/BaseExtension.h"

#include <stdexcept>

namespace kestrova::ane {

const platform::ClassInfo& BaseExtension::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<BaseExtension>("BaseExtension", &platform::EventDispatcher::staticClassInfo()).build();
  return info;
}

std::shared_ptr<platform::ExtensionContext> BaseExtension::openContext(const std::string& contextType) {
  return platform::ExtensionContext::createExtensionContext(ExtensionID, contextType);
}

platform::ExtensionContext& BaseExtension::contextOf(const std::shared_ptr<platform::ExtensionContext>& context) {
  // The check sits at the call, not in openContext(), so a wrapper can still be constructed when
  // its context did not open.
  if (!context) throw std::runtime_error("Error #1009: Cannot access a property or method of a null object reference.");
  return *context;
}

}  // namespace kestrova::ane
