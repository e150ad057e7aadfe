#pragma once
// The set-up of the outside SDKs from the service settings (never from
// code), run by the application's launch and activation hooks:
//   shareSetUp         the share SDK's app key; WeChat (app id, secret,
//                      product address), Sina Weibo single sign-on (key,
//                      secret, redirect address), QQ (app id, key, product
//                      address); targets hidden when their app is missing
//   analyticsSetUp     starts the analytics SDK (app key, report policy 1,
//                      the channel); run at launch and at each activation
//   videoPlayerAppKey  the video-player SDK's key
//   updateCheckSetUp   nothing
// loadSettings reads the settings file into the process's settings.

#include <string>

namespace kestrova::shell {

class SDKConfiguration {
 public:
  static constexpr int kReportPolicy = 1;
  // The settings file inside the application folder.
  static constexpr const char* SETTINGS_FILE = "conf/services.json";

  // Reads the settings file (the application folder's by default); throws
  // std::runtime_error when it is missing or unreadable.
  static void loadSettings();
  static void loadSettings(const std::string& path);

  void shareSetUp() const;
  void analyticsSetUp() const;
  void videoPlayerAppKey() const;
  void updateCheckSetUp() const {}
};

}  // namespace kestrova::shell
