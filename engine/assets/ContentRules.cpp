/*
 * Tells what a file or reply is from its URL, headers, status and bytes. The URL questions share
 * one regular expression, whose groups give the base name and the extension. isImage() weighs the
 * signs in a fixed order: container name first, then extension, then the data itself.
 */
#include "engine/assets/ContentRules.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <string_view>

#include "platform/runtime/Loader.h"

#include "engine/assets/StorageManager.h"

namespace tarvine {

namespace {
const std::regex& nameRegex() {
  static const std::regex re(ContentRules::NAME_REGEX);
  return re;
}

// A group that took no part in the match gives none, not an empty string: "a/b" has no extension,
// "a/b.png?v=2" gives "b" and "png", and "a.tar.gz" gives "a.tar" and "gz".
std::optional<std::string> group(const std::string& url, int index) {
  std::smatch m;
  if (!std::regex_search(url, m, nameRegex()) || !m[index].matched) return std::nullopt;
  return m[index].str();
}
}  // namespace

std::optional<std::string> ContentRules::basenameFromUrl(const std::string& url) {
  return group(url, 1);
}

std::optional<std::string> ContentRules::assetName(const std::string& url) {
  std::string text;
  text.reserve(url.size());
  for (size_t i = 0; i < url.size(); ++i) {
    // Near the end of the URL compare() looks only at the characters left, so a trailing "%2" is
    // copied as it stands. Other escapes are copied too.
    if (url.compare(i, 3, "%20") == 0) {
      text.push_back(' ');
      i += 2;
    } else {
      text.push_back(url[i]);
    }
  }
  return basenameFromUrl(text);
}

std::optional<std::string> ContentRules::extensionFromUrl(const std::string& url) {
  return group(url, 2);
}

std::optional<std::string> ContentRules::httpHeader(const std::vector<platform::URLRequestHeader>& headers,
                                                    const std::string& headerName) {
  for (const auto& h : headers)
    if (strcasecmp(h.name.c_str(), headerName.c_str()) == 0) return h.value;
  return std::nullopt;
}

std::optional<std::string> ContentRules::mediaExtension(
    const std::vector<platform::URLRequestHeader>& headers) {
  return mediaExtensionOf(httpHeader(headers, "Content-Type"));
}

std::optional<std::string> ContentRules::mediaExtensionOf(const std::optional<std::string>& contentType) {
  static const std::regex mediaType(R"((audio|image)\/)");
  // The pattern requires a "/", so rfind() below cannot fail.
  if (contentType && std::regex_search(*contentType, mediaType))
    return contentType->substr(contentType->rfind('/') + 1);
  return std::nullopt;
}

bool ContentRules::isImage(const std::string& name, const std::optional<std::string>& urlExtension,
                           const std::optional<std::string>& contentExtension,
                           const platform::ByteArray& bytes) {
  static constexpr std::string_view kContainer = ".xmlpng";
  // Must come before the extension test: an atlas URL ends in ".png" by default and would pass as
  // an image, though the container also carries the atlas description.
  if (name.size() >= kContainer.size() &&
      name.compare(name.size() - kContainer.size(), kContainer.size(), kContainer) == 0)
    return false;
  std::string ext = urlExtension.value_or(contentExtension.value_or(""));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  // An extension in the URL settles the matter: a ".mp3" is not an image whatever its bytes.
  // Without one, the data is tested even when the Content-Type named another type.
  return isImageExtension(ext) || (!urlExtension && platform::Loader::isImageData(bytes));
}

bool ContentRules::startsWith(const platform::ByteArray& bytes, char c) {
  const uint8_t* d = bytes.data();
  size_t n = bytes.length();
  size_t start = 0;
  // The four-byte marks are tested before the two-byte ones, because FF FE 00 00 also begins with
  // FF FE.
  if (n >= 4 && ((d[0] == 0 && d[1] == 0 && d[2] == 0xFE && d[3] == 0xFF) ||
                 (d[0] == 0xFF && d[1] == 0xFE && d[2] == 0 && d[3] == 0)))
    start = 4;
  else if (n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF)
    start = 3;
  else if (n >= 2 && ((d[0] == 0xFE && d[1] == 0xFF) || (d[0] == 0xFF && d[1] == 0xFE)))
    start = 2;
  for (size_t i = start; i < n; ++i) {
    uint8_t b = d[i];
    // Skipping zero bytes lets wide text match as well: "<" in big-endian UTF-16 is 00 3C, and 3C
    // is the byte compared. A tab is not skipped and counts as the first significant byte.
    if (b == 0 || b == 10 || b == 13 || b == 32) continue;
    return b == static_cast<uint8_t>(c);
  }
  // Empty data, or data made up only of skipped bytes, matches no character.
  return false;
}

bool ContentRules::isImageExtension(const std::string& e) {
  return e == "jpg" || e == "jpeg" || e == "png" || e == "gif";
}

bool ContentRules::isContentStatus(int status) {
  return status >= 200 && status <= 299;
}

// The limit is inclusive: a reply of exactly maxEntryLength() bytes may be kept, one byte more may
// not.
bool ContentRules::isCacheable(int status, const platform::ByteArray& bytes) {
  return isContentStatus(status) && bytes.length() > 0 &&
         bytes.length() <= StorageManager::instance().maxEntryLength();
}

}  // namespace tarvine
