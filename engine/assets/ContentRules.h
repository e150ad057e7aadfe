#pragma once
// The rules by which the asset store and the request queue tell what a
// file or reply is: names and extensions from URLs, the media type of a
// Content-Type header, and the first significant byte of the data.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/ByteArray.h"
#include "platform/runtime/URLRequestHeader.h"

namespace tarvine {

class ContentRules {
 public:
  // "([^\?\/\\]+?)(?:\.([\w\-]+))?(?:\?.*)?$": group 1 the last path segment
  // without its extension, group 2 the extension; a query is ignored.
  static constexpr const char* NAME_REGEX = R"(([^\?\/\\]+?)(?:\.([\w\-]+))?(?:\?.*)?$)";

  static std::optional<std::string> basenameFromUrl(const std::string& url);
  static std::optional<std::string> extensionFromUrl(const std::string& url);
  // For an audio or image Content-Type, the text after its last "/"
  // ("image/png" gives "png"); none for other types or no header.
  static std::optional<std::string> mediaExtension(const std::vector<platform::URLRequestHeader>& headers);
  // Whether the first byte after a byte-order mark and any 0, LF, CR or
  // space bytes is c.
  static bool startsWith(const platform::ByteArray& bytes, char c);
  static bool isImageExtension(const std::string& extension);
  // Whether a reply's status makes it content: 200 to 299. Any other final
  // status (a redirect that was not followed included) is an error.
  static bool isContentStatus(int status);
  // Whether a complete reply may be kept in the persistent cache: content,
  // not empty, and no longer than the cache reads back.
  static bool isCacheable(int status, const platform::ByteArray& bytes);
};

}  // namespace tarvine
