#pragma once
// The accounts the application holds with outside services, read from a
// settings file at start (never written in code): the share and analytics
// app key, the WeChat, Sina Weibo and QQ credentials of the share targets,
// the product's web address, the analytics channel, the video-player SDK
// key, the cloud storage upload address, the community site's base address,
// parent domain and film hosts, the account service's base address and
// which target apps count as installed on this device.
//
// The file is one JSON object with the members named below (all text, but
// "installedApps" and "serviceHosts", lists of text). A missing member stays
// empty.
// shared() is the process's settings; until set they are all empty.

#include <string>
#include <vector>

namespace platform::sdk {

struct ServiceSettings {
  std::string shareAppKey;      // "shareAppKey"
  std::string wechatAppId;      // "wechatAppId"
  std::string wechatAppSecret;  // "wechatAppSecret"
  std::string sinaAppKey;       // "sinaAppKey"
  std::string sinaAppSecret;    // "sinaAppSecret"
  std::string sinaRedirectUrl;  // "sinaRedirectUrl"
  std::string qqAppId;          // "qqAppId"
  std::string qqAppKey;         // "qqAppKey"
  std::string productUrl;       // "productUrl"
  std::string analyticsChannel;   // "analyticsChannel"
  std::string videoPlayerAppKey;  // "videoPlayerAppKey"
  std::string uploadUrl;          // "uploadUrl"
  std::string communityBaseUrl;   // "communityBaseUrl", ending in "/"
  std::string communityParentDomain;     // "communityParentDomain" (empty: the site's host)
  std::vector<std::string> serviceHosts;  // "serviceHosts": where films handed over by pages may be
  std::string accountServiceUrl;          // "accountServiceUrl", ending in "/"
  std::vector<std::string> installedApps;  // "installedApps"

  // Throws std::runtime_error naming the file when it cannot be read or is
  // not a JSON object.
  static ServiceSettings fromFile(const std::string& path);
  static ServiceSettings fromJson(const std::string& text);

  static ServiceSettings& shared();
  static void setShared(ServiceSettings settings);

  // Points every address (the upload, the site, the account service, the
  // product page and the Weibo return page) that starts with `origin` at
  // `replacement` instead (the stand-in of the services on a local port).
  void rebase(const std::string& origin, const std::string& replacement);
};

}  // namespace platform::sdk
