/*
 * Carries a stop signal out of the handler and onto the main run loop through a pipe. The handler
 * finds the write end in gWriteFd, which also shows whether an instance is active. poll empties
 * the pipe and calls onStop_ in ordinary code, where locks and allocation are allowed.
 */
#include "apps/StopSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace host {

namespace {
// The pipe's write end as the handler sees it (-1: no handler installed).
std::atomic<int> gWriteFd{-1};
// A lock here could deadlock if the signal interrupted the thread holding it.
static_assert(std::atomic<int>::is_always_lock_free, "read inside a signal handler");

extern "C" void onStopSignal(int signal) {
  // write may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  const int fd = gWriteFd.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const unsigned char number = static_cast<unsigned char>(signal);
    ssize_t ignored = ::write(fd, &number, 1);  // a full pipe already holds a stop
    (void)ignored;
  }
  errno = saved;
}
}  // namespace

std::shared_ptr<StopSignals> StopSignals::install(StopFn onStop) {
  auto signals = std::make_shared<StopSignals>(Key(), std::move(onStop));
  // The pipe wakes a sleeping loop: the signal may reach another thread.
  signals->poller_ =
      platform::RunLoop::main().addPoller(platform::callable_mp(signals, &StopSignals::poll), signals->readFd_);
  return signals;
}

StopSignals::StopSignals(Key, StopFn onStop) : onStop_(std::move(onStop)) {
  if (gWriteFd.load() >= 0) throw std::runtime_error("stop signals are already handled");
  int fds[2];
  // Non-blocking at both ends: the handler must not hang on a full pipe, and poll's read loop must
  // end on an empty one.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::runtime_error(std::string("no pipe for stop signals: ") + std::strerror(errno));
  readFd_ = fds[0];
  writeFd_ = fds[1];
  // Set before the handlers go in, so a signal arriving straight after finds the pipe.
  gWriteFd.store(writeFd_);
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (::sigaction(SIGTERM, &action, &previousTerm_) != 0 || ::sigaction(SIGINT, &action, &previousInt_) != 0 ||
      ::sigaction(SIGHUP, &action, &previousHup_) != 0) {
    // Copied first, as the calls below may overwrite errno.
    const std::string reason = std::strerror(errno);
    ::sigaction(SIGTERM, &previousTerm_, nullptr);
    ::sigaction(SIGINT, &previousInt_, nullptr);
    gWriteFd.store(-1);
    ::close(readFd_);
    ::close(writeFd_);
    throw std::runtime_error("stop signals cannot be handled: " + reason);
  }
}

StopSignals::~StopSignals() {
  ::sigaction(SIGTERM, &previousTerm_, nullptr);
  ::sigaction(SIGINT, &previousInt_, nullptr);
  ::sigaction(SIGHUP, &previousHup_, nullptr);
  // Cleared before the descriptors close, so a later handler run does not write to a number that
  // may have been reused.
  gWriteFd.store(-1);
  if (poller_) platform::RunLoop::main().removePoller(poller_);
  ::close(readFd_);
  ::close(writeFd_);
}

const char* StopSignals::name(int signal) {
  switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

bool StopSignals::poll(int) {
  unsigned char number = 0;
  int last = 0;
  while (::read(readFd_, &number, 1) == 1) last = number;
  // Several waiting signals give one call with the newest: SIGINT then SIGTERM reports SIGTERM. No
  // signal has number 0, so 0 means the pipe was empty.
  if (last != 0) {
    received_ = last;
    if (onStop_) onStop_(last);
  }
  return false;  // nothing in flight: the loop may wait as it would
}

}  // namespace host
