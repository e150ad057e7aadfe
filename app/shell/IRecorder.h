#pragma once
// The voice recorder of the "recorder" extension context: records the
// microphone into an MP3 file. Reached through NativeBridge::recorder().

#include <stdexcept>
#include <string>

namespace kestrova::app {

// A recording that could not start, or whose file could not be completed
// (no file is left then); the text says why.
class RecorderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IRecorder {
 public:
  virtual ~IRecorder() = default;
  // Prepares a recording into the file at filePath (a native path).
  virtual void createMP3Recorder(const std::string& filePath) = 0;
  // Throws RecorderError when recording cannot start.
  virtual void start() = 0;
  // Stops and finishes the file; throws RecorderError when the file could
  // not be completed.
  virtual void stop() = 0;
  // True when the microphone may be used.
  virtual bool checkMicrophone() = 0;
};

}  // namespace kestrova::app
