/*
 * Keeps a tree of values in a SQLite file, one row per member and one per entry of a map member,
 * so that a flush writes just the rows that changed. getLocal hands out one object per name and
 * reads its rows into data_, with a fingerprint of each in written_; flush encodes data_ again,
 * compares and commits the differences in one transaction. A damaged file is renamed, and what
 * could be salvaged from it is written to a new one. offReason_ and readFailed_ make flush and
 * clear throw instead of touching the store.
 */
#include "platform/runtime/SharedObject.h"

#include "platform/core/ProcessWide.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "platform/core/ByteArray.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/AppDirs.h"
#include "platform/runtime/StoreSalvage.h"

namespace platform {

namespace {
// Bounds the recursion of encodeInto and Reader::value alike, so a cyclic array or map ends in an
// error instead of using up the stack. Depth 512 passes, 513 throws.
constexpr int kMaxDepth = 512;

// The first byte of every stored value. The positions are the disk format: inserting or reordering
// a tag would make existing stores decode wrongly.
enum Tag : uint8_t { kUndefined, kNull, kFalse, kTrue, kNumber, kInt, kUint, kString, kArray, kMap, kBytes };

std::string& directorySlot() {
  static std::string dir;
  return dir;
}

// Weak references find an open object by name without owning it; the strong ones are in kept().
std::map<std::string, std::weak_ptr<SharedObject>>& registry() {
  static std::map<std::string, std::weak_ptr<SharedObject>> objects;
  return objects;
}
// Open objects stay alive until closeAll(), as the runtime keeps them.
std::map<std::string, std::shared_ptr<SharedObject>>& kept() {
  static std::map<std::string, std::shared_ptr<SharedObject>> objects;
  return objects;
}

// The name becomes part of a file path in filePath(), so a slash is refused, and so is a leading
// dot, which rules out "." and "..".
bool validName(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.size() > 200) return false;
  // Read as unsigned char because isalnum is undefined for negative values, which bytes from 0x80
  // up can have as plain char.
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '_' && c != '-' && c != '.') return false;
  return true;
}

// Seven bits per byte, lowest group first, with the top bit set while more follow: 300 becomes
// 0xAC 0x02.
void putVarint(std::string& out, uint64_t n) {
  while (n >= 0x80) {
    out.push_back(static_cast<char>((n & 0x7f) | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<char>(n));
}

// Highest byte first, as Reader::big expects: 258 in four bytes is 00 00 01 02.
void putBig(std::string& out, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Writes a tag, then the payload, with lengths and counts ahead of the content they cover. Map
// entries go out in the order entries() gives, so the same entries in another order would be other
// bytes.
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
      // Copies the bit pattern, so negative zero and infinities come back unchanged.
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
      // The tag still fills the place, so an array keeps its length and the item reads back as
      // undefined.
      out.push_back(kUndefined);
      break;  // undefined, host objects, functions
  }
}

// Walks one encoded string, which must outlive the reader because it is held by reference. pos
// stays at or below the size, so the remaining length, s.size() - pos, cannot wrap.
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
    // Shifts run from 0 to 63, ten bytes at most; a number that still continues after the tenth is
    // treated as damage.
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
    // Compared with what is left, not as pos + n, because a damaged length near the 64-bit limit
    // would overflow that sum and pass.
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
        // Every item takes at least its tag byte, so a count above the bytes left cannot be true
        // and is refused before the loop starts.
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
          // The key gets its own statement: both reads move pos, and the order in which call
          // arguments are evaluated is not fixed.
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
  // For comparison within one run only: std::hash promises no stable values between runs, so the
  // result stays in memory and is not stored.
  return std::hash<std::string>{}(blob)*1000003u ^ blob.size();
}

// SQLite leaves the handle null when it cannot allocate one, and then there is no connection to
// ask for a message.
std::string sqliteMessage(sqlite3* db, const std::string& what) {
  return "SharedObject: " + what + " failed: " + (db ? sqlite3_errmsg(db) : "out of memory");
}
}  // namespace

