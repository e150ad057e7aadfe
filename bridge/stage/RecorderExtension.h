#pragma once
// The stage's wrapper of the "recorder" context, one per process (instance(),
// made on first use): the microphone recorder that writes an MP3 file.
// checkMicrophone reads a result that is not true (no value included) as
// false. start and stop throw app::RecorderError with the native side's text
// when it answers a failure (the recording could not start, or its file
// could not be completed).

#include <memory>
#include <string>

#include "app/shell/IRecorder.h"
#include "bridge/stage/BaseExtension.h"

namespace kestrova::ane {

class RecorderExtension : public BaseExtension, public app::IRecorder {
  PLATFORM_OBJECT(RecorderExtension)
  struct Passkey {};

 public:
  static constexpr const char* ContextType = "recorder";

  static const std::shared_ptr<RecorderExtension>& instance();
  // A wrapper with a context of its own; throws once the instance exists.
  static std::shared_ptr<RecorderExtension> create();
  explicit RecorderExtension(Passkey);

  void createMP3Recorder(const std::string& filePath) override;
  void start() override;
  void stop() override;
  bool checkMicrophone() override;

 private:
  static std::shared_ptr<RecorderExtension>& _serviceLocater();

  std::shared_ptr<platform::ExtensionContext> mExtension;
  std::string mFilePath;  // kept with the wrapper; nothing reads it
};

}  // namespace kestrova::ane
