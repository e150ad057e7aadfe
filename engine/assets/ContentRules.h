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
  // The name of an asset queued by its URL: the base name of the URL after
  // every "%20" became a space (a/b%20c.png gives "b c"); none when the URL
  // has no last path segment.
  static std::optional<std::string> assetName(const std::string& url);
  static std::optional<std::string> extensionFromUrl(const std::string& url);
  // The value of the first header of that name (compared without regard to
  // case, as HTTP names are), or none.
  static std::optional<std::string> httpHeader(const std::vector<platform::URLRequestHeader>& headers,
                                               const std::string& headerName);
  // For an audio or image Content-Type, the text after its last "/"
  // ("image/png" gives "png"); none for other types or no header.
  static std::optional<std::string> mediaExtension(const std::vector<platform::URLRequestHeader>& headers);
  static std::optional<std::string> mediaExtensionOf(const std::optional<std::string>& contentType);
  // Whether a file is decoded as an image: its extension (from its URL or,
  // for a URL without one, its Content-Type; compared lower-cased) names an
  // image type, or it has no extension and the data starts with an image
  // signature. A character atlas container (name ending ".xmlpng") never is.
  static bool isImage(const std::string& name, const std::optional<std::string>& urlExtension,
                      const std::optional<std::string>& contentExtension, const platform::ByteArray& bytes);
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
