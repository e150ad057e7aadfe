/*
 * Creates FIFOs and frees a run stuck on one by briefly opening the opposite side until the
 * caller's predicate holds.
 */
#include "app/shell/NamedPipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

namespace kestrova::app {

bool NamedPipe::make(const std::string& path) {
  ::unlink(path.c_str());
  return ::mkfifo(path.c_str(), 0600) == 0;
}

void NamedPipe::release(const std::string& path, bool runReads, std::unique_lock<std::mutex>& lock,
                        std::condition_variable& changed, const std::function<bool()>& ended) {
  while (!ended()) {
    // O_NONBLOCK keeps this open from waiting itself: without a reader, opening for writing fails
    // at once and is tried again after the wait.
    const int other = ::open(path.c_str(), (runReads ? O_WRONLY : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (other >= 0) ::close(other);
    changed.wait_for(lock, std::chrono::milliseconds(2));
  }
}

}  // namespace kestrova::app
