#pragma once
// The stage's wrapper of the "ffmpeg" context, one per process (instance(),
// made on first use). ffmpegMain hands one transcoder command line (the
// tool's arguments, without a program name) to the native "ffmpegMain" as a
// single array and returns the exit code. A result that is not a whole number
// reads as failure (-1), never as success.

#include <memory>
#include <string>
#include <vector>

#include "app/shell/ITranscoder.h"
#include "bridge/stage/BaseExtension.h"

namespace kestrova::ane {

class FFmpegExtension : public BaseExtension, public app::ITranscoder {
  PLATFORM_OBJECT(FFmpegExtension)
  struct Passkey {};

 public:
  static constexpr const char* ContextType = "ffmpeg";

  static const std::shared_ptr<FFmpegExtension>& instance();
  // A wrapper with a context of its own; throws once the instance exists.
  static std::shared_ptr<FFmpegExtension> create();
  explicit FFmpegExtension(Passkey);

  int ffmpegMain(const std::vector<std::string>& args) override;

  // The exit code a native result stands for.
  static int exitCodeOf(const platform::Value& result);

 private:
  static std::shared_ptr<FFmpegExtension>& _serviceLocater();
  static const bool kResetRegistered;

  std::shared_ptr<platform::ExtensionContext> mExtensionContext;
};

}  // namespace kestrova::ane
