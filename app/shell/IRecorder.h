#pragma once
// The voice recorder of the "recorder" extension context: records the
// microphone into an MP3 file. Reached through NativeBridge::recorder().

#include <string>

namespace kestrova::app {

class IRecorder {
 public:
  virtual ~IRecorder() = default;
  // Prepares a recording into the file at filePath (a native path).
  virtual void createMP3Recorder(const std::string& filePath) = 0;
  virtual void start() = 0;
  // Stops and finishes the file.
  virtual void stop() = 0;
  // True when the microphone may be used.
  virtual bool checkMicrophone() = 0;
};

}  // namespace kestrova::app
