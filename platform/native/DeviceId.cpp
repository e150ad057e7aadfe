/*
 * Reads the id from its file once per process and keeps it in memory, where value() finds it until
 * reset(). If the file's first line is not a well-formed id, a new one is made and written.
 */
#include "platform/native/DeviceId.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include "platform/runtime/AppDirs.h"

namespace platform::native {

namespace {

std::optional<std::string>& cached() {
  static std::optional<std::string> id;
  return id;
}

std::string makeUuid() {
  std::random_device rd;
  unsigned char b[16];
  for (auto& x : b) x = static_cast<unsigned char>(rd() & 0xff);
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
  // The byte ends up between 0x80 and 0xBF, so the fourth group starts with 8, 9, A or B.
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  char text[37];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0],
                b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

// Writes a file beside the target, syncs it and renames it over, so a reader finds the old content
// or all of the new. A short write counts as a failure.
bool writeFile(const std::filesystem::path& path, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::path temp = path;
  temp += ".new";
  ::unlink(temp.c_str());
  // O_EXCL refuses an existing name, hence the unlink of any leftover first.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace

// Lower-case hex is refused; the version and variant digits are not checked.
bool DeviceId::isWellFormed(const std::string& text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

std::string DeviceId::value() {
  auto& id = cached();
  if (id) return *id;
  std::filesystem::path file = AppDirs::storageDirectory() / "DeviceId";
  std::string text;
  {
    std::ifstream in(file);
    // A missing file leaves text empty, which fails the length check below.
    std::getline(in, text);
  }
  if (!isWellFormed(text)) {
    text = makeUuid();
    writeFile(file, text);  // an unwritable folder still gives an id for this run
  }
  id = text;
  return text;
}

void DeviceId::reset() { cached().reset(); }

}  // namespace platform::native
