/*
 * Sends one GET and reports its outcome through one of the record's two handlers. The running flag
 * drops before either handler is called, so a handler already sees the request as ended.
 */
#include "shell/app/WRTRequest.h"

#include "platform/core/RunLoop.h"
#include "shell/app/HttpExchange.h"
#include "shell/app/JsonReply.h"

namespace kestrova::shell {

void WRTRequest::requestHttpURL() {
  platform::URLRequest request(url);
  running_ = true;
  // The record keeps itself while its load runs, as a running request owns its handlers.
  auto self = shared_from_this();
  HttpExchange::send(std::move(request), [self](std::optional<HttpExchange::Reply> reply, const RequestError& error) {
    self->running_ = false;
    if (reply && JsonReply::isSuccessStatus(reply->status)) {
      self->data = std::move(reply->body);
      if (self->finished) self->finished(self);
      return;
    }
    // A refused status gets an error built from it, such as "Request failed: HTTP status 404";
    // without a reply the transport's own error is used.
    RequestError failure =
        reply ? RequestError{RequestError::Kind::Status, reply->status,
                             "Request failed: HTTP status " + std::to_string(reply->status)}
              : error;
    if (self->failed) self->failed(self);
    platform::trace("WRTRequest: a queued request failed: " + failure.message);
  });
}

}  // namespace kestrova::shell
