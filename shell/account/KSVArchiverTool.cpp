/*
 * Saves, loads and removes the login record, with the secure store as its home and the legacy file
 * as a fallback. Token() asks the store first and looks at the legacy file only when the store has
 * no item. Both ways of writing a record delete the legacy file only after the store has accepted
 * the item.
 */
#include "shell/account/KSVArchiverTool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/native/NativeDirs.h"
#include "platform/native/SecureStore.h"

namespace kestrova::shell {

namespace {

// The legacy file's bytes; none when it is missing. An oversized or
// unreadable file reads as an empty text (an unreadable archive).
std::optional<std::string> readLegacy(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    struct stat st {};
    // O_NOFOLLOW makes open fail on a symbolic link, and lstat looks at the link itself, so a link
    // counts as an unreadable archive and not as a missing one.
    return ::lstat(file.c_str(), &st) == 0 ? std::optional<std::string>(std::string()) : std::nullopt;
  }
  std::string text;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) <= KSVToken::kMaxArchiveBytes) {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
      text.append(buffer, size_t(n));
      // The file can grow after fstat, so the cap is checked again while reading; the text ends at
      // most one buffer above it.
      if (text.size() > KSVToken::kMaxArchiveBytes) break;
    }
    if (n < 0) text.clear();
  }
  ::close(fd);
  return text;
}

void deleteLegacy() { ::unlink(KSVArchiverTool::legacyTokenFile().c_str()); }

bool hasToken(const std::shared_ptr<KSVToken>& token) { return token && token->tokenId && !token->tokenId->empty(); }

}  // namespace

std::filesystem::path KSVArchiverTool::legacyTokenFile() {
  return platform::native::NativeDirs::documentsDirectory() / kLegacyFileName;
}

std::filesystem::path KSVArchiverTool::storedTokenFile() { return platform::native::SecureStore::itemPath(kService, kAccount); }

void KSVArchiverTool::saveToken(const std::optional<std::string>& tokenId, const std::optional<std::string>& userId,
                                const std::optional<std::string>& nikeName) {
  if (!tokenId || tokenId->empty()) {
    removeToken();
    return;
  }
  KSVToken token;
  token.tokenId = tokenId;
  token.userId = userId;
  token.nikename = nikeName;
  if (platform::native::SecureStore::setItem(kService, kAccount, token.encodeWithCoder())) deleteLegacy();
}

std::shared_ptr<KSVToken> KSVArchiverTool::Token() {
  if (auto stored = platform::native::SecureStore::item(kService, kAccount)) {
    auto token = KSVToken::initWithCoder(*stored);
    // A stored item that gives no usable token ends the search here, and the legacy file is not
    // consulted.
    return hasToken(token) ? token : nullptr;
  }
  std::optional<std::string> legacy = readLegacy(legacyTokenFile());
  if (!legacy) return nullptr;
  auto token = KSVToken::initWithCoder(*legacy);
  if (!hasToken(token)) {
    deleteLegacy();
    return nullptr;
  }
  if (platform::native::SecureStore::setItem(kService, kAccount, token->encodeWithCoder())) deleteLegacy();
  return token;
}

void KSVArchiverTool::removeToken() {
  platform::native::SecureStore::deleteItem(kService, kAccount);
  deleteLegacy();
}

}  // namespace kestrova::shell
