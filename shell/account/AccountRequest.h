#pragma once
// Sends one account service request: a form POST (the shell's HTTP
// wrapper) to the current settings' route address, with "deviceId" (the
// installation's device id) added to the caller's members. While the
// settings fail their check (no https, no address) nothing is sent and the
// failure callback gets a transport error on the next turn of the main run
// loop. Nothing of a request is logged.

#include <string>

#include "platform/core/Value.h"
#include "shell/app/WRTRequestManager.h"

namespace kestrova::shell {

class AccountRequest {
 public:
  AccountRequest() = delete;
  static void post(const std::string& route, platform::Value params, WRTRequestManager::Success success,
                   WRTRequestManager::Failure failure);
};

}  // namespace kestrova::shell
