#include "apps/StderrCapture.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "platform/core/RunLoop.h"

#if defined(__SANITIZE_ADDRESS__)
#define ANIMORA_SANITIZER_REPORTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define ANIMORA_SANITIZER_REPORTS 1
#endif
#endif
#ifdef ANIMORA_SANITIZER_REPORTS
#include <sanitizer/common_interface_defs.h>
#endif

namespace host {

namespace {
// A sanitizer's report is written just before the process ends, too late for
// the reader thread: while stderr is captured, reports go to the terminal.
void reportSanitizersTo([[maybe_unused]] int fd) {
#ifdef ANIMORA_SANITIZER_REPORTS
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
#endif
}

[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}
}  // namespace

StderrCapture::StderrCapture() {
  int ends[2];
  saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved_ < 0) fail("cannot copy stderr");
  if (::pipe2(wake_, O_CLOEXEC) != 0) {
    closeFd(saved_);
    fail("cannot make a pipe");
  }
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    closeFd(saved_);
    closeFd(wake_[0]);
    closeFd(wake_[1]);
    fail("cannot make a pipe");
  }
  // Writes to stderr block as they did; only the reading end is non-blocking.
  ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) & ~O_NONBLOCK);
  terminal_ = ::fdopen(saved_, "w");
  std::fflush(stderr);
  ::dup2(ends[1], STDERR_FILENO);
  ::close(ends[1]);
  pipe_ = ends[0];
  reportSanitizersTo(saved_);
  reader_ = std::thread([this] { read(); });
}

StderrCapture::~StderrCapture() {
  stop();
  if (terminal_) std::fclose(terminal_);  // closes saved_
  else closeFd(saved_);
}

void StderrCapture::stop() {
  if (stopped_) return;
  stopped_ = true;
  std::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);  // the pipe's last writing end closes
  reportSanitizersTo(STDERR_FILENO);
  const char wake = 1;
  while (::write(wake_[1], &wake, 1) < 0 && errno == EINTR) {
  }
  reader_.join();
  closeFd(pipe_);
  closeFd(wake_[0]);
  closeFd(wake_[1]);
}

void StderrCapture::read() {
  char chunk[4096];
  bool stopping = false;
  for (;;) {
    pollfd fds[2] = {{pipe_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (!stopping && ::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents & POLLIN) stopping = true;
    const ssize_t n = ::read(pipe_, chunk, sizeof chunk);
    if (n > 0) {
      pending_.append(chunk, static_cast<size_t>(n));
      deliver(false);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // End of file, or nothing more to read once asked to stop: what was
    // written before stop() is all in.
    if (n == 0 || stopping) break;
  }
  deliver(true);
}

void StderrCapture::deliver(bool all) {
  size_t start = 0;
  for (size_t i = 0; i < pending_.size(); ++i) {
    if (pending_[i] != '\n') continue;
    size_t end = i;
    if (end > start && pending_[end - 1] == '\r') --end;
    if (end > start) platform::trace(pending_.substr(start, end - start));
    start = i + 1;
  }
  pending_.erase(0, start);
  if (all && !pending_.empty()) {
    platform::trace(pending_);
    pending_.clear();
  }
}

}  // namespace host
