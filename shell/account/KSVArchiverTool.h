#pragma once
// The store of the login record (KSVToken): one item of the secure store
// (an owner-only file in a private folder, replaced whole). Every read goes
// to storage; nothing is cached and nothing of the record is logged.
//
// Being logged in means Token() gives a record. A record whose token is
// absent or empty is no login: saving one removes the stored record, and a
// stored one reads as nothing.
//
// A "Token.data" file left by earlier versions in the documents folder,
// holding the same archive, is read once when no item exists: a readable
// record moves into the secure store and the file is deleted (kept, should
// the store refuse the write, so the record is not lost); an unreadable
// file is deleted. Saving and removing delete such a file too. Main thread
// only.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "shell/account/KSVToken.h"

namespace kestrova::shell {

class KSVArchiverTool {
 public:
  static constexpr const char* kService = "com.kestrova.animora";
  static constexpr const char* kAccount = "KSVToken";
  static constexpr const char* kLegacyFileName = "Token.data";

  KSVArchiverTool() = delete;

  static void saveToken(const std::optional<std::string>& tokenId, const std::optional<std::string>& userId,
                        const std::optional<std::string>& nikeName);
  static std::shared_ptr<KSVToken> Token();
  static void removeToken();

  static std::filesystem::path legacyTokenFile();
  static std::filesystem::path storedTokenFile();
};

}  // namespace kestrova::shell
