// The account service's replies, from the bytes the HTTP wrapper receives to
// what the account screens read of them: the code, the message without its
// markup, the signed-in user record and the message of a failure code.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "shell/account/AccountReply.h"
#include "shell/app/JsonReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrova::shell::AccountReply;
  kestrova::shell::HttpExchange::Reply reply;
  reply.status = 200;
  reply.contentType = "application/json";
  reply.body.assign(reinterpret_cast<const char*>(data), size);
  auto read = kestrova::shell::JsonReply::read(reply);
  const auto* value = std::get_if<platform::Value>(&read);
  if (!value) return 0;
  const std::string code = AccountReply::codeText(*value);
  if (AccountReply::succeeded(*value) != (code == "0")) __builtin_trap();
  (void)AccountReply::CodeToMsg(code);
  (void)AccountReply::message(*value);
  auto record = AccountReply::signInRecord(*value);
  if (record.tokenId && record.tokenId->empty()) __builtin_trap();  // an empty token counts as none
  return 0;
}
