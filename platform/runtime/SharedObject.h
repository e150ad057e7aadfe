#pragma once
// A named persistent tree of plain values (undefined, null, booleans,
// numbers, texts, arrays, maps) and byte arrays, kept in an SQLite database
// (WAL journal, file mode 0600) under the store directory. Each top-level
// member of data() is one row; flush() writes the rows that changed since the
// last write and throws SharedObjectError when it cannot. Host objects and
// functions are not persisted (read back as undefined).

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/core/Value.h"

namespace platform {

class SharedObjectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SharedObject {
 public:
  // The one object of that name (made and read from disk on first use).
  // Names are letters, digits, '_', '-' and '.', not starting with '.'.
  static std::shared_ptr<SharedObject> getLocal(const std::string& name, const std::string& localPath = "/",
                                                bool secure = false);
  // Where the database files live; created on first write. Default: the
  // folder "sharedobjects" in the application's storage directory.
  static void setStorageDirectory(const std::string& dir);
  static std::string storageDirectory();
  // Forgets every open object (tests; the next getLocal reads the disk again).
  static void closeAll();

  ~SharedObject();

  Value& data() { return data_; }
  const std::string& name() const { return name_; }
  std::string filePath() const;

  // Writes every changed top-level member; throws SharedObjectError on failure.
  void flush(int minDiskSpace = 0);
  // Drops all data in memory and on disk.
  void clear();

  // The stored form of one value (exposed for tests and size checks).
  static std::string encode(const Value& v);
  static Value decode(const std::string& bytes);  // throws SharedObjectError on bad data

 private:
  explicit SharedObject(std::string name);
  void open(bool create);
  void readAll();
  void exec(const char* sql);

  std::string name_;
  std::string dir_;
  Value data_ = Value::map();
  void* db_ = nullptr;
  std::map<std::string, uint64_t> written_;  // fingerprint of the last stored form per member
};

}  // namespace platform
