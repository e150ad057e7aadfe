/*
 * Maps a group and entry to a file path, refusing odd names before the disk is touched. Reading
 * opens the file and checks it through its descriptor; writing prepares private folders, fills a
 * temporary file beside the target and renames it into place. Failures come back as an empty
 * optional or false, not as exceptions for the caller to sort out by cause.
 */
#include "platform/runtime/CredentialStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/runtime/AppDirs.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> entryPath(const std::string& group, const std::string& entry) {
  // Plain names hold no slash and cannot be "..", so the joined path stays inside the credentials
  // folder.
  if (!CredentialStore::isPlainName(group) || !CredentialStore::isPlainName(entry)) return std::nullopt;
  return CredentialStore::folder() / group / entry;
}

// Makes the folder (and its missing parents among ours) with owner-only access.
bool makePrivateFolder(const fs::path& dir) {
  std::error_code ec;
  if (!fs::exists(dir.parent_path(), ec)) fs::create_directories(dir.parent_path(), ec);
  // The parent comes first because mkdir makes one level only. An existing folder is accepted,
  // then checked and narrowed below.
  for (const fs::path& d : {dir.parent_path(), dir}) {
    if (::mkdir(d.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    // lstat does not follow links, so a symbolic link is refused even if it leads to a folder.
    if (::lstat(d.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if ((st.st_mode & 077) != 0 && ::chmod(d.c_str(), 0700) != 0) return false;
  }
  return true;
}

bool writeAll(int fd, const std::string& value) {
  size_t done = 0;
  while (done < value.size()) {
    ssize_t n = ::write(fd, value.data() + done, value.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write() may take only part of the data, so the loop goes on from where it stopped.
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

fs::path CredentialStore::folder() { return AppDirs::storageDirectory() / "credentials"; }

bool CredentialStore::isPlainName(const std::string& name) {
  if (name.empty() || name.size() > 128 || name[0] == '.') return false;
  for (unsigned char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.';
    if (!ok) return false;
  }
  return true;
}

std::optional<std::string> CredentialStore::read(const std::string& group, const std::string& entry) {
  std::optional<fs::path> path = entryPath(group, entry);
  if (!path) return std::nullopt;
  int fd = ::open(path->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> value;
  // Checking the open descriptor ensures that the file examined is the one read. Anything above
  // 65536 bytes is refused.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= off_t{64} * 1024) {
    // A file left readable by others is closed down before it is used.
    if ((st.st_mode & 077) != 0) ::fchmod(fd, 0600);
    std::string text;
    char buffer[4096];
    ssize_t n;
    bool failed = false;
    while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
      if (n < 0) {
        if (errno == EINTR) continue;
        failed = true;
        break;
      }
      text.append(buffer, static_cast<size_t>(n));
    }
    // An empty file yields an empty string, which differs from no value.
    if (!failed) value = std::move(text);
  }
  ::close(fd);
  return value;
}

bool CredentialStore::write(const std::string& group, const std::string& entry, const std::string& value) {
  std::optional<fs::path> path = entryPath(group, entry);
  if (!path || !makePrivateFolder(path->parent_path())) return false;
  fs::path temp = *path;
  temp += ".new";
  ::unlink(temp.c_str());
  // O_EXCL insists on a new file, which is why a leftover is unlinked first.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The data is synced before the rename, so the final name does not come to refer to unwritten
  // contents.
  bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, value) && ::fsync(fd) == 0;
  // close() stands first so that it runs even when an earlier step failed.
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), path->c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder's entries.
  int dir = ::open(path->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new value is already in place, so a folder that cannot be synced does not turn the result
  // into failure.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool CredentialStore::remove(const std::string& group, const std::string& entry) {
  std::optional<fs::path> path = entryPath(group, entry);
  if (!path) return false;
  return ::unlink(path->c_str()) == 0 || errno == ENOENT;
}

}  // namespace platform
