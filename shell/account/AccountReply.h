#pragma once
// How the account service's replies ({"code", "data", "msg"}) read. The
// code text is the text form of "code" (the number 0 and the text "0" both
// give "0"; a missing code, or a reply that is no object, gives ""); a
// reply succeeds when its code text is "0". CodeToMsg turns a failure code
// into the message a person reads; signInRecord takes the user record of a
// successful reply ("data" that is no object counts as empty).

#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace kestrova::shell {

class AccountReply {
 public:
  struct SignInRecord {
    std::string userId;                  // text form of "id"; "" when missing
    std::string nickname;                // "" when missing
    std::optional<std::string> tokenId;  // none when missing or empty
  };

  AccountReply() = delete;

  static std::string codeText(const platform::Value& reply);
  static bool succeeded(const platform::Value& reply) { return codeText(reply) == "0"; }
  static std::string CodeToMsg(const std::string& code);
  static SignInRecord signInRecord(const platform::Value& reply);
  // "msg" without its markup; "" when missing or no text.
  static std::string message(const platform::Value& reply);
};

}  // namespace kestrova::shell
