#include "platform/runtime/SharedObject.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/core/ByteArray.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/AppDirs.h"

namespace platform {

namespace {
constexpr int kMaxDepth = 512;

enum Tag : uint8_t { kUndefined, kNull, kFalse, kTrue, kNumber, kInt, kUint, kString, kArray, kMap, kBytes };

std::string& directorySlot() {
  static std::string dir;
  return dir;
}

std::map<std::string, std::weak_ptr<SharedObject>>& registry() {
  static std::map<std::string, std::weak_ptr<SharedObject>> objects;
  return objects;
}
// Open objects stay alive until closeAll(), as the runtime keeps them.
std::map<std::string, std::shared_ptr<SharedObject>>& kept() {
  static std::map<std::string, std::shared_ptr<SharedObject>> objects;
  return objects;
}

bool validName(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.size() > 200) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '_' && c != '-' && c != '.') return false;
  return true;
}

void putVarint(std::string& out, uint64_t n) {
  while (n >= 0x80) {
    out.push_back(static_cast<char>((n & 0x7f) | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<char>(n));
}

void putBig(std::string& out, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void encodeInto(std::string& out, const Value& v, int depth) {
  if (depth > kMaxDepth) throw SharedObjectError("SharedObject: value nested too deeply (or cyclic)");
  switch (v.kind()) {
    case Value::Kind::Null:
      out.push_back(kNull);
      break;
    case Value::Kind::Boolean:
      out.push_back(v.truthy() ? kTrue : kFalse);
      break;
    case Value::Kind::Int:
      out.push_back(kInt);
      putBig(out, static_cast<uint32_t>(v.toInt32()), 4);
      break;
    case Value::Kind::Uint:
      out.push_back(kUint);
      putBig(out, v.toUint32(), 4);
      break;
    case Value::Kind::Number: {
      out.push_back(kNumber);
      double d = v.toNumber();
      uint64_t bits;
      std::memcpy(&bits, &d, 8);
      putBig(out, bits, 8);
      break;
    }
    case Value::Kind::String:
      out.push_back(kString);
      putVarint(out, v.str().size());
      out += v.str();
      break;
    case Value::Kind::Array: {
      out.push_back(kArray);
      const ValueList& items = *v.list();
      putVarint(out, items.size());
      for (const auto& item : items) encodeInto(out, item, depth + 1);
      break;
    }
    case Value::Kind::Map: {
      out.push_back(kMap);
      const auto& entries = v.members()->entries();
      putVarint(out, entries.size());
      for (const auto& [key, item] : entries) {
        putVarint(out, key.size());
        out += key;
        encodeInto(out, item, depth + 1);
      }
      break;
    }
    case Value::Kind::Bytes: {
      out.push_back(kBytes);
      auto b = v.bytes();
      putVarint(out, b->length());
      out.append(reinterpret_cast<const char*>(b->data()), b->length());
      break;
    }
    default:
      out.push_back(kUndefined);
      break;  // undefined, host objects, functions
  }
}

struct Reader {
  const std::string& s;
  size_t pos = 0;
  [[noreturn]] static void bad() { throw SharedObjectError("SharedObject: stored data is damaged"); }
  uint8_t byte() {
    if (pos >= s.size()) bad();
    return static_cast<uint8_t>(s[pos++]);
  }
  uint64_t varint() {
    uint64_t n = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b = byte();
      n |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return n;
    }
    bad();
  }
  uint64_t big(int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | byte();
    return v;
  }
  std::string text(uint64_t n) {
    if (n > s.size() - pos) bad();
    std::string t = s.substr(pos, n);
    pos += n;
    return t;
  }
  Value value(int depth) {
    if (depth > kMaxDepth) bad();
    switch (byte()) {
      case kUndefined:
        return Value();
      case kNull:
        return Value(nullptr);
      case kFalse:
        return Value(false);
      case kTrue:
        return Value(true);
      case kInt:
        return Value(static_cast<int>(static_cast<int32_t>(big(4))));
      case kUint:
        return Value(static_cast<unsigned>(big(4)));
      case kNumber: {
        uint64_t bits = big(8);
        double d;
        std::memcpy(&d, &bits, 8);
        return Value(d);
      }
      case kString:
        return Value(text(varint()));
      case kArray: {
        uint64_t n = varint();
        if (n > s.size() - pos) bad();
        Value a = Value::array();
        for (uint64_t i = 0; i < n; ++i) a.push(value(depth + 1));
        return a;
      }
      case kMap: {
        uint64_t n = varint();
        if (n > s.size() - pos) bad();
        Value m = Value::map();
        for (uint64_t i = 0; i < n; ++i) {
          std::string key = text(varint());
          m.set(key, value(depth + 1));
        }
        return m;
      }
      case kBytes: {
        std::string b = text(varint());
        return Value(std::make_shared<ByteArray>(b.data(), b.size()));
      }
      default:
        bad();
    }
  }
};

// Identifies a stored form without keeping a second copy of it.
uint64_t fingerprint(const std::string& blob) {
  return std::hash<std::string>{}(blob)*1000003u ^ blob.size();
}

std::string sqliteMessage(sqlite3* db, const std::string& what) {
  return "SharedObject: " + what + " failed: " + (db ? sqlite3_errmsg(db) : "out of memory");
}
}  // namespace

void SharedObject::setStorageDirectory(const std::string& dir) {
  directorySlot() = dir;
}

std::string SharedObject::storageDirectory() {
  if (!directorySlot().empty()) return directorySlot();
  return (AppDirs::storageDirectory() / "sharedobjects").string();
}

std::shared_ptr<SharedObject> SharedObject::getLocal(const std::string& name, const std::string& localPath,
                                                     bool secure) {
  (void)localPath;
  (void)secure;
  if (!validName(name))
    throw std::invalid_argument("Error #2134: Cannot create SharedObject named '" + name + "'.");
  auto& reg = registry();
  if (auto existing = reg[name].lock()) return existing;
  std::shared_ptr<SharedObject> so(new SharedObject(name));
  so->open(false);
  so->readAll();
  reg[name] = so;
  kept()[name] = so;
  return so;
}

void SharedObject::closeAll() {
  kept().clear();
  registry().clear();
}

SharedObject::SharedObject(std::string name) : name_(std::move(name)), dir_(storageDirectory()) {}

SharedObject::~SharedObject() {
  if (db_) sqlite3_close(static_cast<sqlite3*>(db_));
}

std::string SharedObject::filePath() const {
  return dir_ + "/" + name_ + ".sqlite";
}

void SharedObject::exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(static_cast<sqlite3*>(db_), sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = std::string("SharedObject: ") + (err ? err : "statement failed");
    sqlite3_free(err);
    throw SharedObjectError(msg);
  }
}

