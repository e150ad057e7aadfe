/*
 * Exposes the shared voice recorder and the microphone permission to the stage as native
 * functions. Each call fetches the recorder from KSVRecorder::sharedManaged, so the context holds
 * no recording state itself. Failure texts pass through outcome, which turns an empty one into no
 * value.
 */
#include "bridge/native/RecorderContext.h"

#include <string>

#include "bridge/native/KSVRecorder.h"
#include "bridge/native/NativeArgs.h"
#include "platform/core/RunLoop.h"
#include "platform/native/MicrophoneSettings.h"

namespace kestrova::native {

namespace {

using platform::trace;
using platform::native::MicrophoneSettings;

// No value on success, else the failure's text.
FREObject outcome(const std::string& error) {
  if (error.empty()) return nullptr;
  FREObject result = nullptr;
  FRENewObjectFromUTF8(static_cast<uint32_t>(error.size()), reinterpret_cast<const uint8_t*>(error.data()), &result);
  return result;
}

FREObject freCreateMP3Recorder(FREContext, void*, uint32_t argc, FREObject argv[]) {
  std::string path;
  // A path that is not a text leaves the previous set-up in place, and a later start would use
  // that one.
  if (!NativeArgs::text(argc, argv, 0, &path)) {
    trace("createMP3Recorder: the path is not a text");
    return nullptr;
  }
  KSVRecorder::sharedManaged()->createMP3Recorder(path);
  return nullptr;
}

FREObject freStartRecorder(FREContext, void*, uint32_t, FREObject[]) {
  // Without a set-up startRecorder returns an empty text, so the stage sees no value, just as
  // after a successful start. The same holds for stopping when nothing is recording.
  return outcome(KSVRecorder::sharedManaged()->startRecorder());
}

FREObject freStopRecorder(FREContext, void*, uint32_t, FREObject[]) {
  return outcome(KSVRecorder::sharedManaged()->stopRecorder());
}

FREObject freCheckMicrophone(FREContext, void*, uint32_t, FREObject[]) {
  const auto permission = MicrophoneSettings::permission();
  // Returning no value keeps the open question distinct from a refusal, which is an actual false
  // object.
  if (permission == MicrophoneSettings::Permission::Undetermined) return nullptr;  // still asking
  FREObject result = nullptr;
  FRENewObjectFromBool(permission == MicrophoneSettings::Permission::Granted, &result);
  return result;
}

}  // namespace

RecorderContext& RecorderContext::sharedManager() {
  static RecorderContext* instance = nullptr;
  if (!instance) instance = new RecorderContext();  // lives as long as the process
  return *instance;
}

RecorderContext::RecorderContext() {
  setFunctions({{"createMP3Recorder", freCreateMP3Recorder},
                {"startRecorder", freStartRecorder},
                {"stopRecorder", freStopRecorder},
                {"checkMicrophone", freCheckMicrophone}});
}

}  // namespace kestrova::native
