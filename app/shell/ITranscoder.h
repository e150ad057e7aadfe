#pragma once
// The transcoder of the "ffmpeg" extension context: runs one command line
// (the tool's arguments, without a program name) to its end and returns the
// exit code, 0 on success. Reached through NativeBridge::transcoder().
// May be called from several threads at once (the exporter makes its sound
// track on workers while the main thread encodes the frames).

#include <string>
#include <vector>

namespace kestrova::app {

class ITranscoder {
 public:
  virtual ~ITranscoder() = default;
  virtual int ffmpegMain(const std::vector<std::string>& args) = 0;
};

}  // namespace kestrova::app
