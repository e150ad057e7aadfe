#pragma once
// How the shell's HTTP wrapper reads a reply as JSON: a status of 200-299,
// then a body that is empty or one blank counts as success without an
// object; otherwise the content type must be "application/json",
// "text/json" or "text/javascript" and the body must parse as JSON.
// Anything else is a failure naming its cause.

#include <optional>
#include <variant>

#include "platform/core/Value.h"
#include "shell/app/HttpExchange.h"
#include "shell/app/RequestError.h"

namespace kestrova::shell {

class JsonReply {
 public:
  JsonReply() = delete;
  // The parsed object (undefined for a blank body), or the failure.
  static std::variant<platform::Value, RequestError> read(const HttpExchange::Reply& reply);
  static bool isSuccessStatus(int status) { return status >= 200 && status <= 299; }
  static bool isJsonType(const std::string& mediaType);
  // A parse error's message without the text it quotes from the input
  // (which may hold a token), so that it can be logged.
  static std::string describe(const platform::JsonError& error);
};

}  // namespace kestrova::shell
