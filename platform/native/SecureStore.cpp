/*
 * Forwards reads, writes and removals to CredentialStore and returns its answers unchanged,
 * keeping no state here.
 */
#include "platform/native/SecureStore.h"

#include "platform/runtime/CredentialStore.h"

namespace platform::native {

std::optional<std::string> SecureStore::item(const std::string& service, const std::string& account) {
  return CredentialStore::read(service, account);
}

bool SecureStore::setItem(const std::string& service, const std::string& account, const std::string& data) {
  return CredentialStore::write(service, account, data);
}

bool SecureStore::deleteItem(const std::string& service, const std::string& account) {
  return CredentialStore::remove(service, account);
}

std::filesystem::path SecureStore::itemPath(const std::string& service, const std::string& account) {
  // Joins the names to the folder without looking for the file, so a path comes back even when no
  // such item exists.
  return CredentialStore::folder() / service / account;
}

}  // namespace platform::native
