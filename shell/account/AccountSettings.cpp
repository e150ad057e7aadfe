/*
 * Loads, checks and holds the one set of account settings that requests read. Text from a file
 * goes through fromJson to install, which makes it current; from then on current() serves it and
 * check() decides whether requests may go out.
 */
#include "shell/account/AccountSettings.h"

#include <fstream>
#include <sstream>

#include "platform/core/ProcessWide.h"
#include "platform/core/Value.h"
#include "platform/sdk/WeChatLogin.h"
#include "shell/app/ServiceAddress.h"

namespace kestrova::shell {

namespace {

AccountSettings& shared() {
  static AccountSettings settings;
  // Registered once, on first use; the reset assigns to the same object, so references from
  // current() stay valid and see the defaults.
  static const bool registered =
      platform::ProcessWide::registerReset("AccountSettings", [] { settings = AccountSettings(); });
  (void)registered;
  return settings;
}

}  // namespace

std::optional<AccountSettings> AccountSettings::fromJson(const std::string& text) {
  platform::Value v;
  try {
    v = platform::Value::fromJson(text);
  } catch (...) {
    return std::nullopt;
  }
  if (!v.isMap()) return std::nullopt;
  AccountSettings s;
  // A missing or non-text member becomes "" and does not reject the file; an empty service address
  // is caught later by check().
  auto text_ = [&](const char* key) { return v.get(key).isString() ? v.get(key).toString() : std::string(); };
  s.accountServiceUrl = text_("accountServiceUrl");
  s.weChatAppId = text_("weChatAppId");
  s.weChatAppSecret = text_("weChatAppSecret");
  // Needs a real JSON boolean: the text "true" leaves plain http off.
  s.allowPlainHttp = v.get("allowPlainHttp").isBool() && v.get("allowPlainHttp").truthy();
  return s;
}

std::optional<AccountSettings> AccountSettings::fromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return fromJson(text.str());
}

std::string AccountSettings::check() const {
  // Has to come first, since back() on an empty string is undefined.
  if (accountServiceUrl.empty()) return "the account service address is not set";
  // The routes are appended without a separator: "base/" with route "login" gives
  // "base/mobile.php?r=login", while "base" would run into the file name.
  if (accountServiceUrl.back() != '/') return "the account service address must end in /";
  if (ServiceAddress::carriesTokensSafely(accountServiceUrl, allowPlainHttp)) return {};
  return "the account service must be reached over https";
}

std::string AccountSettings::routeUrl(const std::string& route) const {
  return accountServiceUrl + "mobile.php?r=" + route;
}

std::string AccountSettings::tokenCheckUrl() const { return accountServiceUrl + "sso-api/check-token-id"; }

std::string AccountSettings::install(const AccountSettings& settings) {
  // Made current even when check() fails; the caller learns why from the return value, and
  // AccountRequest::post refuses to send meanwhile.
  setCurrent(settings);
  platform::sdk::WeChatLogin::shared().registerApp(settings.weChatAppId);
  return settings.check();
}

const AccountSettings& AccountSettings::current() { return shared(); }

// Overwrites the shared object in place, so a reference obtained earlier from current() shows the
// new values.
void AccountSettings::setCurrent(const AccountSettings& settings) { shared() = settings; }

}  // namespace kestrova::shell