// A reset of the process's shared instances forgets the open objects and
// the storage folder set: an object kept from before would answer for a
// folder that may be gone or another one by now, and a folder set for one
// test world would take the next one's storage.
void SharedObject::registerProcessReset() {
  // The static initialiser runs once, so repeated calls from setStorageDirectory and getLocal
  // register a single reset.
  static const bool registered = ProcessWide::registerReset("SharedObject", [] {
    closeAll();
    directorySlot().clear();
  });
  (void)registered;
}

// Affects objects made afterwards. One that is already open keeps the folder its constructor
// copied, and getLocal goes on returning it for its name until closeAll().
void SharedObject::setStorageDirectory(const std::string& dir) {
  registerProcessReset();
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
  return getLocal(name, OpenOptions{});
}

// The options count only when the name is opened for the first time; later calls get the existing
// object as it is. An object that failed to open is registered too, so asking again returns it
// switched off and does not retry.
std::shared_ptr<SharedObject> SharedObject::getLocal(const std::string& name, const OpenOptions& options) {
  if (!validName(name))
    throw std::invalid_argument("Error #2134: Cannot create SharedObject named '" + name + "'.");
  registerProcessReset();
  auto& reg = registry();
  // Indexing adds an empty reference for a new name; lock() then gives null, and the entry is
  // filled once the object has been set up.
  if (auto existing = reg[name].lock()) return existing;
  std::shared_ptr<SharedObject> so(new SharedObject(name));
  so->salvageFirst_ = options.salvageFirst;
  try {
    so->openAndRead();
  } catch (const SharedObjectError& e) {
    // No disk space, no access: the object is off for the session, as empty
    // as a new store and never written, and says why.
    if (so->db_) sqlite3_close(static_cast<sqlite3*>(so->db_));
    // Cleared so that the destructor does not close the same connection a second time.
    so->db_ = nullptr;
    so->offReason_ = e.what();
    so->data_ = Value::map();
    trace("SharedObject '" + name + "': " + so->offReason_ + "; off for this session");
  }
  reg[name] = so;
  kept()[name] = so;
  return so;
}

// Dropping the strong references closes the database of each object nobody else holds. One held
// elsewhere lives on with its connection, but the next getLocal for that name builds a new object.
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

void SharedObject::dropJournal() {
  // Best effort: a reader of another connection may hold the journal; the
  // next deletion tries again.
  sqlite3_exec(static_cast<sqlite3*>(db_), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
}

void SharedObject::exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(static_cast<sqlite3*>(db_), sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = std::string("SharedObject: ") + (err ? err : "statement failed");
    // The text is already copied into msg. err may be null, which sqlite3_free accepts.
    sqlite3_free(err);
    throw SharedObjectError(msg);
  }
}

// Does nothing when already connected. With create false a missing file is no error: db_ stays
// null, which readAll and clear take as an empty store, so reading alone creates no file.
void SharedObject::open(bool create) {
  if (db_) return;
  std::string path = filePath();
  std::error_code ec;
  if (!create && !std::filesystem::exists(path, ec)) return;
  if (create) {
    std::filesystem::create_directories(dir_, ec);
    // The file is made here because the SQLite open below has no create flag. It has mode 0600
    // before any data goes in, and SQLite gives its journal files the permissions of the database.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw SharedObjectError("SharedObject: cannot create " + path + ": " + std::strerror(errno));
    ::fchmod(fd, 0600);
    ::close(fd);
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    // Taken before the handle is closed; openAndRead uses this code to tell damage from other
    // failures.
    openError_ = db ? sqlite3_errcode(db) : rc;
    std::string msg = sqliteMessage(db, "opening " + path);
    sqlite3_close(db);
    throw SharedObjectError(msg);
  }
  db_ = db;
  sqlite3_busy_timeout(db, 2000);
  try {
    // Opening a connection does not yet read the file, so content that is no database shows up at
    // this first statement.
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    // Deleted and replaced entries are overwritten on disk, not left in free pages.
    exec("PRAGMA secure_delete=ON");
    // One row per entry of a map member (nested = 1) and one head row per
    // member (nested = 0, key ''): the member itself, or an empty map.
    exec(
        "CREATE TABLE IF NOT EXISTS entries (member TEXT NOT NULL, nested INTEGER NOT NULL, key TEXT NOT NULL,"
        " value BLOB NOT NULL, PRIMARY KEY (member, nested, key))");
  } catch (...) {
    // The code has to be read before the close, and db_ reset after it, so that recoverDamaged
    // does not salvage through a closed connection.
    openError_ = sqlite3_errcode(db);
    sqlite3_close(db);
    db_ = nullptr;
    throw;
  }
}

