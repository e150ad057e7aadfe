#pragma once
// The engine's persistent key/value cache: one shared object, "animora",
// grouped by domain. Entries without a domain live at the top of the tree,
// others under data[domain]; every entry's timestamp lives in "__timestamp",
// keyed by the id alone. Byte arrays and texts are stored zlib-compressed.
// Until `enabled` is set, reads answer "no value" and writes do nothing.
//
// Each entry is its own row on disk: a flush writes the entries put or
// deleted since the last one and nothing else, and processes sharing the
// cache keep each other's entries. A cache that cannot be opened (a full or
// failing disk) stays off for the session. A damaged cache file is moved
// aside (kept for inspection) and a fresh cache started with every entry
// that could still be read from it, the drafts' domains looked for and
// written first; the damage is logged once, as an error, and an entry that
// could not be carried over is answered once by takeLost() so that its
// owner can tell the user. One that could not be read whole for another reason is
// kept read-only: its flush throws, so a save that cannot be written fails
// to its caller.

#include <memory>
#include <set>
#include <string>

#include "engine/foundation/Logger.h"
#include "platform/core/ByteArray.h"
#include "platform/core/Value.h"
#include "platform/runtime/BitmapData.h"
#include "platform/runtime/SharedObject.h"

namespace tarvine {

class StorageManager {
 public:
  static constexpr const char* NAME = "animora";
  static constexpr const char* TIMESTAMP_DOMAIN = "__timestamp";
  // The domains of the users' unsaved films and their previews: the first
  // rescued from a damaged cache.
  static constexpr const char* DRAFT_DOMAIN = "local_script";
  static constexpr const char* DRAFT_PREVIEW_DOMAIN = "local_preview";

  static StorageManager& instance();
  // Forgets the instance; the next instance() opens the store again (tests).
  static void resetInstance();

  // An empty domain means "no domain".
  void deleteValue(const std::string& id, const std::string& domain = {});
  bool checkValue(const std::string& id, const std::string& domain = {}) const;
  platform::Value getValue(const std::string& id, const std::string& domain = {}) const;
  void putValue(const std::string& id, const platform::Value& object, const std::string& domain = {});
  // Writes the shared object when something was put since the last write;
  // throws platform::SharedObjectError when the write fails, and when the
  // cache is read-only (nothing is written then).
  void flush();
  int getTimestamp(const std::string& id) const;
  // An uncompressed copy of a stored byte array, or null. A stored value of
  // another kind throws std::runtime_error (type coercion); bytes that do not
  // inflate throw platform::CompressionError.
  platform::ByteArrayRef getByteArray(const std::string& id, const std::string& domain = {}) const;
  // Stores a compressed copy (the caller's bytes are left at position 0);
  // null data deletes the entry and keeps its timestamp. Bytes longer than
  // maxEntryLength are not stored (getByteArray could not give them back):
  // the entry is deleted instead and a warning logged.
  void putByteArray(const std::string& id, const platform::ByteArrayRef& data, int timestamp = 0,
                    const std::string& domain = {});
  // The stored form of bytes, for keeping aside until they are known good: a
  // compressed copy made without a plain one; null when they are longer than
  // maxEntryLength.
  platform::ByteArrayRef packByteArray(const platform::ByteArray& data) const;
  // Stores bytes in their stored form (from packByteArray) and the timestamp.
  void putPackedByteArray(const std::string& id, const platform::ByteArrayRef& packed, int timestamp = 0,
                          const std::string& domain = {});
  // The longest byte array the cache stores and reads back (uncompressed):
  // ByteArray::kDefaultInflateLimit (256 MiB) unless set (tests).
  size_t maxEntryLength() const { return mMaxEntryLength; }
  void setMaxEntryLength(size_t n) { mMaxEntryLength = n; }
  std::string getString(const std::string& id, const std::string& domain = {}, bool* found = nullptr) const;
  void putString(const std::string& id, const std::string& data, const std::string& domain = {},
                 int timestamp = 0);
  platform::ByteArrayRef getTextureData(const std::string& id) const;
  void putTextureData(const std::string& id, const platform::ByteArrayRef& byteArray, int timestamp = 0);
  // Images (domain "image"): the width, then every pixel as ARGB, compressed.
  platform::BitmapDataRef getBitmapData(const std::string& id) const;
  void putBitmapData(const std::string& id, const platform::BitmapData& bitmapData, int timestamp = 0);
  // The stored image form, uncompressed: big-endian width, then ARGB words row by row.
  static platform::ByteArrayRef bitmapDataToByteArray(const platform::BitmapData& target);
  // Null when the data is too short or names no whole pixel row.
  static platform::BitmapDataRef byteArrayToBitmapData(platform::ByteArray* data);
  // Removes one domain (or everything when empty) and writes at once.
  void clear(const std::string& domain = {});

  bool enabled() const { return mEnabled; }
  // Switching on a cache that could not be opened leaves it off.
  void setEnabled(bool on);
  bool isFlushed() const { return isFlush; }
  // False when the shared object could not be opened: the cache stays off.
  bool available() const { return mCache != nullptr; }
  // True when the shared object could not be read whole: nothing is written.
  bool readOnly() const { return mCache && mCache->readOnly(); }
  // True, once, when the entry was in a damaged cache and could not be
  // carried into the fresh one (also when its whole domain was lost).
  bool takeLost(const std::string& id, const std::string& domain = {});

 private:
  StorageManager();
  void putTimestamp(const std::string& id, int timestamp);
  // Tells the shared object which row changed.
  void noteChange(const std::string& id, const std::string& domain);
  platform::Value& data() const { return mCache->data(); }

  bool mEnabled = false;
  bool isFlush = true;
  size_t mMaxEntryLength = platform::ByteArray::kDefaultInflateLimit;
  Logger logger;
  std::shared_ptr<platform::SharedObject> mCache;
  // Lost entries not yet answered by takeLost: domain and id ("" for a whole domain).
  std::set<std::pair<std::string, std::string>> lost_;
};

}  // namespace tarvine
