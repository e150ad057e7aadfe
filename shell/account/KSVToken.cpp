/*
 * Converts a token record to JSON text and back, and fills one from a reply's map. Its fields are
 * optional: an unset one is left out of the archive and reads back as unset.
 */
#include "shell/account/KSVToken.h"

namespace kestrova::shell {

namespace {

constexpr const char* kRootKey = "$root";
constexpr const char* kRootClass = "KSVToken";

// A value of another type counts as unset and is not converted, so the number 42 does not become
// "42".
std::optional<std::string> textOf(const platform::Value& v) {
  if (v.isString()) return v.str();
  return std::nullopt;
}

}  // namespace

std::string KSVToken::encodeWithCoder() const {
  platform::Value archive = platform::Value::map({{kRootKey, kRootClass}});
  if (tokenId) archive.set("tokenId", *tokenId);
  if (userId) archive.set("userId", *userId);
  if (nikename) archive.set("nikename", *nikename);
  return archive.toJson();
}

// Null means the archive was too large, malformed or lacking the root mark that encodeWithCoder
// writes. A missing field is no failure.
std::shared_ptr<KSVToken> KSVToken::initWithCoder(std::string_view archive) {
  if (archive.size() > kMaxArchiveBytes) return nullptr;
  platform::Value root;
  try {
    root = platform::Value::fromJson(archive);
  } catch (const platform::JsonError&) {
    return nullptr;
  }
  if (!root.isMap() || !root.get(kRootKey).isString() || root.get(kRootKey).str() != kRootClass) return nullptr;
  auto token = std::make_shared<KSVToken>();
  token->tokenId = textOf(root.get("tokenId"));
  token->userId = textOf(root.get("userId"));
  token->nikename = textOf(root.get("nikename"));
  return token;
}

std::shared_ptr<KSVToken> KSVToken::accountWithDict(const platform::Value& dict) {
  auto token = std::make_shared<KSVToken>();
  token->initWithDict(dict);
  return token;
}

// A missing key keeps the field's present value, while a key with a non-text value clears it.
// Anything but a map changes nothing, so accountWithDict then returns an empty token, not null.
void KSVToken::initWithDict(const platform::Value& dict) {
  if (!dict.isMap()) return;
  if (dict.has("tokenId")) tokenId = textOf(dict.get("tokenId"));
  if (dict.has("userId")) userId = textOf(dict.get("userId"));
  if (dict.has("nikename")) nikename = textOf(dict.get("nikename"));
}

}  // namespace kestrova::shell
