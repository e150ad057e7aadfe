#pragma once
// Which kind of operating system the stage side runs on, from the device's
// operating-system text (platform::Capabilities::os), read once.

#include <memory>
#include <string>

namespace tarvine {

class SystemUtil {
 public:
  static constexpr const char* OS_NAME_ANDROID = "os.name.android";
  static constexpr const char* OS_NAME_IOS = "os.name.ios";
  static constexpr const char* OS_NAME_WIN = "os.name.win";
  static constexpr const char* OS_NAME_MAC = "os.name.mac";
  static constexpr const char* OS_NAME_LINUX = "os.name.linux";
  static constexpr const char* OS_NAME_DESKTOP = "os.name.desktop";

  static SystemUtil& instance();

  // Throws std::runtime_error with an empty message once the instance exists.
  SystemUtil();
  SystemUtil(const SystemUtil&) = delete;
  SystemUtil& operator=(const SystemUtil&) = delete;

  bool isAndroid() const;
  bool isIos() const;
  bool isDesktop() const;
  // OS_NAME_ANDROID, OS_NAME_IOS or OS_NAME_DESKTOP.
  std::string osName() const;
  // Nothing to collect here: memory is freed as references go.
  void gc();

 protected:
  // Classifies the given text instead of the device's, without taking the
  // singleton's place (subclasses, tests).
  explicit SystemUtil(const std::string& osText);

 private:
  bool contains(const char* word) const;

  std::string _osName;
  static std::unique_ptr<SystemUtil> _instance;
};

}  // namespace tarvine
