#pragma once
// One request of the shell's HTTP wrapper on the platform's HTTP client:
// the request goes out with the wrapper's limits (a connect, idle and total
// deadline and a cap on the reply's size) and with the cookies the cookie
// store holds for its URL; the outcome (status, content type, body, or the
// transport's failure) comes back once, on the main thread's run loop. Each
// exchange is a fresh request; nothing is kept between them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/runtime/URLRequest.h"
#include "shell/app/RequestError.h"

namespace kestrova::shell {

class HttpExchange {
 public:
  struct Reply {
    int status = 0;
    std::string contentType;  // the media type, lower case, without parameters
    std::string body;
  };
  // The limits every request of the wrapper runs under (real milliseconds, bytes).
  struct Limits {
    double connectTimeoutMs = 15000;
    double idleTimeoutMs = 30000;
    double totalTimeoutMs = 60000;
    double maxReplyBytes = 8 * 1024 * 1024;
  };
  using Done = std::function<void(std::optional<Reply> reply, const RequestError& transportError)>;

  HttpExchange() = delete;

  static Limits& limits();
  static void resetLimits();

  // Sends the request as given (method, body, content type) with the limits
  // and cookies added; `done` gets the reply, or none and the failure.
  static void send(platform::URLRequest request, Done done);

  // "application/x-www-form-urlencoded" text of string pairs, in order.
  static std::string formEncode(const std::vector<std::pair<std::string, std::string>>& pairs);
  static std::string percentEncode(const std::string& text);
};

}  // namespace kestrova::shell
