#pragma once
// The stage side's HTTP client for the maker's services. GETs wait in a
// queue that a 100 ms one-shot timer drains, at most three loads at once;
// POSTs go out at once. GET replies can be answered from and stored in the
// persistent cache (domain "network"). Every reply is decoded by its kind
// (MP3 bytes, image, JSON, XML, raw bytes) and each caller gets exactly one
// completion: the decoded reply, null, or an error object {errId, errMsg}.
// Completions wait while the application is in the background.
//
// The login header "X-TOKEN-ID" is only sent to the film-service hosts (see
// setTokenHosts); header values with CR, LF or NUL fail the request.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/ContentRules.h"
#include "engine/foundation/Logger.h"
#include "platform/core/ByteArray.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Generation.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/URLRequest.h"

namespace tarvine {

class NetworkManager : public platform::EventDispatcher {
  PLATFORM_OBJECT(NetworkManager)
 public:
  using ProgressFn = std::function<void(double ratio)>;
  using CompleteFn = std::function<void(const platform::Value& result)>;

  static constexpr int ONE_RUN_NUM = 3;
  static constexpr const char* HTTP_RESPONSE_STATUS = "httpResponseStatus";
  static constexpr const char* STORAGE_DOMAIN = "network";
  static constexpr const char* NAME_REGEX = ContentRules::NAME_REGEX;
  static constexpr const char* TOKEN_HEADER = "X-TOKEN-ID";

  static NetworkManager& instance();

  void loadUrl(const std::string& url, ProgressFn onProgress, CompleteFn onComplete, bool useStorage = false);
  // headers: a map of header names to values (sent in its order); null adds none.
  void loadUrlRequestHeaders(const std::string& url, const platform::Value& headers, ProgressFn onProgress,
                             CompleteFn onComplete, bool useStorage = false);
  void postRequest(const std::string& url, const platform::ByteArrayRef& sendBytes,
                   const platform::Value& headers, ProgressFn onProgress, CompleteFn onComplete);
  void saveBytes(const std::string& url, const platform::ByteArrayRef& sendBytes,
                 const platform::Value& headers, ProgressFn onProgress, CompleteFn onComplete);
  // The cached reply of a URL, decoded, without using the network (null when none).
  void loadStorageDataByUrl(const std::string& url, CompleteFn onComplete);
  // Drops the waiting queue and closes the GET loads running in the three
  // slots, which are free for the next requests at once; none of them calls
  // back. Posts already sent finish without calling back. Only requests made
  // before the call are silenced: requests made afterwards are not affected,
  // and do not revive the silenced ones.
  void cancel();

  bool checkPolicyFile() const { return mCheckPolicyFile; }
  void setCheckPolicyFile(bool v) { mCheckPolicyFile = v; }

  // Origins that may receive the login header, each given as a URL
  // ("https://host", "http://host:8080/any/path"): a request gets the header
  // only when its scheme, host and effective port (80 or 443 when not named)
  // equal one of them. Empty (the default) means the origins of the service
  // addresses in ConfigInfo.
  void setTokenHosts(std::vector<std::string> hosts) { mTokenHosts = std::move(hosts); }
  bool mayReceiveToken(const std::string& url) const;

  // Group 2 of NAME_REGEX (the extension), or none.
  static std::optional<std::string> getExtensionFromUrl(const std::string& url);
  // Whether the first byte after a byte-order mark and any 0, LF, CR or
  // space bytes is `c`.
  static bool byteArrayStartsWith(const platform::ByteArray& bytes, char c);

  // Queue state (tests and diagnostics).
  size_t waitingCount() const { return _waitingQueue.size(); }
  int runningCount() const { return _runingNums; }
  bool timerRunning() const { return _timer != 0; }

 private:
  friend struct NetworkManagerProbe;  // tests of the private handlers below

  struct Request;
  using RequestRef = std::shared_ptr<Request>;
  NetworkManager();
  // Back to a fresh manager: the timer stopped, every load closed without
  // calling back, the settings at their defaults.
  void reset();
  RequestRef makeRequest(const std::string& url, const platform::Value& headers, ProgressFn onProgress,
                         CompleteFn onComplete, bool useStorage);
  void loadUrlRequest(const RequestRef& req);
  void startLoad(const RequestRef& req);
  void startTimer();
  void onTimer();
  void timerHandler();
  // Writes the event to the trace output and logs "网络连接错误![text]" as an
  // error with the negated error id of the event. Nothing binds it.
  void onError(platform::Event& event);
  // Does nothing.
  void loading(platform::Event& event);
  // The value of the first header of that name (compared without regard to
  // case, as HTTP names are), or none.
  static std::optional<std::string> getHttpHeader(const std::vector<platform::URLRequestHeader>& headers,
                                                  const std::string& headerName);
  void onHttpResponseStatus(Request& req, int status, const std::vector<platform::URLRequestHeader>& headers);
  void onUrlLoaderComplete(Request& req);
  void decode(Request& req, const platform::ByteArrayRef& bytes, const std::optional<std::string>& ext);
  void fail(Request& req, const char* type, int errId, const std::string& text);
  void complete(Request& req, const platform::Value& result);
  void deliver(Request& req, const platform::Value& result);
  // The request in flight of that object, or null.
  RequestRef requestRef(const Request& req) const;

  bool mCheckPolicyFile = false;
  std::deque<RequestRef> _waitingQueue;
  std::vector<RequestRef> mActive;  // started and not finished; holds their loaders
  int _runingNums = 0;
  platform::RunLoop::Id _timer = 0;
  bool canceled = false;
  platform::Generation mGeneration;  // cancel() drops every request made before it
  std::vector<std::string> mTokenHosts;
  Logger logger;
};

}  // namespace tarvine
