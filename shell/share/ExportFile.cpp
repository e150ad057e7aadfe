/*
 * Reaches a file below a folder in two stages that read() and remove() share. namesBelow() first
 * checks the path as text and cuts it into names; openParent() then walks those names from
 * descriptor to descriptor. The last name is used only relative to its parent's descriptor, so the
 * full path is not resolved a second time and a folder replaced by a link in the meantime is not
 * followed.
 */
#include "shell/share/ExportFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace kestrova::shell {

namespace fs = std::filesystem;

namespace {

// Sole owner of a file descriptor, with -1 for none. Moving from it leaves -1 behind, so a
// descriptor is closed once.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  // Swapping hands the old descriptor to the source, whose destructor closes it. In openParent()
  // that closes each parent folder at the end of its loop pass.
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// The names leading from the folder to the file, or none when the file does
// not lie below the folder by its path alone.
std::optional<std::vector<std::string>> namesBelow(const fs::path& folder, const fs::path& file) {
  if (file.empty() || !file.is_absolute() || folder.empty()) return std::nullopt;
  // Checked on the path as given, because lexically_normal() below would fold "a/../b" to "b" and
  // hide the step.
  for (const auto& part : file)
    if (part == "..") return std::nullopt;
  std::error_code ec;
  const fs::path resolved = fs::weakly_canonical(folder, ec);
  // With a folder /a/cache that links to /b/cache, both /a/cache/v.mp4 and /b/cache/v.mp4 give
  // {"v.mp4"}. If resolving fails, the second base is empty and is skipped.
  for (const fs::path& base : {folder.lexically_normal(), ec ? fs::path() : resolved}) {
    if (base.empty()) continue;
    const fs::path relative = file.lexically_normal().lexically_relative(base);
    // Compares whole names, not characters: /a/cache2/v.mp4 against /a/cache gives
    // "../cache2/v.mp4" and is turned down.
    if (relative.empty() || *relative.begin() == "..") continue;
    std::vector<std::string> names;
    for (const auto& part : relative)
      if (!part.empty() && part != ".") names.push_back(part.string());
    // The folder itself comes out as "." and leaves no names, so callers can rely on names.back().
    if (!names.empty()) return names;
  }
  return std::nullopt;
}

// Opens the folder holding the file's last name, each step without following
// a link; sets refusal when it cannot.
Descriptor openParent(const fs::path& folder, const std::vector<std::string>& names, std::string& refusal) {
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) {
    refusal = "the export folder cannot be opened";
    return Descriptor();
  }
  // Stops before the last name: {"x", "v.mp4"} opens x, and {"v.mp4"} alone returns the export
  // folder itself.
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    Descriptor next(::openat(dir.get(), names[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) {
      // Either code can come back for a link opened with these flags, so both share one message.
      refusal = errno == ELOOP || errno == ENOTDIR ? "a step of the path is a link or no folder"
                                                   : "a folder of the path cannot be opened";
      return Descriptor();
    }
    dir = std::move(next);
  }
  return dir;
}

}  // namespace

ExportFile::Contents ExportFile::read(const fs::path& folder, const fs::path& file, uintmax_t maxBytes) {
  Contents out;
  const auto names = namesBelow(folder, file);
  if (!names) {
    out.refusal = "the file does not lie inside the export folder";
    return out;
  }
  Descriptor dir = openParent(folder, *names, out.refusal);
  if (!dir.valid()) return out;
  // Non-blocking: a pipe put in the file's place does not hold the opening.
  Descriptor fd(::openat(dir.get(), names->back().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) {
    out.refusal = errno == ELOOP ? "the file is a link" : "the file cannot be opened";
    return out;
  }
  struct stat st {};
  // Asks the open descriptor, so the type and size belong to the very file that is read below,
  // whatever happens to its name.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    out.refusal = "the file is no regular file";
    return out;
  }
  if (static_cast<uintmax_t>(st.st_size) > maxBytes) {
    out.refusal = "the file is too large";
    return out;
  }
  std::string bytes;
  bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.refusal = "the file cannot be read";
      return out;
    }
    if (n == 0) break;
    // Checked again because the file may have grown since fstat(). Exactly maxBytes is still
    // accepted.
    if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
      out.refusal = "the file is too large";
      return out;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  // Set only after the end of the file was reached, so a failed read never hands out a part. An
  // empty file gives an empty string, not none.
  out.bytes = std::move(bytes);
  return out;
}

std::string ExportFile::remove(const fs::path& folder, const fs::path& file) {
  const auto names = namesBelow(folder, file);
  if (!names) return "the file does not lie inside the export folder";
  std::string refusal;
  Descriptor dir = openParent(folder, *names, refusal);
  if (!dir.valid()) return refusal;
  struct stat st {};
  // Looks at the name itself, so a link is judged as a link and refused below as no regular file.
  if (::fstatat(dir.get(), names->back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return "no such file";
  if (!S_ISREG(st.st_mode)) return "the file is no regular file";
  if (::unlinkat(dir.get(), names->back().c_str(), 0) != 0) return "the file cannot be removed";
  return {};
}

}  // namespace kestrova::shell
