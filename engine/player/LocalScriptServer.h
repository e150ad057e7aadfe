#pragma once
// One unsaved film per user on the device: the screenplay container bytes in
// the cache domain "local_script" and a preview image in "local_preview",
// both kept by the persistent cache (StorageManager) under the user key.
// A draft the cache could not rescue from a damaged file is reported once
// (takeLostDraft).
// A save replaces the user's previous entry.
//
// The user key is the user id made safe as a key: "default" when there is
// none (null or empty); otherwise the id with every byte other than ASCII
// letters, digits, "-", "_" and "." written as "%" and two hex digits, so
// that distinct ids never share a key (a user named "default" shares the
// entries of "no user", as the stored form always had it).
//
// Every change is written to disk at once, in one transaction of the
// cache's database: a write that does not finish leaves the previous draft
// readable. While the cache is disabled nothing is stored and nothing is
// found. One store per process, reached through instance().

#include <string>

#include "engine/assets/StorageManager.h"
#include "engine/model/JsonField.h"
#include "platform/core/ByteArray.h"

namespace tarvine {

class LocalScriptServer {
 public:
  static constexpr const char* DOMAIN_SCRIPT = StorageManager::DRAFT_DOMAIN;
  static constexpr const char* DOMAIN_PREVIEW = StorageManager::DRAFT_PREVIEW_DOMAIN;
  static constexpr const char* DEFAULT_USER = "default";

  static LocalScriptServer& instance();

  // The user key of a user id.
  virtual std::string checkUser(const Text& user) const;
  virtual bool checkScript(const Text& user) const;
  virtual bool checkCover(const Text& user) const;
  // A copy of the stored bytes, or null. Stored bytes that do not inflate
  // throw platform::CompressionError.
  virtual platform::ByteArrayRef getScript(const Text& user) const;
  virtual platform::ByteArrayRef getCover(const Text& user) const;
  // Store a copy of the bytes (null removes the entry) and write it to disk;
  // throws platform::SharedObjectError when the write fails.
  virtual void saveScript(const Text& user, const platform::ByteArrayRef& bytes);
  virtual void savePreview(const Text& user, const platform::ByteArrayRef& bytes);
  // Removes the user's draft and preview.
  virtual void abandon(const Text& user);
  // True, once, when the user's draft was in a damaged cache and could not
  // be rescued from it.
  virtual bool takeLostDraft(const Text& user);

 protected:
  LocalScriptServer() = default;
  virtual ~LocalScriptServer() = default;
  LocalScriptServer(const LocalScriptServer&) = delete;
  LocalScriptServer& operator=(const LocalScriptServer&) = delete;

 private:
  // Puts a compressed copy of the bytes under the key, or removes the entry for null.
  static void store(const std::string& key, const platform::ByteArrayRef& bytes, const char* domain);
};

}  // namespace tarvine
