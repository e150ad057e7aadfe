#include "engine/assets/ContentRules.h"

#include <strings.h>

#include <regex>

#include "engine/assets/StorageManager.h"

namespace tarvine {

namespace {
const std::regex& nameRegex() {
  static const std::regex re(ContentRules::NAME_REGEX);
  return re;
}

std::optional<std::string> group(const std::string& url, int index) {
  std::smatch m;
  if (!std::regex_search(url, m, nameRegex()) || !m[index].matched) return std::nullopt;
  return m[index].str();
}
}  // namespace

std::optional<std::string> ContentRules::basenameFromUrl(const std::string& url) {
  return group(url, 1);
}

std::optional<std::string> ContentRules::extensionFromUrl(const std::string& url) {
  return group(url, 2);
}

std::optional<std::string> ContentRules::mediaExtension(
    const std::vector<platform::URLRequestHeader>& headers) {
  static const std::regex mediaType(R"((audio|image)\/)");
  for (const auto& h : headers) {
    if (strcasecmp(h.name.c_str(), "Content-Type") != 0) continue;
    if (std::regex_search(h.value, mediaType)) return h.value.substr(h.value.rfind('/') + 1);
    return std::nullopt;
  }
  return std::nullopt;
}

bool ContentRules::startsWith(const platform::ByteArray& bytes, char c) {
  const uint8_t* d = bytes.data();
  size_t n = bytes.length();
  size_t start = 0;
  if (n >= 4 && ((d[0] == 0 && d[1] == 0 && d[2] == 0xFE && d[3] == 0xFF) ||
                 (d[0] == 0xFF && d[1] == 0xFE && d[2] == 0 && d[3] == 0)))
    start = 4;
  else if (n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF)
    start = 3;
  else if (n >= 2 && ((d[0] == 0xFE && d[1] == 0xFF) || (d[0] == 0xFF && d[1] == 0xFE)))
    start = 2;
  for (size_t i = start; i < n; ++i) {
    uint8_t b = d[i];
    if (b == 0 || b == 10 || b == 13 || b == 32) continue;
    return b == static_cast<uint8_t>(c);
  }
  return false;
}

bool ContentRules::isImageExtension(const std::string& e) {
  return e == "jpg" || e == "jpeg" || e == "png" || e == "gif";
}

bool ContentRules::isContentStatus(int status) {
  return status >= 200 && status <= 299;
}

bool ContentRules::isCacheable(int status, const platform::ByteArray& bytes) {
  return isContentStatus(status) && bytes.length() > 0 &&
         bytes.length() <= StorageManager::instance().maxEntryLength();
}

}  // namespace tarvine
