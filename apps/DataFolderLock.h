#pragma once
// One host per data folder: the lock file "animora.lock" in the folder is
// held (flock, exclusive) for as long as the object lives, so a second host
// on the same folder is refused before it opens a window, touches the local
// store or the log. The lock goes with the process, however it ends. The
// file holds the holder's process id, read back for the refusal's message.
//
// Construction throws Held when another process holds the lock, and
// std::runtime_error when the lock file cannot be made or locked.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace host {

class DataFolderLock {
 public:
  struct Held : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  explicit DataFolderLock(const std::filesystem::path& folder);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace host
