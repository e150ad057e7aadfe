#pragma once
// A small wrapper that posts a form and hands the raw reply bytes to one
// completion, once, on the main thread: (bytes, none) when the status is
// 200-299, (none, the failure) otherwise and on every transport error.
// The request completes even when the manager is released first.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Callable.h"
#include "platform/core/Value.h"
#include "shell/app/RequestError.h"

namespace kestrova::shell {

class RequestManager : public std::enable_shared_from_this<RequestManager> {
 public:
  using Completion =
      platform::Callable<void(const std::optional<std::string>& reply, const std::optional<RequestError>& error)>;

  // Makes a manager, starts the request on it and returns it.
  static std::shared_ptr<RequestManager> requestWithUrlStr(const std::string& url, const platform::Value& parameters,
                                                           Completion complicate);
  // Posts the parameters (a map of texts) as a form body. The completion must be given.
  void request(const std::string& url, const platform::Value& parameters, Completion complicate);

  int requestsSent() const { return requestsSent_; }

 private:
  int requestsSent_ = 0;
};

}  // namespace kestrova::shell
