#pragma once
// Small named settings of the native side, kept across runs. Values are
// platform::Value trees stored as JSON text in an SQLite file
// ("UserDefaults.sqlite") of the storage folder. A read looks at the stored
// values first, then at the registration domain: defaults given by
// registerDefaults for this process only, never written to the file. Setting
// undefined or null removes the stored value. Values that JSON cannot hold
// (NaN, functions, host objects) are refused with JsonError.
//
// standardUserDefaults() opens the file of the current storage folder on
// first use; resetStandard() closes it (tests).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace platform::native {

class SqliteFile;

class UserDefaults {
 public:
  static UserDefaults& standardUserDefaults();
  static void resetStandard();

  explicit UserDefaults(const std::filesystem::path& file);
  ~UserDefaults();

  // The stored value, else the registered default, else undefined.
  Value objectForKey(const std::string& key) const;
  void setObject(const Value& value, const std::string& key);
  void removeObjectForKey(const std::string& key);

  std::optional<std::string> stringForKey(const std::string& key) const;  // texts only
  bool boolForKey(const std::string& key) const;
  void setBool(bool value, const std::string& key) { setObject(Value(value), key); }

  // Adds the members of a map to the registration domain (later calls win).
  void registerDefaults(const Value& defaults);
  // Writes are immediate; kept for callers that ask.
  bool synchronize() { return true; }

 private:
  std::unique_ptr<SqliteFile> db_;
  Value registered_ = Value::map();
};

}  // namespace platform::native