namespace {
// Locks, full disks and missing permissions are left out on purpose: these leave the file intact,
// and it must not be moved aside for them.
bool isDamage(int sqliteCode) {
  return sqliteCode == SQLITE_CORRUPT || sqliteCode == SQLITE_NOTADB;
}

// "<path>.damaged-<UTC time>", with a number added when that name is taken.
std::string asideName(const std::string& path) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  std::string base = path + ".damaged-" + stamp;
  std::string name = base;
  std::error_code ec;
  // A leftover journal also blocks a name, as moving this store's journal there would replace it.
  // A second file within the same second gets "-1".
  for (int n = 1; std::filesystem::exists(name, ec) || std::filesystem::exists(name + "-wal", ec); ++n)
    name = base + "-" + std::to_string(n);
  return name;
}
}  // namespace

// Damage arrives by two routes: open throws and leaves openError_, or readAll returns and leaves
// readError_. Any other open failure goes on to getLocal, which switches the object off; any other
// read failure leaves it read-only.
void SharedObject::openAndRead() {
  int code = SQLITE_OK;
  try {
    open(false);
    readAll();
    code = readError_;
  } catch (const SharedObjectError&) {
    if (!isDamage(openError_)) throw;
    code = openError_;
  }
  if (isDamage(code)) recoverDamaged();
}

void SharedObject::recoverDamaged() {
  std::optional<StoreSalvage> salvage;
  // Must come before moveAside, which closes the connection the salvage is given. When open itself
  // failed there is no connection, and the new store starts empty.
  if (db_) salvage.emplace(static_cast<sqlite3*>(db_), salvageFirst_);
  moveAside();
  if (!salvage || readFailed_) return;  // nothing read, or the damaged file still in place
  // The rows read, as readAll places them; a row whose value does not decode is lost.
  Value first = Value::map(), all = Value::map();
  std::set<std::string> recoveredMembers;
  auto place = [](Value& tree, const StoreSalvage::Row& row, const Value& v) {
    if (!row.nested) {
      // The head row of a map member holds just an empty map. Rows may arrive in any order here,
      // so if entry "k" of "a" was placed first, setting the head of "a" would wipe it.
      if (!(v.isMap() && tree.get(row.member).isMap())) tree.set(row.member, v);
      return;
    }
    Value group = tree.get(row.member);
    if (!group.isMap()) {
      group = Value::map();
      tree.set(row.member, group);
    }
    group.set(row.key, v);
  };
  auto isFirst = [this](const std::string& member) {
    return std::find(salvageFirst_.begin(), salvageFirst_.end(), member) != salvageFirst_.end();
  };
  for (const auto& row : salvage->rows()) {
    try {
      // Decoding comes first, so a row that fails changes neither tree and is only listed as lost.
      Value v = decode(row.value);
      place(all, row, v);
      if (isFirst(row.member)) place(first, row, v);
      recoveredMembers.insert(row.member);
      ++salvaged_;
    } catch (const SharedObjectError&) {
      lost_.push_back(LostEntry{row.member, row.nested ? row.key : std::string()});
    }
  }
  for (const auto& [member, bytes] : salvage->legacy()) {
    // Rows in the current form win: an earlier-form row is used only for a member that gave no
    // readable one.
    if (recoveredMembers.count(member)) continue;
    try {
      Value v = decode(bytes);
      all.set(member, v);
      if (isFirst(member)) first.set(member, v);
      recoveredMembers.insert(member);
      ++salvaged_;
    } catch (const SharedObjectError&) {
      lost_.push_back(LostEntry{member, std::string()});
    }
  }
  // Keys seen without a readable row. A map member's head row says no more
  // than that it is a map: lost only when nothing else of the member is known.
  std::set<std::string> knownMembers = recoveredMembers;
  for (const auto& key : salvage->keys())
    if (std::get<1>(key)) knownMembers.insert(std::get<0>(key));
  // With the keys of head "a" and entry "a"/"k" both seen but unread, only "k" is reported, since
  // the entry already makes "a" known.
  for (const auto& key : salvage->keys()) {
    if (salvage->found().count(key)) continue;
    const auto& [member, nested, entry] = key;
    if (!nested && knownMembers.count(member)) continue;
    lost_.push_back(LostEntry{member, nested ? entry : std::string()});
  }
  for (const auto& l : lost_)
    trace("SharedObject '" + name_ + "': entry '" + l.member + "' '" + l.key + "' of the damaged store is lost");
  // Drafts first, in a transaction of their own, then everything else.
  for (Value* part : {&first, &all}) {
    if (part->keys().empty()) continue;
    // flush writes from data_, so each part takes its place in turn. A failed write is traced and
    // does not stop the other part, and data_ ends up with everything read either way.
    data_ = *part;
    try {
      flush();
    } catch (const SharedObjectError& e) {
      trace("SharedObject '" + name_ + "': writing what was read from the damaged store failed (" + e.what() + ")");
    }
  }
  data_ = all;
}

