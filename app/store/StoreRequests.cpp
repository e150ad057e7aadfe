/*
 * Builds request addresses by joining fixed paths with encoded values and the current hosts, read
 * anew at each call. It also checks the scheme of an address.
 */
#include "app/store/StoreRequests.h"

#include <cctype>

#include "app/store/StoreHosts.h"

namespace kestrova::app {

std::string StoreRequests::encode(const std::string& value) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  // Unsigned bytes keep c >> 4 within 0 to 15 and suit isalnum; the byte 0xC3 becomes "%C3".
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string StoreRequests::list(const std::string& type, long start, long size) {
  return StoreHosts::instance().storeUrl("/storelist/getList?type=" + encode(type) + "&start=" +
                                         std::to_string(start) + "&size=" + std::to_string(size));
}

std::string StoreRequests::themeContent(const std::string& id) {
  return StoreHosts::instance().storeUrl("/storelist/getThemeContent?id=" + encode(id));
}

std::string StoreRequests::featured(const std::string& kind) {
  return StoreHosts::instance().featuredUrl("/mobile.php?r=store%2Fget&_fmt=json&type=featured." + encode(kind));
}

bool StoreRequests::isWebAddress(const std::string& url) {
  std::string scheme;
  for (char c : url) {
    if (c == ':') break;
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return (scheme == "http" || scheme == "https") && url.size() > scheme.size() + 3 &&
         url.compare(scheme.size(), 3, "://") == 0;
}

}  // namespace kestrova::app
