#pragma once
// The account service's settings, read from the settings file (never built
// into the code): the service's base address (ending in "/"), the WeChat
// app id (also the URL scheme of WeChat's sign-in answers) and app secret.
// The service must be reached over https: check() names what is wrong with
// the settings, and a service address that is not https is refused unless
// the test setting allowPlainHttp is on and the host is a loopback one
// (ServiceAddress, the rule of every address that carries a token). Requests are only sent while
// check() is empty. One current set for the process (reset by the test
// world).

#include <optional>
#include <string>

namespace kestrova::shell {

class AccountSettings {
 public:
  std::string accountServiceUrl;
  std::string weChatAppId;
  std::string weChatAppSecret;
  bool allowPlainHttp = false;  // loopback stand-ins in tests only

  // The members of a settings JSON object ("accountServiceUrl",
  // "weChatAppId", "weChatAppSecret", "allowPlainHttp"); nothing for text
  // that is no JSON object.
  [[nodiscard]] static std::optional<AccountSettings> fromJson(const std::string& text);
  [[nodiscard]] static std::optional<AccountSettings> fromFile(const std::string& path);

  // Empty when requests may go out; otherwise why not.
  std::string check() const;
  // The address of an account route: base + "mobile.php?r=" + route.
  std::string routeUrl(const std::string& route) const;
  // The token check: base + "sso-api/check-token-id".
  std::string tokenCheckUrl() const;

  // Start-up: makes the settings current, registers the WeChat app id with
  // the WeChat login SDK and answers check() (empty when the account
  // service may be used).
  static std::string install(const AccountSettings& settings);

  static const AccountSettings& current();
  static void setCurrent(const AccountSettings& settings);
};

}  // namespace kestrova::shell
