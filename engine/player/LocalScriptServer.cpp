/*
 * Maps a user id to a cache key and keeps that user's script and preview bytes under it in two
 * domains. Reads, writes and removals pass the id through checkUser first, so they meet at the
 * same key. Changes go through store, which touches only the cache, and the calling method then
 * flushes them to disk.
 */
#include "engine/player/LocalScriptServer.h"

#include "engine/assets/StorageManager.h"

namespace tarvine {

namespace {
// Explicit ASCII ranges keep the keys independent of the locale. The percent sign is not kept, so
// an id holding "%20" becomes "%2520" and cannot collide with an escaped space.
bool keptAsIs(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.';
}
}  // namespace

LocalScriptServer& LocalScriptServer::instance() {
  static LocalScriptServer server;
  return server;
}

std::string LocalScriptServer::checkUser(const Text& user) const {
  if (!user || user->empty()) return DEFAULT_USER;
  static const char* const kHex = "0123456789ABCDEF";
  std::string key;
  key.reserve(user->size());
  // Bytes are read unsigned so that the shift below yields an index from 0 to 15; "a b" becomes
  // "a%20b".
  for (unsigned char c : *user) {
    if (keptAsIs(c)) {
      key += static_cast<char>(c);
    } else {
      key += '%';
      key += kHex[c >> 4];
      key += kHex[c & 0x0F];
    }
  }
  return key;
}

bool LocalScriptServer::checkScript(const Text& user) const {
  return StorageManager::instance().checkValue(checkUser(user), DOMAIN_SCRIPT);
}

bool LocalScriptServer::checkCover(const Text& user) const {
  return StorageManager::instance().checkValue(checkUser(user), DOMAIN_PREVIEW);
}

platform::ByteArrayRef LocalScriptServer::getScript(const Text& user) const {
  return StorageManager::instance().getByteArray(checkUser(user), DOMAIN_SCRIPT);
}

platform::ByteArrayRef LocalScriptServer::getCover(const Text& user) const {
  return StorageManager::instance().getByteArray(checkUser(user), DOMAIN_PREVIEW);
}

void LocalScriptServer::saveScript(const Text& user, const platform::ByteArrayRef& bytes) {
  store(checkUser(user), bytes, DOMAIN_SCRIPT);
  StorageManager::instance().flush();
}

void LocalScriptServer::savePreview(const Text& user, const platform::ByteArrayRef& bytes) {
  store(checkUser(user), bytes, DOMAIN_PREVIEW);
  StorageManager::instance().flush();
}

void LocalScriptServer::abandon(const Text& user) {
  std::string key = checkUser(user);
  store(key, nullptr, DOMAIN_SCRIPT);
  store(key, nullptr, DOMAIN_PREVIEW);
  // One flush covers both removals.
  StorageManager::instance().flush();
}

void LocalScriptServer::store(const std::string& key, const platform::ByteArrayRef& bytes,
                              const char* domain) {
  auto& storage = StorageManager::instance();
  // A null for an absent key changes nothing.
  if (bytes) {
    storage.putByteArray(key, bytes, 0, domain);
  } else if (storage.checkValue(key, domain)) {
    // A delete alone does not mark the cache changed; an undefined entry put
    // first does, so that the removal reaches the disk with the next flush.
    storage.putValue(key, platform::Value(), domain);
    storage.deleteValue(key, domain);
  }
}

bool LocalScriptServer::takeLostDraft(const Text& user) {
  return StorageManager::instance().takeLost(checkUser(user), DOMAIN_SCRIPT);
}

}  // namespace tarvine
