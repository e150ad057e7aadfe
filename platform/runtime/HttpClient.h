#pragma once
// The HTTP transport under URLLoader: libcurl's multi interface driven by a
// poller on the main run loop, so every callback arrives on the main thread
// between run-loop turns. A reset of the process-wide instances stops every
// transfer without calling back; transfer ids are never given twice.
//
// Limits (URLRequest): the connect time-out is curl's; the idle time-out, the
// overall time limit and the minimum transfer rate are checked here on the
// real clock, after each turn has read what the sockets hold, so time spent
// away from the loop never counts as a silent server. The reply body is
// capped: bytes are counted as they are handed over, after any transfer
// decoding (chunked, gzip), and the load stops at the first byte past the
// cap. Each of these ends the transfer with one failure naming the limit.
//
// Redirects are followed here, not by curl: only 301, 302, 303, 307 and 308
// with a usable Location, to http or https, at most kMaxRedirects times; a
// redirect's own body is never read. 303 (and 301/302 after a POST) go on as
// a GET. The status reported is the final response's. Any other 3xx is a
// final response like a 200. A hop to another origin (scheme, host and
// effective port, UrlOrigin) goes without the request's credential headers
// ("Authorization", "Proxy-Authorization", "Cookie" and the login header
// "X-TOKEN-ID"); the other headers go on to every hop.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/URLRequest.h"
#include "platform/runtime/URLRequestHeader.h"

namespace platform {

class HttpClient {
 public:
  using Id = uint64_t;
  static constexpr int kMaxRedirects = 5;
  // Response headers kept for one load (all hops and interim replies).
  static constexpr size_t kMaxHeaderBytes = 1 << 20;

  struct Handlers {
    // Final response status and headers, once, before the body completes.
    std::function<void(int status, const std::vector<URLRequestHeader>& headers, const std::string& url)>
        onStatus;
    // Body bytes so far and the announced total (0 when unknown).
    std::function<void(size_t loaded, size_t total)> onProgress;
    // Request body bytes sent so far and the body's size, as they move.
    std::function<void(size_t sent, size_t total)> onUploadProgress;
    // The end, once: ok with the body, or a transport failure with its reason.
    std::function<void(bool ok, std::vector<uint8_t>&& body, const std::string& reason)> onDone;
  };

  static HttpClient& instance();
  ~HttpClient();

  // Starts a transfer of an http(s) request; callbacks come from the run loop.
  Id start(const URLRequest& request, Handlers handlers);
  // Stops a transfer; none of its callbacks run afterwards.
  void cancel(Id id);
  size_t activeCount() const { return transfers_.size(); }

  // Reply bytes held by transfers in flight (buffer capacity, what the body
  // costs in memory), and the most held at once since the last reset.
  size_t heldBytes() const { return held_; }
  size_t peakHeldBytes() const { return peakHeld_; }
  void resetPeakHeldBytes() { peakHeld_ = held_; }

 private:
  struct Transfer;
  HttpClient();
  void reset();
  void configure(Transfer& t, Id id);
  void release(Transfer& t);
  void ensurePoller();
  bool poll(int waitMs);
  void follow(Id id);
  void finish(Id id, bool ok, const std::string& reason);
  void noteHeld(size_t before, size_t after);

  void* multi_ = nullptr;
  Id nextId_ = 1;
  std::map<Id, std::unique_ptr<Transfer>> transfers_;
  uint64_t pollerId_ = 0;  // the run loop's poller driving transfers (0: none)
  size_t held_ = 0;
  size_t peakHeld_ = 0;
};

}  // namespace platform
