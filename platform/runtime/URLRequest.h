#pragma once
// What an HTTP (or local file) load asks for: URL, method, body, ordered
// request headers and the transfer's time limits.

#include <string>
#include <vector>

#include "platform/core/ByteArray.h"
#include "platform/core/Object.h"
#include "platform/runtime/URLRequestHeader.h"

namespace platform {

// Process-wide defaults for new requests. Times are wall-clock milliseconds.
struct URLRequestDefaults {
  static double connectTimeout;  // establishing the connection (default 15000)
  static double idleTimeout;     // no bytes received for this long ends the load (default 30000)
};

class URLRequest : public Object {
  PLATFORM_OBJECT(URLRequest)
 public:
  static constexpr const char* GET = "GET";
  static constexpr const char* POST = "POST";

  URLRequest() = default;
  explicit URLRequest(std::string url) : url(std::move(url)) {}

  std::string url;
  std::string method = GET;
  ByteArrayRef data;        // the body of a POST or PUT
  std::string contentType;  // sent as Content-Type when a body is sent
  std::vector<URLRequestHeader> requestHeaders;
  bool followRedirects = true;
  double connectTimeout = URLRequestDefaults::connectTimeout;
  double idleTimeout = URLRequestDefaults::idleTimeout;
};

}  // namespace platform
