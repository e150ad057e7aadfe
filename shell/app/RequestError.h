#pragma once
// Why a request of the shell's HTTP wrapper failed: the transport (no
// connection, a time-out, a reply over the size cap), an HTTP status outside
// 200-299, a content type that is not JSON, or a body that does not parse.
// The message names the cause only; it never holds the URL, a header or a
// body, so it may be logged.

#include <string>

namespace kestrova::shell {

struct RequestError {
  enum class Kind { Transport, Status, ContentType, Parse };
  Kind kind = Kind::Transport;
  int statusCode = 0;  // the reply's HTTP status; 0 when none came
  std::string message;
};

}  // namespace kestrova::shell
