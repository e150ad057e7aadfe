#pragma once
// The two hosts of the material store, settings of the application (one
// per process, instance()): the store host answers the list and theme
// requests, the featured host the action and camera-move lists. A host is
// "name" or "name:port"; addresses are "http://" + host + path. The values
// are built in and may be changed at run time (the host's stand-in points
// them at itself); a reset puts the built-in values back.

#include <string>

namespace kestrova::app {

class StoreHosts {
 public:
  static constexpr const char* DEFAULT_STORE_HOST = "store.kestrova.com";
  static constexpr const char* DEFAULT_FEATURED_HOST = "m.kestrova.com";

  static StoreHosts& instance();

  const std::string& storeHost() const { return storeHost_; }
  void setStoreHost(std::string host) { storeHost_ = std::move(host); }
  const std::string& featuredHost() const { return featuredHost_; }
  void setFeaturedHost(std::string host) { featuredHost_ = std::move(host); }

  // "http://" + the store host + pathAndQuery.
  std::string storeUrl(const std::string& pathAndQuery) const { return "http://" + storeHost_ + pathAndQuery; }
  std::string featuredUrl(const std::string& pathAndQuery) const {
    return "http://" + featuredHost_ + pathAndQuery;
  }

 private:
  std::string storeHost_ = DEFAULT_STORE_HOST;
  std::string featuredHost_ = DEFAULT_FEATURED_HOST;
};

}  // namespace kestrova::app
