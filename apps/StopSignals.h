#pragma once
// Turns SIGTERM, SIGINT and SIGHUP (the terminal closed) into a normal stop
// of the host. The handlers do
// only what is safe inside a signal handler: they write the signal's number
// to a non-blocking self-pipe. A poller on the main run loop reads the pipe
// and calls onStop(signal) on the loop's thread, where the host stops the
// loop and then flushes the local cache and exits as at any normal end.
// One instance at a time; its destruction puts the previous handlers back.

#include <csignal>
#include <functional>
#include <memory>

#include "platform/core/Callable.h"
#include "platform/core/RunLoop.h"

namespace host {

class StopSignals {
  struct Key {
    explicit Key() = default;
  };

 public:
  using StopFn = platform::Callable<void(int signal)>;

  // Installs the handlers and the poller; throws std::runtime_error when the
  // pipe or a handler cannot be set up.
  static std::shared_ptr<StopSignals> install(StopFn onStop);
  StopSignals(Key, StopFn onStop);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The last stop signal handed to onStop (0: none yet).
  int received() const { return received_; }
  // The signal's name as the log writes it: "SIGTERM", "SIGINT", "SIGHUP".
  static const char* name(int signal);

 private:
  bool poll(int waitMs);

  StopFn onStop_;
  int readFd_ = -1;
  int writeFd_ = -1;
  struct sigaction previousTerm_ {};
  struct sigaction previousInt_ {};
  struct sigaction previousHup_ {};
  platform::RunLoop::Id poller_ = 0;
  int received_ = 0;
};

}  // namespace host
