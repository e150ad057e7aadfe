#pragma once
// The MP3 command lines of the transcoder, each run at once through the
// native transcoder (NativeBridge::transcoder()) and answered with its exit
// code (0 on success). Every list begins with "-y"; files are named by their
// native paths and numbers are written in their shortest exact form. The
// operations marked so delete their output file before the command, so a
// failed command never leaves an older output behind.
//
//   mp3Clean(in, out)            -y -i in -vn -acodec copy out
//   mp3Format(in, ch, out)       -y -i in -ac ch -c:a libmp3lame out          (deletes out)
//   mp3Merge(a, b, out)          -y -i a -i b -filter_complex <a at 1.2, b at 0.5, mixed
//                                to the longer> out                            (deletes out)
//   mp3Concat(param, out)        param.getParams(out)                         (deletes out)
//   mp3Slice(in, s, len, out)    -y -i in -ss s -t len -acodec copy out       (deletes out)
//   mp3CreateEmpty(s, ch, out)   -y -t s -loop -i -lavfi aevalsrc=0 -ac ch -c:a libmp3lame out
//                                (deletes out; "-loop" takes "-i" as its value, so the
//                                silent source graph is the only input)

#include <string>
#include <vector>

#include "engine/foundation/Mp3ConcatParam.h"

namespace kestrova::app {

class FFmpeg {
 public:
  static constexpr const char* kMergeFilter =
      "[0]volume=volume=1.2[a1];[1]volume=volume=0.5[a2];[a1][a2]amix=inputs=2:duration=longest";

  FFmpeg() = delete;

  static int mp3CreateEmpty(double seconds, int channels, const std::string& output);
  static int mp3Concat(const tarvine::Mp3ConcatParam& param, const std::string& output);
  static int mp3Slice(const std::string& input, double start, double length, const std::string& output);
  static int mp3Merge(const std::string& first, const std::string& second, const std::string& output);
  static int mp3Format(const std::string& input, int channels, const std::string& output);
  static int mp3Clean(const std::string& input, const std::string& output);

  // Runs one command line (the tool's arguments) and returns its exit code.
  static int run(const std::vector<std::string>& args);
  // Deletes the file when it exists; false when it exists and cannot be deleted.
  static bool deleteFile(const std::string& path);
};

}  // namespace kestrova::app