// A damaged file is kept for inspection under another name (with its
// journal) and the store starts empty; nothing is written over it.
void SharedObject::moveAside() {
  // Closed before the rename, because an open connection would follow the file to its new name.
  if (db_) {
    sqlite3_close(static_cast<sqlite3*>(db_));
    db_ = nullptr;
  }
  const std::string path = filePath();
  const std::string aside = asideName(path);
  std::error_code ec;
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    trace("SharedObject '" + name_ + "': the damaged store could not be moved aside (" + ec.message() +
          "); read-only for this session");
    readFailed_ = true;
    return;
  }
  // A journal left behind would lie beside the new database under the name SQLite looks for.
  for (const char* journal : {"-wal", "-shm"}) {
    std::error_code ignored;
    if (std::filesystem::exists(path + journal, ignored)) std::filesystem::rename(path + journal, aside + journal, ignored);
  }
  damagedCopy_ = aside;
  data_ = Value::map();
  // The fingerprints describe rows of the file just moved. Kept, they would make flush skip those
  // rows as unchanged, and the new file would lack them.
  written_.clear();
  legacyMembers_.clear();
  readFailed_ = false;
  readError_ = SQLITE_OK;
  openError_ = SQLITE_OK;
}

namespace {
std::string columnText(sqlite3_stmt* st, int i) {
  // The length comes from SQLite, so zero bytes inside a value survive. The pointer is null for
  // NULL and for an empty blob, and both become an empty string.
  const void* p = sqlite3_column_blob(st, i);
  return p ? std::string(static_cast<const char*>(p), sqlite3_column_bytes(st, i)) : std::string();
}
}  // namespace

