#pragma once
// Every HTTP request of the native shell. The four class methods each send
// one fresh request and hand the outcome to exactly one of two callbacks,
// on the main thread: the parsed JSON reply (undefined for a blank body) to
// `success`, the failure to `failure` (see JsonReply for what counts as
// which). Either callback may be empty, and then that outcome is dropped.
//
//   post / postWithJsonDict  POST, parameters as a form body
//   postWithJson             POST, parameters as a JSON body ("application/json"); no body without parameters
//   getWithJson              GET, parameters appended to the URL's query
//
// The URL is sent as the caller built it. Requests run under the limits of
// HttpExchange (deadlines, reply size cap) and carry the cookie store's
// cookies for their URL. Nothing of a request (URL, parameters, reply) is
// logged.
//
// Beside them, a small queue of raw-byte GETs (defaultManager): at most
// maxCurrentRequest running, keyed by URL, later ones waiting on a stack
// (last in, first out). A running request leaves the table only through
// removeRequestWithURL, which lets the most recently waiting one start.
// Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Callable.h"
#include "platform/core/Value.h"
#include "shell/app/RequestError.h"
#include "shell/app/WRTRequest.h"

namespace kestrova::shell {

class WRTRequestManager {
 public:
  using Success = platform::Callable<void(const platform::Value&)>;
  using Failure = platform::Callable<void(const RequestError&)>;

  static void post(const std::string& url, const platform::Value& params, Success success, Failure failure);
  static void postWithJson(const std::string& url, const platform::Value& params, Success success, Failure failure);
  static void postWithJsonDict(const std::string& url, const platform::Value& params, Success success,
                               Failure failure);
  static void getWithJson(const std::string& url, const platform::Value& params, Success success, Failure failure);

  // The queue.
  static const std::shared_ptr<WRTRequestManager>& defaultManager();
  static void resetDefaultManager();  // tests

  WRTRequestManager();

  void addRequestWithURL(const std::string& url, WRTRequest::Handler finished, WRTRequest::Handler failed);
  void beginRequest(const std::shared_ptr<WRTRequest>& request);
  void removeRequestWithURL(const std::string& url);
  void pushStack(const std::shared_ptr<WRTRequest>& request);
  std::shared_ptr<WRTRequest> popStack();

  uint64_t maxCurrentRequest() const { return _maxCurrentRequest; }
  void setMaxCurrentRequest(uint64_t max) { _maxCurrentRequest = max; }
  // The running table and the waiting stack (front first), for inspection.
  const std::map<std::string, std::shared_ptr<WRTRequest>>& requestDict() const { return _requestDict; }
  const std::vector<std::shared_ptr<WRTRequest>>& requestCacheStack() const { return _requestCacheStack; }

 private:
  std::map<std::string, std::shared_ptr<WRTRequest>> _requestDict;
  std::vector<std::shared_ptr<WRTRequest>> _requestCacheStack;  // front first
  uint64_t _maxCurrentRequest = 5;
};

}  // namespace kestrova::shell
