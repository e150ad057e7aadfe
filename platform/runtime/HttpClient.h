#pragma once
// The HTTP transport under URLLoader: libcurl's multi interface driven by a
// poller on the main run loop, so every callback arrives on the main thread
// between run-loop turns. Connect time-outs are curl's; the idle (read)
// time-out is measured here in wall-clock time.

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
  struct Handlers {
    // Final response status and headers, once, before the body completes.
    std::function<void(int status, const std::vector<URLRequestHeader>& headers, const std::string& url)>
        onStatus;
    // Body bytes so far and the announced total (0 when unknown).
    std::function<void(size_t loaded, size_t total)> onProgress;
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

 private:
  struct Transfer;
  HttpClient();
  void ensurePoller();
  bool poll(int waitMs);
  void finish(Id id, bool ok, const std::string& reason);

  void* multi_ = nullptr;
  Id nextId_ = 1;
  std::map<Id, std::unique_ptr<Transfer>> transfers_;
  uint64_t pollerId_ = 0;  // the run loop's poller driving transfers (0: none)
};

}  // namespace platform
