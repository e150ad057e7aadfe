/*
 * Checks the current settings before each request, then either hands the form to the HTTP wrapper
 * or reports a failure through the same callback a transport error uses.
 */
#include "shell/account/AccountRequest.h"

#include "platform/core/RunLoop.h"
#include "shell/account/AccountSettings.h"
#include "shell/app/ObjectHelpers.h"

namespace kestrova::shell {

void AccountRequest::post(const std::string& route, platform::Value params, WRTRequestManager::Success success,
                          WRTRequestManager::Failure failure) {
  const AccountSettings& settings = AccountSettings::current();
  if (std::string why = settings.check(); !why.empty()) {
    // Posted, not called directly, so the callback never runs inside post; the lambda copies both
    // values because it outlives this call.
    platform::RunLoop::main().post([failure, why] { failure(RequestError{RequestError::Kind::Transport, 0, why}); });
    return;
  }
  if (!params.isMap()) params = platform::Value::map();
  params.set("deviceId", platform::Value(ObjectHelpers::getUuid()));
  WRTRequestManager::postWithJsonDict(settings.routeUrl(route), params, std::move(success), std::move(failure));
}

}  // namespace kestrova::shell
