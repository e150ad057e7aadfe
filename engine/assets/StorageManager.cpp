/*
 * Keeps named values in the tree of one shared object and writes them to disk on request. The
 * typed calls for byte arrays, strings, textures and images convert to and from compressed bytes
 * and come down to putValue and getValue, which find the entry in its domain's map or at the top.
 * putValue and deleteValue note the row they change for the next flush, and isFlush records
 * whether something put still waits. setEnabled refuses to switch on a cache that did not open, so
 * mEnabled implies that mCache is set.
 */
#include "engine/assets/StorageManager.h"

#include <stdexcept>

#include "platform/core/ProcessWide.h"

namespace tarvine {

using platform::ByteArray;
using platform::ByteArrayRef;
using platform::Value;

namespace {
// The manager lives in a function-local static, and the first use registers a reset hook, so a
// process-wide reset drops it and the next instance() opens the store afresh.
std::unique_ptr<StorageManager>& slot() {
  static std::unique_ptr<StorageManager> manager;
  static const bool registered = platform::ProcessWide::registerReset("StorageManager", [] { manager.reset(); });
  (void)registered;
  return manager;
}
}  // namespace

StorageManager& StorageManager::instance() {
  auto& s = slot();
  if (!s) s.reset(new StorageManager());
  return *s;
}

void StorageManager::resetInstance() {
  slot().reset();
}

StorageManager::StorageManager() : logger(Logger::getLogger(this)) {
  try {
    mCache = platform::SharedObject::getLocal(
        NAME, platform::SharedObject::OpenOptions{{DRAFT_DOMAIN, DRAFT_PREVIEW_DOMAIN}});
  } catch (const std::exception& e) {
    logger.error(0, "the local cache cannot be opened; it stays off for this session", e.what());
    return;
  }
  // Opening can fail by throwing or by returning an object that is not available. Both leave
  // mCache null, the one sign of a cache that is off, which available() and setEnabled() test.
  if (!mCache->available()) {
    logger.error(0, "the local cache cannot be opened; it stays off for this session", mCache->offReason());
    mCache.reset();
    return;
  }
  mCache->setChangeNotes(true);
  if (!mCache->damagedCopy().empty()) {
    for (const auto& l : mCache->lostEntries()) lost_.emplace(l.member, l.key);
    logger.error(0, "the local cache was damaged; a fresh one is started with what could be read, the damaged file kept as",
                 mCache->damagedCopy(), "entries carried", static_cast<double>(mCache->salvagedRows()), "entries lost",
                 static_cast<double>(lost_.size()));
  }
  if (mCache->readOnly())
    logger.error(0, "the local cache could not be read whole; it is read-only for this session");
}

bool StorageManager::takeLost(const std::string& id, const std::string& domain) {
  // An entry without a domain is a member of its own: lost as a whole.
  const std::pair<std::string, std::string> key = domain.empty() ? std::make_pair(id, std::string()) : std::make_pair(domain, id);
  // The two marks are erased in separate statements, since joining the calls with || would skip
  // the second and leave the domain's mark behind.
  const bool entry = lost_.erase(key) > 0;
  const bool wholeDomain = !domain.empty() && lost_.erase({domain, std::string()}) > 0;
  return entry || wholeDomain;
}

void StorageManager::setEnabled(bool on) {
  if (on && !mCache) {
    logger.warn("the local cache is off: it could not be opened");
    return;
  }
  mEnabled = on;
}

void StorageManager::noteChange(const std::string& id, const std::string& domain) {
  if (domain.empty())
    mCache->noteMember(id);
  else
    mCache->noteEntry(domain, id);
}

// Removes the value and leaves its timestamp. The row is noted even when the id was absent; a
// domain without a map has nothing to delete and is left alone.
void StorageManager::deleteValue(const std::string& id, const std::string& domain) {
  if (!mEnabled) return;
  if (domain.empty()) {
    data().remove(id);
    noteChange(id, domain);
    return;
  }
  Value group = data().get(domain);
  if (!group.isMap()) return;
  group.remove(id);
  noteChange(id, domain);
}

bool StorageManager::checkValue(const std::string& id, const std::string& domain) const {
  if (!mEnabled) return false;
  if (domain.empty()) return !data().get(id).isNullish();
  Value group = data().get(domain);
  if (!group.isMap()) return false;
  return !group.get(id).isNullish();
}

Value StorageManager::getValue(const std::string& id, const std::string& domain) const {
  if (!mEnabled) return Value();
  logger.debug("[StorageManager] getValue", id, domain.empty() ? Value(nullptr) : Value(domain));
  if (domain.empty()) return data().get(id);
  Value group = data().get(domain);
  if (!group.isMap()) return Value();
  return group.get(id);
}

void StorageManager::putValue(const std::string& id, const Value& object, const std::string& domain) {
  if (!mEnabled) return;
  logger.debug("[StorageManager] putValue", id, domain.empty() ? Value(nullptr) : Value(domain));
  if (domain.empty()) {
    data().set(id, object);
  } else {
    // The code relies on the group sharing its map with the tree, here and in deleteValue: a new
    // group is attached first and filled afterwards.
    Value group = data().get(domain);
    if (!group.isMap()) {
      group = Value::map();
      data().set(domain, group);
    }
    group.set(id, object);
  }
  noteChange(id, domain);
  isFlush = false;
}

// isFlush turns true only after the write has returned, so a failed flush throws with the entries
// still pending and a later call tries again.
void StorageManager::flush() {
  if (isFlush || !mCache) return;
  // A read-only cache throws here (SharedObjectError): what was put since
  // the last write is not on disk, and the caller must know.
  mCache->flush(0);
  isFlush = true;
}

void StorageManager::putTimestamp(const std::string& id, int timestamp) {
  putValue(id, Value(timestamp), TIMESTAMP_DOMAIN);
}

int StorageManager::getTimestamp(const std::string& id) const {
  return getValue(id, TIMESTAMP_DOMAIN).toInt32();
}

ByteArrayRef StorageManager::getByteArray(const std::string& id, const std::string& domain) const {
  Value stored = getValue(id, domain);
  // Undefined comes from a switched-off cache or an absent domain, and null is a stored null; both
  // read as no bytes, while a value of another kind is an error.
  if (stored.isUndefined()) return nullptr;
  ByteArrayRef bytes = stored.bytes();
  if (!bytes) {
    if (stored.isNull()) return nullptr;
    throw std::runtime_error(
        "TypeError: Error #1034: Type Coercion failed: cannot convert stored value of '" + id +
        "' to flash.utils.ByteArray.");
  }
  // Inflating works in place, so it is done on a copy; the tree has to keep the compressed form
  // that a flush writes. The limit bounds how far the copy may grow.
  auto copy = std::make_shared<ByteArray>(bytes->vector());
  copy->setPosition(0);
  copy->uncompress(mMaxEntryLength);
  return copy;
}

void StorageManager::putByteArray(const std::string& id, const ByteArrayRef& data, int timestamp,
                                  const std::string& domain) {
  if (!data) {
    deleteValue(id, domain);
    return;
  }
  data->setPosition(0);
  if (!mEnabled) return;
  ByteArrayRef packed = packByteArray(*data);
  if (!packed) {
    logger.warn("not cached: longer than the cache reads back", id, static_cast<double>(data->length()));
    // Deleting keeps an older, shorter value from being read back as if it were the new one.
    deleteValue(id, domain);
    return;
  }
  putPackedByteArray(id, packed, timestamp, domain);
}

ByteArrayRef StorageManager::packByteArray(const ByteArray& data) const {
  if (data.length() > mMaxEntryLength) return nullptr;
  return data.compressedCopy();
}

void StorageManager::putPackedByteArray(const std::string& id, const ByteArrayRef& packed, int timestamp,
                                        const std::string& domain) {
  if (!packed) {
    deleteValue(id, domain);
    return;
  }
  packed->setPosition(0);
  putValue(id, Value(packed), domain);
  putTimestamp(id, timestamp);
}

std::string StorageManager::getString(const std::string& id, const std::string& domain, bool* found) const {
  ByteArrayRef bytes = getByteArray(id, domain);
  if (found) *found = bytes != nullptr;
  if (!bytes) return {};
  std::string text = bytes->toString();
  // A leading UTF-8 byte order mark, three bytes long, is cut off, so text saved with one compares
  // equal to text without.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return text;
}

void StorageManager::putString(const std::string& id, const std::string& data, const std::string& domain,
                               int timestamp) {
  auto bytes = std::make_shared<ByteArray>();
  bytes->writeUTFBytes(data);
  bytes->setPosition(0);
  bytes->compress();
  putValue(id, Value(bytes), domain);
  putTimestamp(id, timestamp);
}

ByteArrayRef StorageManager::getTextureData(const std::string& id) const {
  return getByteArray(id, "texture");
}

void StorageManager::putTextureData(const std::string& id, const ByteArrayRef& byteArray, int timestamp) {
  if (!byteArray) return;
  putByteArray(id, byteArray, timestamp, "texture");
}

ByteArrayRef StorageManager::bitmapDataToByteArray(const platform::BitmapData& target) {
  auto bytes = std::make_shared<ByteArray>();
  bytes->writeUnsignedInt(static_cast<uint32_t>(target.width()));
  std::vector<uint8_t> pixels = target.getPixels(target.rect());
  bytes->writeRaw(pixels.data(), pixels.size());
  bytes->setPosition(0);
  return bytes;
}

platform::BitmapDataRef StorageManager::byteArrayToBitmapData(ByteArray* data) {
  if (!data || data->length() < 4) return nullptr;
  data->setPosition(0);
  uint32_t width = data->readUnsignedInt();
  if (width == 0 || width > static_cast<uint32_t>(platform::BitmapData::kMaxSide)) return nullptr;
  // The height follows from the length: 36 bytes with width 4 give (36 - 4) / 4 / 4 = 2 rows. A
  // partial last row is cut off, so 44 bytes still give 2, and less than one row gives 0 and is
  // refused.
  auto height = static_cast<uint32_t>(static_cast<double>(data->length() - 4) * 0.25 / width);
  if (height == 0 || height > static_cast<uint32_t>(platform::BitmapData::kMaxSide)) return nullptr;
  auto bitmap = platform::BitmapData::create(static_cast<int>(width), static_cast<int>(height), true, 0);
  bitmap->setPixels(bitmap->rect(), *data);
  return bitmap;
}

platform::BitmapDataRef StorageManager::getBitmapData(const std::string& id) const {
  ByteArrayRef bytes = getByteArray(id, "image");
  if (!bytes) return nullptr;
  auto bitmap = byteArrayToBitmapData(bytes.get());
  bytes->clear();
  return bitmap;
}

void StorageManager::putBitmapData(const std::string& id, const platform::BitmapData& bitmapData,
                                   int timestamp) {
  ByteArrayRef bytes = bitmapDataToByteArray(bitmapData);
  putByteArray(id, bytes, timestamp, "image");
  bytes->clear();
}

void StorageManager::clear(const std::string& domain) {
  // Tests mCache and not mEnabled, so a cache that is switched off can still be cleared.
  if (!mCache) return;
  if (mCache->readOnly()) {
    // What was not read is never written over: the session forgets, the disk keeps.
    if (domain.empty())
      data() = Value::map();
    else
      data().remove(domain);
    logger.warn("the local cache is read-only for this session; cleared in memory only");
    return;
  }
  if (domain.empty()) {
    mCache->clear();
  } else {
    data().remove(domain);
    // The removed domain is noted as a whole member and written at once. This flush also writes
    // other pending entries, so isFlush may be set for both branches.
    mCache->noteMember(domain);
    mCache->flush(0);
  }
  isFlush = true;
}

}  // namespace tarvine
