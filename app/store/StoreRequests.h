#pragma once
// The store's request addresses, on the hosts of StoreHosts. Every query
// value is URL-encoded, so a list type or theme key from a reply cannot add
// parameters or change the path.

#include <string>

namespace kestrova::app {

class StoreRequests {
 public:
  StoreRequests() = delete;

  // http://<store host>/storelist/getList?type=...&start=...&size=...
  static std::string list(const std::string& type, long start, long size);
  // http://<store host>/storelist/getThemeContent?id=...
  static std::string themeContent(const std::string& id);
  // http://<featured host>/mobile.php?r=store%2Fget&_fmt=json&type=featured.<kind>
  static std::string featured(const std::string& kind);
  // Percent-encodes every byte but the unreserved ones (A-Z a-z 0-9 - _ . ~).
  static std::string encode(const std::string& value);
  // Whether a thumbnail address may be fetched: http or https only.
  static bool isWebAddress(const std::string& url);
};

}  // namespace kestrova::app
