#pragma once
// The stage's wrapper of the "interactive" context, one per process
// (instance(), made on first use). Its operations call the native functions
// of the same names. Status events from the native shell become
// InteractiveEvent-s dispatched from the wrapper: type = the event's level,
// data = the JSON decoding of its code (null when the code is empty or not
// JSON); level "debug" is only traced.

#include <memory>
#include <string>

#include "app/shell/IInteractive.h"
#include "bridge/stage/BaseExtension.h"

namespace kestrova::ane {

class InteractiveExtension : public BaseExtension, public app::IInteractive {
  PLATFORM_OBJECT(InteractiveExtension)
  struct Passkey {};

 public:
  static constexpr const char* ContextType = "interactive";
  static constexpr const char* EVENT_DUBUG = "debug";

  static const std::shared_ptr<InteractiveExtension>& instance();
  // A wrapper with a context of its own; throws "this class is singleton,
  // his constructor cannot call!" once the instance exists.
  static std::shared_ptr<InteractiveExtension> create();
  explicit InteractiveExtension(Passkey);

  platform::EventDispatcher& requests() override { return *this; }
  void startMainActivity() override;
  void finishAirActivity() override;
  void setResultActivity() override;
  void share(const std::string& weiboId, const std::string& token, const std::string& videoPath) override;
  void showToastText(const std::string& text, int duration = 0) override;
  void nativeLog(const std::string& message) override;

 protected:
  void onStatusHandler(platform::Event& event);
  void debug(const std::string& message);

 private:
  static std::shared_ptr<InteractiveExtension>& _serviceLocater();

  std::shared_ptr<platform::ExtensionContext> mExtensionContext;
};

}  // namespace kestrova::ane
