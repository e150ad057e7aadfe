#include "apps/LogSink.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "apps/Console.h"

namespace host {

struct LogSink::Output {
  std::FILE* file = nullptr;
  bool verbose = false;
  ~Output() {
    if (file) std::fclose(file);
  }
};

LogSink::LogSink(const std::filesystem::path& file, bool verbose) : path_(file) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  auto output = std::make_shared<Output>();
  // Made anew only once this process holds it: a log another process writes
  // is never cut short.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write the log file " + file.string());
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    throw std::runtime_error("the log file " + file.string() + " is being written by another process");
  }
  if (::ftruncate(fd, 0) != 0 || !(output->file = ::fdopen(fd, "w"))) {
    ::close(fd);
    throw std::runtime_error("cannot write the log file " + file.string());
  }
  output->verbose = verbose;
  // The trace slot owns the output while it is installed; lines reach it one
  // at a time (trace serialises them).
  previous_ = platform::setTraceSink([output](const std::string& line) {
    std::fprintf(output->file, "%s\n", line.c_str());
    std::fflush(output->file);
    if (output->verbose) Console::instance().logLine(line);
  });
}

LogSink::~LogSink() { platform::setTraceSink(std::move(previous_)); }

}  // namespace host
