/*
 * Keeps one login token in memory in front of the protected store, with the local cache as the
 * last place to look. A read tries memory, then the store, then the cache, and keeps what it finds
 * in memory. A write goes to memory and the store, and clearing empties all three places.
 */
#include "app/shell/SecurityManager.h"

#include <exception>
#include <stdexcept>

#include "engine/assets/StorageManager.h"
#include "platform/core/ProcessWide.h"
#include "platform/runtime/CredentialStore.h"

namespace kestrova::app {

namespace {
std::unique_ptr<SecurityManager>& slot() {
  static std::unique_ptr<SecurityManager> manager;
  static const bool registered = platform::ProcessWide::registerReset("SecurityManager", [] { manager.reset(); });
  (void)registered;
  return manager;
}
}  // namespace

SecurityManager& SecurityManager::instance() {
  if (!slot()) slot() = std::make_unique<SecurityManager>();
  return *slot();
}

void SecurityManager::resetInstance() { slot().reset(); }

SecurityManager::SecurityManager() {
  // While instance() builds the object the slot is still empty, so this passes; once the slot is
  // filled, another construction throws.
  if (slot()) throw std::logic_error(SINGLETON_ERROR);
}

void SecurityManager::setToken(const std::string& token) {
  mToken = token;
  platform::CredentialStore::write(DOMAIN, ID_TOKEN, token);
}

std::optional<std::string> SecurityManager::getToken() {
  if (mToken) return mToken;
  std::optional<std::string> stored = platform::CredentialStore::read(DOMAIN, ID_TOKEN);
  if (!stored) {
    tarvine::StorageManager& cache = tarvine::StorageManager::instance();
    platform::Value old = cache.getValue(ID_TOKEN, DOMAIN);
    if (!old.isNullish()) {
      stored = old.toString();
      // The cached copy goes only once the protected storage holds the token.
      if (platform::CredentialStore::write(DOMAIN, ID_TOKEN, *stored)) forgetCachedCopy();
    }
  }
  mToken = stored;
  return mToken;
}

void SecurityManager::clearToken() {
  mToken.reset();
  platform::CredentialStore::remove(DOMAIN, ID_TOKEN);
  forgetCachedCopy();
}

void SecurityManager::forgetCachedCopy() {
  tarvine::StorageManager& cache = tarvine::StorageManager::instance();
  // With the cache disabled or without the entry there is nothing to remove, and the flush below
  // is skipped.
  if (!cache.enabled() || !cache.checkValue(ID_TOKEN, DOMAIN)) return;
  // Marks the cache changed so that the removal reaches the disk now.
  cache.putValue(ID_TOKEN, platform::Value(nullptr), DOMAIN);
  cache.deleteValue(ID_TOKEN, DOMAIN);
  // A failed flush must not fail getToken or clearToken, which have already done their work on the
  // protected store.
  try {
    cache.flush();
  } catch (const std::exception&) {
    // Written with the next flush.
  }
}

}  // namespace kestrova::app
