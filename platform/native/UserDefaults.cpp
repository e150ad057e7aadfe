/*
 * Stores settings as JSON text in one SQLite table and lays in-memory defaults under them. Reads
 * by type go through objectForKey, which tries the table and then registered_; writes touch the
 * table only. The standard instance sits in a slot that is filled on first use and emptied by
 * resetStandard or the process-wide reset.
 */
#include "platform/native/UserDefaults.h"

#include "platform/core/ProcessWide.h"
#include "platform/native/SqliteFile.h"
#include "platform/runtime/AppDirs.h"
#include "platform/core/RunLoop.h"

namespace platform::native {

namespace {
std::unique_ptr<UserDefaults>& standardSlot() {
  static std::unique_ptr<UserDefaults> defaults;
  static const bool registered = ProcessWide::registerReset("UserDefaults", [] { defaults.reset(); });
  (void)registered;
  return defaults;
}
}  // namespace

UserDefaults& UserDefaults::standardUserDefaults() {
  auto& slot = standardSlot();
  if (!slot) slot = std::make_unique<UserDefaults>(AppDirs::storageDirectory() / "UserDefaults.sqlite");
  return *slot;
}

// Registered defaults live in the object, so they go with it and must be registered again.
// References from standardUserDefaults() dangle after this.
void UserDefaults::resetStandard() { standardSlot().reset(); }

UserDefaults::UserDefaults(const std::filesystem::path& file) : db_(std::make_unique<SqliteFile>(file)) {
  db_->exec("CREATE TABLE IF NOT EXISTS defaults (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)");
}

UserDefaults::~UserDefaults() = default;

Value UserDefaults::objectForKey(const std::string& key) const {
  std::optional<std::string> text;
  // The key is the primary key, so at most one row arrives; with none, text stays unset and the
  // registered default answers.
  db_->query("SELECT value FROM defaults WHERE key = ?", {key}, [&](const SqliteFile::Row& r) { text = r[0]; });
  if (text) {
    try {
      return Value::fromJson(*text);
    } catch (const JsonError&) {
      trace("UserDefaults: the stored value of a key is unreadable; the default applies");
    }
  }
  return registered_.get(key);
}

void UserDefaults::setObject(const Value& value, const std::string& key) {
  if (value.isNullish()) {
    // Deleting the row, rather than storing null, lets the registered default show through again.
    removeObjectForKey(key);
    return;
  }
  db_->run("INSERT OR REPLACE INTO defaults (key, value) VALUES (?, ?)", {key, value.toJson()});
}

void UserDefaults::removeObjectForKey(const std::string& key) { db_->run("DELETE FROM defaults WHERE key = ?", {key}); }

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  Value v = objectForKey(key);
  // A stored value that is not a text gives nullopt even when a text is registered for the key,
  // because the stored value has already won.
  if (!v.isString()) return std::nullopt;
  return v.str();
}

bool UserDefaults::boolForKey(const std::string& key) const { return objectForKey(key).truthy(); }

void UserDefaults::registerDefaults(const Value& defaults) {
  if (!defaults.isMap()) return;
  for (const auto& [k, v] : defaults.members()->entries()) registered_.set(k, v);
}

}  // namespace platform::native
