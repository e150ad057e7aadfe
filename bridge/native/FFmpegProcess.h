#pragma once
// Runs the ffmpeg program once and waits for it: the argument vector as given
// (entry 0 is the name the program is told it has), no shell, standard input
// from /dev/null, its standard output and error written to the log line by
// line. Returns the program's exit code; 1 when it could not be started, was
// ended by a signal, or reports an interruption (exit code 255).

#include <string>
#include <vector>

namespace kestrova::native {

class FFmpegProcess {
 public:
  static constexpr const char* kProgram = "/usr/bin/ffmpeg";

  FFmpegProcess() = delete;

  static int run(const std::vector<std::string>& argv);

  // The program run; kProgram unless a test sets another.
  static const std::string& program();
  static void setProgram(const std::string& path);
};

}  // namespace kestrova::native
