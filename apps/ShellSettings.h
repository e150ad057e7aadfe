#pragma once
// The shell's settings from the one service settings file read at start
// (platform::sdk::ServiceSettings): the account service (its address, and
// the community site's and the upload service's addresses, which carry
// tokens and so must be https unless plain http to loopback is allowed:
// kestrova::shell::ServiceAddress; and the WeChat app id and secret), the community pages' trust (the parent domain, or the site's
// host when none is given, the film hosts, the site's base address) and the
// home screen's addresses (the site and the account service, without their
// closing "/"). install answers why the settings cannot be used, empty when
// they can; the host then refuses to start. Plain http is allowed only for
// the loopback stand-in.

#include <string>

#include "platform/sdk/ServiceSettings.h"

namespace host {

class ShellSettings {
 public:
  ShellSettings() = delete;

  [[nodiscard]] static std::string install(const platform::sdk::ServiceSettings& services, bool allowPlainHttp);
};

}  // namespace host
