#pragma once
// The "recorder" context: the stage's microphone. Four native functions, in
// this order:
//   "createMP3Recorder" (path)  a recorder writing MP3 at that path; no value
//   "startRecorder"             starts recording; no value, or the failure's
//                               text when it could not start
//   "stopRecorder"              stops and completes the file; no value, or
//                               the failure's text when the file could not
//                               be completed (it is then removed)
//   "checkMicrophone"           true when the microphone may be used, false
//                               when the user refused, no value while the
//                               question is still open
// The work is KSVRecorder's. It sends no status events. Main thread only.

#include "bridge/native/BaseContext.h"

namespace kestrova::native {

class RecorderContext : public BaseContext {
 public:
  static RecorderContext& sharedManager();

 private:
  RecorderContext();
};

}  // namespace kestrova::native
