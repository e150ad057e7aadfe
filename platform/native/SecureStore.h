#pragma once
// The secure store of the native side (what the phone's keychain is to it):
// generic items named by service and account, each holding a few bytes.
// Each item is a file readable and writable by this user only (0600) in a
// private folder (0700) under the storage folder, replaced as a whole (a
// new file, flushed to disk, renamed over the old one), so a failed write
// leaves the earlier item. Item contents are never logged. Service and
// account names are plain names (letters, digits, '_', '-', '.'; not
// starting with '.'); other names are refused.

#include <filesystem>
#include <optional>
#include <string>

namespace platform::native {

class SecureStore {
 public:
  SecureStore() = delete;

  // The item's data, or none (no item, a refused name, unreadable).
  static std::optional<std::string> item(const std::string& service, const std::string& account);
  // Adds the item or replaces its data; false when nothing was stored.
  static bool setItem(const std::string& service, const std::string& account, const std::string& data);
  // True when no such item remains.
  static bool deleteItem(const std::string& service, const std::string& account);
  // Where the item's file lives (for checks of its mode).
  static std::filesystem::path itemPath(const std::string& service, const std::string& account);
};

}  // namespace platform::native
