/*
 * Parses a JSON object into a settings struct and holds one such struct for the whole process. A
 * file goes through fromFile() to fromJson(), and the result becomes visible to other code once
 * setShared() has stored it in the slot that shared() returns. rebase() edits addresses in place
 * on whichever instance it is called on.
 */
#include "platform/sdk/ServiceSettings.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/core/ProcessWide.h"
#include "platform/core/Value.h"

namespace platform::sdk {

namespace {

ServiceSettings& slot() {
  static ServiceSettings settings;
  // The static initializer makes the registration run once, on first use. The reset assigns into
  // the same object, so references from shared() stay valid and see the emptied fields.
  static const bool registered =
      platform::ProcessWide::registerReset("ServiceSettings", [] { settings = ServiceSettings{}; });
  (void)registered;
  return settings;
}

}  // namespace

ServiceSettings ServiceSettings::fromJson(const std::string& text) {
  platform::Value root = platform::Value::fromJson(text);
  if (!root.members()) throw std::runtime_error("service settings are not a JSON object");
  ServiceSettings s;
  // A member of another type, such as a number, is treated like a missing one and leaves the field
  // empty.
  auto text_of = [&root](const char* key, std::string& into) {
    platform::Value v = root.get(key);
    if (v.isString()) into = v.toString();
  };
  text_of("shareAppKey", s.shareAppKey);
  text_of("wechatAppId", s.wechatAppId);
  text_of("wechatAppSecret", s.wechatAppSecret);
  text_of("sinaAppKey", s.sinaAppKey);
  text_of("sinaAppSecret", s.sinaAppSecret);
  text_of("sinaRedirectUrl", s.sinaRedirectUrl);
  text_of("qqAppId", s.qqAppId);
  text_of("qqAppKey", s.qqAppKey);
  text_of("productUrl", s.productUrl);
  text_of("analyticsChannel", s.analyticsChannel);
  text_of("videoPlayerAppKey", s.videoPlayerAppKey);
  text_of("uploadUrl", s.uploadUrl);
  text_of("communityBaseUrl", s.communityBaseUrl);
  text_of("communityParentDomain", s.communityParentDomain);
  text_of("accountServiceUrl", s.accountServiceUrl);
  auto texts_of = [&root](const char* key, std::vector<std::string>& into) {
    platform::Value list = root.get(key);
    if (!list.isArray()) return;
    // Elements that are not text are skipped, so the result can be shorter than the JSON list, and
    // the order is kept.
    for (size_t i = 0; i < list.length(); ++i)
      if (list.at(i).isString()) into.push_back(list.at(i).toString());
  };
  texts_of("installedApps", s.installedApps);
  texts_of("serviceHosts", s.serviceHosts);
  return s;
}

ServiceSettings ServiceSettings::fromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("service settings not readable: " + path);
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return fromJson(text.str());
  } catch (const std::exception& e) {
    // Parsing knows nothing of the path, so the error is thrown again with the path in front of
    // the original message.
    throw std::runtime_error("service settings unreadable: " + path + ": " + e.what());
  }
}

ServiceSettings& ServiceSettings::shared() { return slot(); }

void ServiceSettings::setShared(ServiceSettings settings) { slot() = std::move(settings); }

void ServiceSettings::rebase(const std::string& origin, const std::string& replacement) {
  for (std::string* address : {&uploadUrl, &communityBaseUrl, &accountServiceUrl, &productUrl, &sinaRedirectUrl}) {
    if (address->rfind(origin, 0) == 0) *address = replacement + address->substr(origin.size());
  }
}

}  // namespace platform::sdk
