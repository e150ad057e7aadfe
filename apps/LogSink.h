#pragma once
// Where the process's log goes while the host runs: every trace line (the
// engine's logger, the native side's traces, the transcoder's output, and
// what other libraries write to stderr once that is captured) is appended to
// one log file, flushed line by line, and with `verbose` also shown on the
// terminal through the Console, so it never breaks the progress bar.
//
// The file is made anew for each run (its folder is created when missing),
// once the sink holds its lock (flock) for as long as it lives: a log file
// another process still writes is never truncated; opening it then fails.
// The sink is installed while the object lives; the one it replaced comes
// back at destruction. Opening fails with std::runtime_error naming the path.

#include <filesystem>
#include <memory>

#include "platform/core/RunLoop.h"

namespace host {

class LogSink {
 public:
  LogSink(const std::filesystem::path& file, bool verbose);
  ~LogSink();
  LogSink(const LogSink&) = delete;
  LogSink& operator=(const LogSink&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  struct Output;

  std::filesystem::path path_;
  platform::TraceSink previous_;
};

}  // namespace host