void SharedObject::open(bool create) {
  if (db_) return;
  std::string path = filePath();
  std::error_code ec;
  if (!create && !std::filesystem::exists(path, ec)) return;
  if (create) {
    std::filesystem::create_directories(dir_, ec);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw SharedObjectError("SharedObject: cannot create " + path + ": " + std::strerror(errno));
    ::fchmod(fd, 0600);
    ::close(fd);
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = sqliteMessage(db, "opening " + path);
    sqlite3_close(db);
    throw SharedObjectError(msg);
  }
  db_ = db;
  sqlite3_busy_timeout(db, 2000);
  try {
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    exec("CREATE TABLE IF NOT EXISTS members (key TEXT PRIMARY KEY, value BLOB NOT NULL)");
  } catch (...) {
    sqlite3_close(db);
    db_ = nullptr;
    throw;
  }
}

void SharedObject::readAll() {
  if (!db_) return;
  auto* db = static_cast<sqlite3*>(db_);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM members", -1, &st, nullptr) != SQLITE_OK) return;
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
    std::string blob(static_cast<const char*>(sqlite3_column_blob(st, 1)), sqlite3_column_bytes(st, 1));
    try {
      data_.set(key, decode(blob));
      written_[key] = fingerprint(blob);
    } catch (const SharedObjectError&) {
      trace("SharedObject '" + name_ + "': dropping damaged member '" + key + "'");
    }
  }
  sqlite3_finalize(st);
}

std::string SharedObject::encode(const Value& v) {
  std::string out;
  encodeInto(out, v, 0);
  return out;
}

Value SharedObject::decode(const std::string& bytes) {
  Reader r{bytes};
  Value v = r.value(0);
  if (r.pos != bytes.size()) Reader::bad();
  return v;
}

void SharedObject::flush(int minDiskSpace) {
  (void)minDiskSpace;
  std::map<std::string, std::string> now;
  if (const ValueMap* members = data_.members()) {
    for (const auto& [key, v] : members->entries()) now[key] = encode(v);
  }
  open(true);
  auto* db = static_cast<sqlite3*>(db_);
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;
  try {
    exec("BEGIN IMMEDIATE");
    if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO members (key, value) VALUES (?, ?)", -1, &put,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "DELETE FROM members WHERE key = ?", -1, &del, nullptr) != SQLITE_OK)
      throw SharedObjectError(sqliteMessage(db, "preparing"));
    for (const auto& [key, blob] : now) {
      auto old = written_.find(key);
      if (old != written_.end() && old->second == fingerprint(blob)) continue;
      sqlite3_bind_text(put, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_blob(put, 2, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
      if (sqlite3_step(put) != SQLITE_DONE)
        throw SharedObjectError(sqliteMessage(db, "writing '" + key + "'"));
      sqlite3_reset(put);
    }
    for (const auto& [key, blob] : written_) {
      if (now.count(key)) continue;
      sqlite3_bind_text(del, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (sqlite3_step(del) != SQLITE_DONE)
        throw SharedObjectError(sqliteMessage(db, "deleting '" + key + "'"));
      sqlite3_reset(del);
    }
    exec("COMMIT");
  } catch (...) {
    sqlite3_finalize(put);
    sqlite3_finalize(del);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  sqlite3_finalize(put);
  sqlite3_finalize(del);
  written_.clear();
  for (const auto& [key, blob] : now) written_[key] = fingerprint(blob);
}

void SharedObject::clear() {
  data_ = Value::map();
  written_.clear();
  open(false);
  if (db_) exec("DELETE FROM members");
}

}  // namespace platform
