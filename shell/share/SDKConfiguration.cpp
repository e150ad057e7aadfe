/*
 * Copies values from the process-wide service settings into the share, analytics and video-player
 * SDKs. loadSettings() has to run first, since the set-up methods read whatever settings are
 * shared at the moment they are called.
 */
#include "shell/share/SDKConfiguration.h"

#include <stdexcept>

#include "platform/runtime/AppDirs.h"
#include "platform/sdk/AnalyticsSDK.h"
#include "platform/sdk/ServiceSettings.h"
#include "platform/sdk/ShareSDK.h"
#include "platform/sdk/VideoPlayerSDK.h"

namespace kestrova::shell {

using platform::sdk::ServiceSettings;
using platform::sdk::ShareSDK;

void SDKConfiguration::loadSettings() {
  auto path = platform::AppDirs::resolve(platform::AppDirs::Folder::Application, SETTINGS_FILE);
  if (!path) throw std::runtime_error(std::string("service settings not found: ") + SETTINGS_FILE);
  loadSettings(path->string());
}

void SDKConfiguration::loadSettings(const std::string& path) {
  // The file is read before the shared settings are replaced, so when reading throws, the former
  // ones stay in force.
  ServiceSettings::setShared(ServiceSettings::fromFile(path));
}

void SDKConfiguration::shareSetUp() const {
  const ServiceSettings& s = ServiceSettings::shared();
  auto& sdk = ShareSDK::shared();
  sdk.setAppKey(s.shareAppKey);
  sdk.setWXAppId({s.wechatAppId, s.wechatAppSecret, s.productUrl});
  sdk.setSinaSSO({s.sinaAppKey, s.sinaAppSecret, s.sinaRedirectUrl});
  sdk.setQQ({s.qqAppId, s.qqAppKey, s.productUrl});
  // Handed over before the call below, which hides targets whose app is missing.
  sdk.setInstalledApps(s.installedApps);
  sdk.hideNotInstalledPlatforms(
      {ShareSDK::QQ, ShareSDK::QZONE, ShareSDK::WX_SESSION, ShareSDK::WX_TIMELINE, ShareSDK::SINA});
}

void SDKConfiguration::analyticsSetUp() const {
  const ServiceSettings& s = ServiceSettings::shared();
  // Analytics runs under the same app key as the share SDK; there is no separate one.
  platform::sdk::AnalyticsSDK::shared().startWithAppkey(s.shareAppKey, kReportPolicy, s.analyticsChannel);
}

void SDKConfiguration::videoPlayerAppKey() const {
  platform::sdk::VideoPlayerSDK::shared().setAppKey(ServiceSettings::shared().videoPlayerAppKey);
}

}  // namespace kestrova::shell
