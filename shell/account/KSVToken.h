#pragma once
// The login record of the signed-in user: the token the account service
// issued, the user's id and nickname ("nikename", as the record has always
// spelled it), each a text or absent. encodeWithCoder writes the record's
// archive: a JSON object naming its root class ("$root": "KSVToken") with
// each present value under its key; initWithCoder reads one back and gives
// nothing for unreadable data or an archive of another root class. A
// missing key (or a value that is no text) reads as absent.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace kestrova::shell {

class KSVToken {
 public:
  static constexpr size_t kMaxArchiveBytes = size_t{64} * 1024;

  std::optional<std::string> tokenId;
  std::optional<std::string> userId;
  std::optional<std::string> nikename;

  std::string encodeWithCoder() const;
  [[nodiscard]] static std::shared_ptr<KSVToken> initWithCoder(std::string_view archive);

  // A record of the dictionary's "tokenId", "userId" and "nikename" texts; other keys are ignored.
  static std::shared_ptr<KSVToken> accountWithDict(const platform::Value& dict);
  void initWithDict(const platform::Value& dict);
};

}  // namespace kestrova::shell
