#pragma once
// What an HTTP (or local file) load asks for: URL, method, body, ordered
// request headers and the transfer's limits.
//
// Time limits are measured on the real clock while the transfer runs (never
// on the run loop's manual clock). Any limit ends the load with one IO error
// naming it. A limit of 0 is off. Defaults are process-wide and copied into each
// request when it is made, so a test can shorten them for one request only.

#include <string>
#include <vector>

#include "platform/core/ByteArray.h"
#include "platform/core/Object.h"
#include "platform/runtime/URLRequestHeader.h"

namespace platform {

// Process-wide defaults for new requests. Times are real milliseconds.
//
// Chosen so that a slow phone network still meets them: EDGE, about 20 KB/s,
// moves 12 MB within the ten-minute limit (a film's music or its recorded
// voice is a few MB) and stays far above the minimum rate, which only a
// stalled or trickling server falls below. The size cap is twice the largest
// material the app loads, a character atlas container, whose image is one
// GPU texture of at most 4096 x 4096 pixels (64 MiB even stored without
// compression), and half of what the persistent cache reads back (256 MiB).
struct URLRequestDefaults {
  static double connectTimeout;   // establishing the connection (15000)
  static double idleTimeout;      // no byte moved for this long (30000)
  static double totalTimeout;     // the whole load, redirects included (600000: ten minutes)
  static double minTransferRate;  // bytes per second moved, averaged over ... (1024)
  static double rateWindow;       // ... each window of this many ms from the first byte (30000)
  static double maxReplySize;     // reply body bytes, after any transfer decoding (128 MiB)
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
  // Follows 301, 302, 303, 307 and 308 (at most five times, http and https only).
  bool followRedirects = true;
  double connectTimeout = URLRequestDefaults::connectTimeout;
  double idleTimeout = URLRequestDefaults::idleTimeout;
  double totalTimeout = URLRequestDefaults::totalTimeout;
  double minTransferRate = URLRequestDefaults::minTransferRate;
  double rateWindow = URLRequestDefaults::rateWindow;
  double maxReplySize = URLRequestDefaults::maxReplySize;
};

}  // namespace platform
