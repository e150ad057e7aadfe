#pragma once
// A named persistent tree of plain values (undefined, null, booleans,
// numbers, texts, arrays, maps) and byte arrays, kept in an SQLite database
// (WAL journal, file mode 0600) under the store directory. Host objects and
// functions are not persisted (read back as undefined).
//
// Rows: a top-level member of data() that is a map is stored as one row per
// entry (plus a row saying it is a map); any other member is one row. flush()
// writes, in one transaction, only the rows that changed since the last write
// and deletes only the rows this object read or wrote and that are gone, so
// two objects (or processes) on the same file keep each other's entries.
// With change notes on (noteEntry / noteMember), flush() looks only at the
// noted rows and costs what changed; otherwise it compares every row.
//
// A damaged store (SQLite finds the file corrupt or no database) is moved
// aside at open, kept for inspection as "<file>.damaged-<UTC time>" with its
// journal, and the object starts on a fresh file holding every entry that
// could still be read from the damaged one (StoreSalvage): the members named
// in OpenOptions::salvageFirst are looked for first and written first, in a
// transaction of their own. damagedCopy() names the kept file and
// lostEntries() the entries known to have been there that could not be
// read back. A store that could not be read whole for another reason (a
// failing disk), or whose damaged file could not be moved, stays read-only
// for the session: readOnly() says so, flush() and clear() throw and write
// nothing, so what was not read is never written over.

#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace platform {

class SharedObjectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SharedObject {
 public:
  // The one object of that name (made and read from disk on first use).
  // Names are letters, digits, '_', '-' and '.', not starting with '.'
  // (others throw std::invalid_argument). A store that cannot be opened (a
  // full disk, no access) gives an object that is off for the session:
  // available() is false, offReason() says why, data() starts empty, and
  // flush() and clear() throw SharedObjectError without touching the disk.
  static std::shared_ptr<SharedObject> getLocal(const std::string& name, const std::string& localPath = "/",
                                                bool secure = false);
  struct OpenOptions {
    // Members whose rows a damaged store gives up first (drafts).
    std::vector<std::string> salvageFirst;
  };
  // As above; the options count only when this call opens the store.
  static std::shared_ptr<SharedObject> getLocal(const std::string& name, const OpenOptions& options);
  // Where the database files live; created on first write. Default: the
  // folder "sharedobjects" in the application's storage directory. A reset
  // of the process-wide instances (ProcessWide::resetAll) returns to it.
  static void setStorageDirectory(const std::string& dir);
  static std::string storageDirectory();
  // Forgets every open object (tests; the next getLocal reads the disk again).
  // A reset of the process-wide instances (ProcessWide::resetAll) does it too.
  static void closeAll();

  ~SharedObject();

  Value& data() { return data_; }
  const std::string& name() const { return name_; }
  std::string filePath() const;

  // Writes the changed rows; throws SharedObjectError on failure (nothing
  // is written then) and when the store is read-only.
  void flush(int minDiskSpace = 0);
  // Drops all data in memory and on disk (every writer's); throws
  // SharedObjectError, changing nothing, when the store is read-only.
  void clear();

  // Change notes. Once on, flush() writes only what was noted: an entry of
  // a map member (written, or deleted when gone), or a whole member (all of
  // its rows on disk replaced by what data() holds, or deleted).
  void setChangeNotes(bool on) { changeNotes_ = on; }
  bool changeNotes() const { return changeNotes_; }
  void noteEntry(const std::string& member, const std::string& key);
  void noteMember(const std::string& member);

  // True when the store could not be read whole at open.
  bool readOnly() const { return readFailed_; }
  // False when the store could not be opened at all (see getLocal).
  bool available() const { return offReason_.empty(); }
  const std::string& offReason() const { return offReason_; }
  // Where the damaged file found at open was moved; empty when none was.
  const std::string& damagedCopy() const { return damagedCopy_; }
  // Entries of the damaged store known to have existed that could not be
  // carried over: a member's entry by its key, a whole member with key "".
  struct LostEntry {
    std::string member;
    std::string key;
  };
  const std::vector<LostEntry>& lostEntries() const { return lost_; }
  // Rows carried from the damaged store into the fresh one.
  size_t salvagedRows() const { return salvaged_; }

  // What the last flush did.
  struct FlushStats {
    size_t rowsWritten = 0;
    size_t rowsDeleted = 0;
    size_t bytesWritten = 0;
  };
  const FlushStats& lastFlush() const { return lastFlush_; }

  // The stored form of one value (exposed for tests and size checks).
  static std::string encode(const Value& v);
  static Value decode(const std::string& bytes);  // throws SharedObjectError on bad data

 private:
  // Fingerprints of the rows of one member as last read or written.
  struct MemberRows {
    bool hasHead = false;
    uint64_t head = 0;
    std::map<std::string, uint64_t> entries;
  };
  class Writer;

  explicit SharedObject(std::string name);
  static void registerProcessReset();
  void open(bool create);
  void readAll();
  void openAndRead();
  void moveAside();
  // Damage found at open: reads what it can, moves the file aside and
  // writes what was read into the fresh store.
  void recoverDamaged();
  void exec(const char* sql);
  // Checkpoints the WAL journal and truncates its file.
  void dropJournal();

  std::string name_;
  std::string dir_;
  Value data_ = Value::map();
  void* db_ = nullptr;
  std::map<std::string, MemberRows> written_;
  bool changeNotes_ = false;
  std::map<std::string, std::set<std::string>> notedEntries_;
  std::set<std::string> notedMembers_;
  std::set<std::string> legacyMembers_;  // read from the one-row-per-member table, to be moved
  bool readFailed_ = false;
  int readError_ = 0;  // SQLite's code for the first failed read at open
  int openError_ = 0;  // ... for a failed open
  std::string damagedCopy_;
  std::vector<std::string> salvageFirst_;
  std::vector<LostEntry> lost_;
  size_t salvaged_ = 0;
  std::string offReason_;
  FlushStats lastFlush_;
};

}  // namespace platform
