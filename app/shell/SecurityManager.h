#pragma once
// The login token that the community web pages hand to the stage side (one
// store per process, instance()). The token is a credential: it lives in the
// platform's protected credential storage (entry ID_TOKEN of group DOMAIN),
// is never written to the plain local cache and never logged. A token that
// an earlier version left in the local cache (key "token" of domain
// "__SECURITY") is moved into the protected storage the first time it is
// read, and removed from the cache once it is stored there.

#include <memory>
#include <optional>
#include <string>

namespace kestrova::app {

class SecurityManager {
 public:
  static constexpr const char* ID_TOKEN = "token";
  static constexpr const char* DOMAIN = "__SECURITY";
  static constexpr const char* SINGLETON_ERROR = "this class is singleton, his constructor cannot call!";

  static SecurityManager& instance();
  // Forgets the singleton and its cached token (tests; a restart).
  static void resetInstance();

  // Throws std::logic_error(SINGLETON_ERROR) while the instance exists.
  SecurityManager();

  // Caches the token and stores it (a token that cannot be stored stays cached).
  void setToken(const std::string& token);
  // The cached token, else the stored one (read again while none is found).
  std::optional<std::string> getToken();
  // Forgets the token in memory, in the protected storage and in the cache.
  void clearToken();

 private:
  static void forgetCachedCopy();

  std::optional<std::string> mToken;
};

}  // namespace kestrova::app