void SharedObject::readAll() {
  if (!db_) return;
  auto* db = static_cast<sqlite3*>(db_);
  // A read that stops early leaves the store read-only: never write from a partial picture.
  auto failed = [this, db](const char* what) {
    readFailed_ = true;
    // The first error is kept, as openAndRead decides by it whether the store is damaged.
    if (readError_ == SQLITE_OK) readError_ = sqlite3_errcode(db);
    trace("SharedObject '" + name_ + "': " + what + " failed (" + sqlite3_errmsg(db) +
          "); read-only for this session");
  };
  auto stepAll = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
      sqlite3_finalize(st);
      failed("reading the store");
      return;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
    if (rc != SQLITE_DONE) failed("reading the store");
    sqlite3_finalize(st);
  };

  // Rows of the earlier form (one row per member) are read and moved by the next flush.
  bool legacy = false;
  // The schema is asked first because selecting from a missing table would count as a failed read
  // and make the store read-only.
  stepAll("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'members'", [&](sqlite3_stmt*) { legacy = true; });
  if (legacy) {
    stepAll("SELECT key, value FROM members", [&](sqlite3_stmt* st) {
      std::string key = columnText(st, 0);
      try {
        data_.set(key, decode(columnText(st, 1)));
        legacyMembers_.insert(key);
      } catch (const SharedObjectError&) {
        trace("SharedObject '" + name_ + "': dropping damaged member '" + key + "'");
      }
    });
  }
  // The order puts a member's head (nested = 0) ahead of its entries (nested = 1). The other way
  // round, the empty map in the head would replace the entries already placed.
  stepAll("SELECT member, nested, key, value FROM entries ORDER BY member, nested, key", [&](sqlite3_stmt* st) {
    std::string member = columnText(st, 0);
    bool nested = sqlite3_column_int(st, 1) != 0;
    std::string key = columnText(st, 2);
    std::string blob = columnText(st, 3);
    try {
      Value v = decode(blob);
      // A member with a readable row in the current form is no longer legacy, so the next flush
      // compares its rows instead of rewriting them all.
      legacyMembers_.erase(member);
      MemberRows& rows = written_[member];
      if (!nested) {
        data_.set(member, v);
        rows.hasHead = true;
        rows.head = fingerprint(blob);
        return;
      }
      Value group = data_.get(member);
      if (!group.isMap()) {
        group = Value::map();
        data_.set(member, group);
      }
      group.set(key, v);
      rows.entries[key] = fingerprint(blob);
    } catch (const SharedObjectError&) {
      trace("SharedObject '" + name_ + "': dropping damaged entry '" + member + "' '" + key + "'");
    }
  });
}

std::string SharedObject::encode(const Value& v) {
  std::string out;
  encodeInto(out, v, 0);
  return out;
}

Value SharedObject::decode(const std::string& bytes) {
  Reader r{bytes};
  Value v = r.value(0);
  // Bytes left over after a complete value also mean damage: kTrue followed by one more byte is
  // refused.
  if (r.pos != bytes.size()) Reader::bad();
  return v;
}

void SharedObject::noteEntry(const std::string& member, const std::string& key) {
  notedEntries_[member].insert(key);
}

// A note for the whole member covers its entries, so theirs are dropped; entries noted later are
// passed over in flush.
void SharedObject::noteMember(const std::string& member) {
  notedMembers_.insert(member);
  notedEntries_.erase(member);
}

