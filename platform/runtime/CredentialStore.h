#pragma once
// The platform's protected credential storage (what a phone's keychain is to
// its applications): small secret texts kept by group and entry name, each
// in its own file under the storage folder's "credentials" folder, readable
// and writable by this user only (files 0600, folders 0700). A value is
// replaced as a whole (written to a new file that takes the old one's
// place), so a failed write leaves the earlier value. Values are never
// logged. Group and entry names are plain names: letters, digits, '_', '-'
// and '.', not starting with '.'; any other name is refused.

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

class CredentialStore {
 public:
  CredentialStore() = delete;

  // The stored value, or none (nothing stored, a refused name, unreadable).
  static std::optional<std::string> read(const std::string& group, const std::string& entry);
  // False when the value could not be stored (or a name is refused).
  static bool write(const std::string& group, const std::string& entry, const std::string& value);
  // Removes the entry; true when nothing of it remains.
  static bool remove(const std::string& group, const std::string& entry);

  static std::filesystem::path folder();
  static bool isPlainName(const std::string& name);
};

}  // namespace platform
