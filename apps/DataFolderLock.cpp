/*
 * Takes an exclusive, non-blocking flock on a file in the folder and keeps the descriptor open as
 * the lock itself. The process id is written only after the lock is won, and a refused caller
 * reads it for its message.
 */
#include "apps/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

namespace {

std::string holderOf(int fd) {
  char text[32] = {};
  const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
  std::string pid(text, got > 0 ? static_cast<size_t>(got) : 0);
  while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
  return pid;
}

}  // namespace

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) : path_(folder / "animora.lock") {
  // Opened without O_TRUNC, since at this point another holder's id may be in the file. O_CLOEXEC
  // keeps an exec'd program from inheriting the descriptor and with it the lock.
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) throw std::runtime_error("cannot make the lock file " + path_.string() + ": " + std::strerror(errno));
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, as the read and the close below may change errno.
    const int error = errno;
    const std::string holder = holderOf(fd_);
    ::close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK) {
      throw Held("another animora" + (holder.empty() ? std::string() : " (process " + holder + ")") +
                 " is running on the data folder " + folder.string());
    }
    throw std::runtime_error("cannot lock " + path_.string() + ": " + std::strerror(error));
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Emptied first: "87\n" written over "12345\n" would otherwise leave "87\n45\n".
  if (::ftruncate(fd_, 0) == 0) {
    const ssize_t written = ::pwrite(fd_, pid.data(), pid.size(), 0);
    (void)written;  // the process id only makes the message clearer
  }
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace host