// The statements of one flush, inside its transaction. Changes to the
// fingerprints go to `next`, which replaces written_ once the transaction
// has committed.
class SharedObject::Writer {
 public:
  Writer(SharedObject& so, std::map<std::string, MemberRows>& next) : so_(so), next_(next) {
    db_ = static_cast<sqlite3*>(so.db_);
    prepare(&put_, "INSERT OR REPLACE INTO entries (member, nested, key, value) VALUES (?, ?, ?, ?)");
    prepare(&deleteRow_, "DELETE FROM entries WHERE member = ? AND nested = ? AND key = ?");
    prepare(&deleteMember_, "DELETE FROM entries WHERE member = ?");
  }
  // The writer ends with flush's inner block, so its statements are finalised before COMMIT, and
  // on an exception before ROLLBACK.
  ~Writer() {
    sqlite3_finalize(put_);
    sqlite3_finalize(deleteRow_);
    sqlite3_finalize(deleteMember_);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Rows of a member that differ from what was last read or written.
  void sync(const std::string& member) {
    Value v = so_.data_.get(member);
    // Looks for the key itself, so a member set to undefined counts as present and keeps a head
    // row; only a missing one has its rows deleted.
    bool present = so_.data_.isMap() && so_.data_.members()->find(member) != nullptr;
    MemberRows& rows = next_[member];
    if (!present) {
      if (rows.hasHead) removeRow(member, false, "");
      for (const auto& [key, fp] : rows.entries) removeRow(member, true, key);
      next_.erase(member);
      return;
    }
    // A map's head is the same whatever its entries are, so changing one entry of a thousand
    // writes one row, not the head as well.
    std::string head = encode(v.isMap() ? Value::map() : v);
    if (!rows.hasHead || rows.head != fingerprint(head)) writeRow(member, false, "", head, rows);
    // The member may have been a map before. Entry rows left on disk would turn it back into one
    // at the next readAll.
    if (!v.isMap()) {
      for (const auto& [key, fp] : rows.entries) removeRow(member, true, key);
      rows.entries.clear();
      return;
    }
    std::set<std::string> seen;
    for (const auto& [key, item] : v.members()->entries()) {
      seen.insert(key);
      std::string blob = encode(item);
      auto old = rows.entries.find(key);
      if (old == rows.entries.end() || old->second != fingerprint(blob)) writeRow(member, true, key, blob, rows);
    }
    for (auto it = rows.entries.begin(); it != rows.entries.end();) {
      if (seen.count(it->first)) {
        ++it;
        continue;
      }
      removeRow(member, true, it->first);
      it = rows.entries.erase(it);
    }
  }

  // One entry of a map member: written when present and changed, else deleted.
  void syncEntry(const std::string& member, const std::string& key) {
    Value v = so_.data_.get(member);
    // The member is gone or no longer a map, so its other entry rows may be stale as well and the
    // whole member is compared.
    if (!v.isMap()) return sync(member);
    MemberRows& rows = next_[member];
    std::string head = encode(Value::map());
    if (!rows.hasHead || rows.head != fingerprint(head)) writeRow(member, false, "", head, rows);
    const Value* item = v.members()->find(key);
    if (!item) {
      removeRow(member, true, key);
      rows.entries.erase(key);
      return;
    }
    std::string blob = encode(*item);
    auto old = rows.entries.find(key);
    if (old == rows.entries.end() || old->second != fingerprint(blob)) writeRow(member, true, key, blob, rows);
  }

  // Every row of the member on disk, whoever wrote it, replaced by what data() holds.
  void rewrite(const std::string& member) {
    bind(deleteMember_, 1, member);
    step(deleteMember_, "deleting '" + member + "'");
    so_.lastFlush_.rowsDeleted += static_cast<size_t>(sqlite3_changes(db_));
    // With the old fingerprints still there, sync would take the deleted rows for unchanged and
    // not write them back.
    next_.erase(member);
    bool present = so_.data_.isMap() && so_.data_.members()->find(member) != nullptr;
    if (present) sync(member);
  }

 private:
  void prepare(sqlite3_stmt** st, const char* sql) {
    if (sqlite3_prepare_v2(db_, sql, -1, st, nullptr) != SQLITE_OK)
      throw SharedObjectError(sqliteMessage(db_, "preparing"));
  }
  static void bind(sqlite3_stmt* st, int i, const std::string& text) {
    // SQLite takes its own copy, since the text can be a temporary, such as the one made from the
    // "" that sync passes.
    sqlite3_bind_text(st, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void step(sqlite3_stmt* st, const std::string& what) {
    int rc = sqlite3_step(st);
    // Done on failure too, so the statement can be used again and keeps no pointer to a blob that
    // is about to go away.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) throw SharedObjectError(sqliteMessage(db_, what));
  }
  void writeRow(const std::string& member, bool nested, const std::string& key, const std::string& blob,
                MemberRows& rows) {
    bind(put_, 1, member);
    sqlite3_bind_int(put_, 2, nested ? 1 : 0);
    bind(put_, 3, key);
    // Bound without a copy: blob must stay unchanged until step() has run and cleared the
    // bindings, which happens before this function returns.
    sqlite3_bind_blob(put_, 4, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
    step(put_, "writing '" + member + "'");
    ++so_.lastFlush_.rowsWritten;
    // Payload only, without SQLite's own overhead: member "a", key "k" and the value true count 1
    // + 1 + 1 = 3 bytes.
    so_.lastFlush_.bytesWritten += blob.size() + member.size() + key.size();
    if (nested) {
      rows.entries[key] = fingerprint(blob);
    } else {
      rows.hasHead = true;
      rows.head = fingerprint(blob);
    }
  }
  // Leaves the fingerprints to the caller, because sync calls it while iterating over rows.entries
  // and an erase here would invalidate that loop.
  void removeRow(const std::string& member, bool nested, const std::string& key) {
    bind(deleteRow_, 1, member);
    sqlite3_bind_int(deleteRow_, 2, nested ? 1 : 0);
    bind(deleteRow_, 3, key);
    step(deleteRow_, "deleting '" + member + "'");
    so_.lastFlush_.rowsDeleted += static_cast<size_t>(sqlite3_changes(db_));
  }

  SharedObject& so_;
  std::map<std::string, MemberRows>& next_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* deleteRow_ = nullptr;
  sqlite3_stmt* deleteMember_ = nullptr;
};

void SharedObject::flush(int minDiskSpace) {
  (void)minDiskSpace;
  if (!offReason_.empty())
    throw SharedObjectError("SharedObject '" + name_ + "' is off for this session: " + offReason_);
  if (readFailed_)
    throw SharedObjectError("SharedObject '" + name_ + "': the store could not be read whole; nothing is written");
  // The first flush is what creates the file.
  open(true);
  lastFlush_ = FlushStats();
  // Works on a copy: if anything below throws, written_ and the notes still match the disk, and
  // the next flush tries the same changes again.
  std::map<std::string, MemberRows> next = written_;
  try {
    // Takes the write lock at once, so another writer is waited for here, up to the busy timeout,
    // and not halfway through the changes.
    exec("BEGIN IMMEDIATE");
    {
      Writer writer(*this, next);
      for (const auto& member : legacyMembers_) writer.rewrite(member);
      // With notes on, only what was noted is looked at, so a change to data_ that nobody noted is
      // not written. With notes off, every member is encoded and compared.
      if (changeNotes_) {
        for (const auto& member : notedMembers_)
          if (!legacyMembers_.count(member)) writer.rewrite(member);
        for (const auto& [member, keys] : notedEntries_) {
          if (legacyMembers_.count(member) || notedMembers_.count(member)) continue;
          for (const auto& key : keys) writer.syncEntry(member, key);
        }
      } else {
        // Both sides are needed: with a and b in data_ and b and c in written_, a is written, b
        // compared and c deleted.
        std::set<std::string> members;
        if (const ValueMap* all = data_.members())
          for (const auto& [key, v] : all->entries()) members.insert(key);
        for (const auto& [key, rows] : written_) members.insert(key);
        for (const auto& member : members)
          if (!legacyMembers_.count(member)) writer.sync(member);
      }
      // In the same transaction as the rewritten rows, so a rollback brings the old table back
      // with its contents.
      if (!legacyMembers_.empty()) exec("DROP TABLE IF EXISTS members");
    }
    exec("COMMIT");
  } catch (...) {
    // Its result is ignored: if BEGIN failed there is nothing to roll back, and the caller should
    // get the first error.
    sqlite3_exec(static_cast<sqlite3*>(db_), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  // The journal still holds the pages as they were before the deletion:
  // move them into the database and empty the journal file.
  if (lastFlush_.rowsDeleted > 0) dropJournal();
  written_ = std::move(next);
  notedEntries_.clear();
  notedMembers_.clear();
  legacyMembers_.clear();
}

void SharedObject::clear() {
  if (!offReason_.empty())
    throw SharedObjectError("SharedObject '" + name_ + "' is off for this session: " + offReason_);
  if (readFailed_)
    throw SharedObjectError("SharedObject '" + name_ + "': the store could not be read whole; nothing is cleared");
  // A store that was never written stays without a file; then only the memory side is emptied.
  open(false);
  if (db_) {
    exec("DELETE FROM entries");
    exec("DROP TABLE IF EXISTS members");
    dropJournal();
  }
  data_ = Value::map();
  // Forgotten along with the rows, so that a value set again after the clear is written even when
  // it equals the old one.
  written_.clear();
  notedEntries_.clear();
  notedMembers_.clear();
  legacyMembers_.clear();
}

}  // namespace platform
