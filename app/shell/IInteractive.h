#pragma once
// What the application asks of the native shell through the "interactive"
// extension context, and where the shell's requests arrive: each request is an
// event on requests() whose type is the request's name
// ("callStartAnimoraEditorActivity", ...) and whose data is the decoded
// request object (null when its text was not JSON). Reached through
// NativeBridge::interactive().

#include <string>

#include "platform/core/EventDispatcher.h"

namespace kestrova::app {

class IInteractive {
 public:
  virtual ~IInteractive() = default;

  virtual platform::EventDispatcher& requests() = 0;
  // Hands the window to the native shell once the stage's UI is loaded.
  virtual void startMainActivity() = 0;
  // Closes the stage's screen without a result.
  virtual void finishAirActivity() = 0;
  virtual void setResultActivity() = 0;
  // Closes the stage's screen and shares the exported video.
  virtual void share(const std::string& weiboId, const std::string& token, const std::string& videoPath) = 0;
  // The native shell's toast; the duration is not used.
  virtual void showToastText(const std::string& text, int duration) = 0;
  virtual void nativeLog(const std::string& message) = 0;
};

}  // namespace kestrova::app
