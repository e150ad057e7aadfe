#pragma once
// Captures what the process and its libraries write to the standard error
// stream (sound library complaints, toolkit warnings): file descriptor 2 is
// pointed at a pipe, and a reader thread turns each line read from it into a
// trace line. A trace sink that does not write to stderr must be installed
// first, or the lines would come back round.
//
// terminal() is the error stream as it was before, for what must still reach
// the person (kept open until destruction). stop() puts stderr back and
// returns once every line written before it has been traced; destruction
// stops. In a sanitizer build the sanitizers' reports go straight to the
// terminal meanwhile (the process ends right after one). Construction throws std::system_error when the pipe or the copy of
// stderr cannot be made.

#include <cstdio>
#include <string>
#include <thread>

namespace host {

class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  std::FILE* terminal() const { return terminal_; }
  void stop();

 private:
  void read();
  void deliver(bool all);

  int saved_ = -1;
  int pipe_ = -1;     // the read end
  int wake_[2] = {-1, -1};
  std::FILE* terminal_ = nullptr;
  std::thread reader_;
  std::string pending_;  // bytes read after the last line break
  bool stopped_ = false;
};

}  // namespace host
