/*
 * An event whose values are fixed at construction: it has no setters, so listeners that share one
 * event read the same response.
 */
#pragma once
// The status and headers of an HTTP response, dispatched before the body
// completes ("httpResponseStatus").

#include <string>
#include <vector>

#include "platform/core/EventDispatcher.h"
#include "platform/runtime/URLRequestHeader.h"

namespace platform {

class HTTPStatusEvent : public Event {
  PLATFORM_OBJECT(HTTPStatusEvent)
 public:
  static constexpr const char* HTTP_RESPONSE_STATUS = "httpResponseStatus";

  // Strings and headers are taken by value and moved into place, so temporaries are not copied;
  // omitted headers or URL stay empty.
  HTTPStatusEvent(std::string type, int status, std::vector<URLRequestHeader> responseHeaders = {},
                  std::string responseURL = {})
      : Event(std::move(type)),
        status_(status),
        responseHeaders_(std::move(responseHeaders)),
        responseURL_(std::move(responseURL)) {}

  int status() const { return status_; }
  // The reference points into the event, so copy the list to keep it longer.
  const std::vector<URLRequestHeader>& responseHeaders() const { return responseHeaders_; }
  const std::string& responseURL() const { return responseURL_; }

 private:
  int status_;
  std::vector<URLRequestHeader> responseHeaders_;
  std::string responseURL_;
};

}  // namespace platform
