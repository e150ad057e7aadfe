/*
 * Sends HTTP requests or answers them from the cache, and hands the decoded result to the caller's
 * function. makeRequest() builds a Request, and loadUrlRequest() looks in the cache, sends a POST
 * at once or queues a GET for timerHandler(). Loader events then lead through
 * onUrlLoaderComplete() and decode(), or through fail(), to complete(), which gives back the slot
 * and passes the result to deliver(). mActive owns the requests in flight, and the generation
 * ticket each one carries lets cancel() silence the requests made before it.
 */
#include "engine/assets/NetworkManager.h"

#include <strings.h>

#include <algorithm>

#include "engine/assets/ContentRules.h"
#include "engine/assets/StorageManager.h"
#include "engine/foundation/Json.h"
#include "engine/model/ConfigInfo.h"
#include "platform/core/ProcessWide.h"
#include "platform/runtime/ErrorEvent.h"
#include "platform/runtime/HTTPStatusEvent.h"
#include "platform/runtime/Loader.h"
#include "platform/runtime/NativeApplication.h"
#include "platform/runtime/ProgressEvent.h"
#include "platform/runtime/URLLoader.h"
#include "platform/runtime/UrlOrigin.h"
#include "platform/runtime/XML.h"
#include "platform/scene/classic/Bitmap.h"

namespace tarvine {

using platform::ByteArray;
using platform::ByteArrayRef;
using platform::Event;
using platform::RunLoop;
using platform::Value;

// State of one request from the call to its completion. mActive holds the owning reference while
// the request is in flight; the callbacks of its loaders and timer are bound to it and stop when
// it is destroyed.
struct NetworkManager::Request {
  std::shared_ptr<platform::URLRequest> urlRequest;
  ProgressFn onProgress;
  CompleteFn onComplete;
  bool useStorage = false;
  std::string url;
  std::optional<std::string> extension;
  // Stays 200 when no status event arrives, so such a reply passes as content.
  int httpStatus = 200;
  // Filled by onHttpResponseStatus() for a status that is not content, and handed out once the
  // body has arrived.
  Value errResult;
  // Tells a fetched reply from a cached one, so that decode() does not write a cache hit back to
  // the cache.
  bool fromNetwork = false;
  // True while the request occupies one of the ONE_RUN_NUM slots. POSTs and cache hits leave it
  // false, so complete() must not lower _runingNums for them.
  bool counted = false;
  // Set by the first completion or by cancel(); complete() ignores whatever comes later.
  bool finished = false;
  platform::Generation::Ticket ticket{};  // the queue's generation when the request was made
  std::shared_ptr<platform::URLLoader> urlLoader;
  std::shared_ptr<platform::Loader> loader;
};

namespace {
// "host" or "host:port" of an http(s) URL, lower-cased; empty for other URLs.
std::string authorityOf(const std::string& url, std::string* hostOnly = nullptr) {
  size_t scheme = url.find("://");
  if (scheme == std::string::npos) return {};
  std::string s = url.substr(0, scheme);
  std::transform(s.begin(), s.end(), s.begin(), ::tolower);
  if (s != "http" && s != "https") return {};
  size_t start = scheme + 3;
  size_t end = url.find_first_of("/?#", start);
  std::string auth = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  size_t at = auth.rfind('@');
  if (at != std::string::npos) auth = auth.substr(at + 1);
  std::transform(auth.begin(), auth.end(), auth.begin(), ::tolower);
  if (hostOnly) {
    size_t colon = auth.rfind(':');
    // Colons inside a bracketed IPv6 address are not port separators. "[::1]" is kept whole
    // because its last colon lies before the bracket closes, while "[::1]:80" is cut to "[::1]".
    bool bracketed = !auth.empty() && auth[0] == '[';
    size_t close = auth.find(']');
    if (colon != std::string::npos && (!bracketed || (close != std::string::npos && colon > close)))
      *hostOnly = auth.substr(0, colon);
    else
      *hostOnly = auth;
  }
  return auth;
}

}  // namespace

const platform::ClassInfo& NetworkManager::staticClassInfo() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<NetworkManager>("NetworkManager", &EventDispatcher::staticClassInfo())
          .prop("checkPolicyFile", &NetworkManager::checkPolicyFile, &NetworkManager::setCheckPolicyFile)
          .build();
  return info;
}

NetworkManager& NetworkManager::instance() {
  // Created on the first call. The second static makes the reset hook register once, however often
  // instance() is called.
  static const std::shared_ptr<NetworkManager> manager(new NetworkManager());
  // The same manager goes on (callers keep references to it), fresh.
  static const bool registered = platform::ProcessWide::registerReset("NetworkManager", [] { manager->reset(); });
  (void)registered;
  return *manager;
}

NetworkManager::NetworkManager() : logger(Logger::getLogger(this)) {}

std::optional<std::string> NetworkManager::getExtensionFromUrl(const std::string& url) {
  return ContentRules::extensionFromUrl(url);
}

bool NetworkManager::byteArrayStartsWith(const ByteArray& bytes, char c) {
  return ContentRules::startsWith(bytes, c);
}

// Compares the origin of the URL with the allowed ones. The list is put together on each call, so
// changed ConfigInfo addresses count for the next request without any refresh.
bool NetworkManager::mayReceiveToken(const std::string& url) const {
  auto origin = platform::UrlOrigin::of(url);
  // A URL without an origin is refused here. This also keeps an allowed entry that has no origin
  // from matching below, where two empty optionals would compare equal.
  if (!origin) return false;
  std::vector<std::string> allowed = mTokenHosts;
  if (allowed.empty()) {
    auto config = ConfigInfo::instance();
    for (const Text* t : {&config->loadMaterialUrl, &config->scriptSaveUrl, &config->previewSaveUrl,
                          &config->communityHomeUrl, &config->communityConcernUrl, &config->communityMyUrl,
                          &config->contentStoreUrl, &config->loginUrl, &config->createScriptUrl,
                          &config->communityPublishUrl}) {
      // Service addresses that are not set are skipped.
      if (*t) allowed.push_back(**t);
    }
  }
  for (const std::string& entry : allowed)
    if (platform::UrlOrigin::of(entry) == origin) return true;
  return false;
}

// Builds the request without starting it. Headers keep the order of the map, and a value without
// members, such as null, adds none.
NetworkManager::RequestRef NetworkManager::makeRequest(const std::string& url, const Value& headers,
                                                       ProgressFn onProgress, CompleteFn onComplete,
                                                       bool useStorage) {
  auto req = std::make_shared<Request>();
  req->urlRequest = std::make_shared<platform::URLRequest>(url);
  req->onProgress = std::move(onProgress);
  req->onComplete = std::move(onComplete);
  req->useStorage = useStorage;
  if (const platform::ValueMap* members = headers.members()) {
    for (const auto& [name, value] : members->entries()) {
      // The name is compared without regard to case, so "x-token-id" falls under the same host
      // check.
      if (strcasecmp(name.c_str(), TOKEN_HEADER) == 0) {
        if (!mayReceiveToken(url)) {
          logger.warn("login header withheld from a host that is not a film service", authorityOf(url));
          // Only this header is left out; the request itself still goes ahead with the others.
          continue;
        }
        // The token must not follow a redirect to another host.
        req->urlRequest->followRedirects = false;
      }
      req->urlRequest->requestHeaders.push_back({name, value.toString()});
    }
  }
  return req;
}

void NetworkManager::loadUrl(const std::string& url, ProgressFn onProgress, CompleteFn onComplete,
                             bool useStorage) {
  loadUrlRequest(makeRequest(url, Value(), std::move(onProgress), std::move(onComplete), useStorage));
}

void NetworkManager::loadUrlRequestHeaders(const std::string& url, const Value& headers,
                                           ProgressFn onProgress, CompleteFn onComplete, bool useStorage) {
  loadUrlRequest(makeRequest(url, headers, std::move(onProgress), std::move(onComplete), useStorage));
}

void NetworkManager::postRequest(const std::string& url, const ByteArrayRef& sendBytes, const Value& headers,
                                 ProgressFn onProgress, CompleteFn onComplete) {
  // An empty URL makes no request, and neither callback is run.
  if (url.empty()) return;
  auto req = makeRequest(url, headers, std::move(onProgress), std::move(onComplete), false);
  req->urlRequest->method = platform::URLRequest::POST;
  // The body shares the caller's array instead of copying it, so the move to position 0 is seen by
  // the caller too. A null body is sent as an empty one.
  ByteArrayRef body = sendBytes ? sendBytes : std::make_shared<ByteArray>();
  body->setPosition(0);
  req->urlRequest->data = body;
  req->urlRequest->contentType = "application/octet-stream";
  loadUrlRequest(req);
}

void NetworkManager::saveBytes(const std::string& url, const ByteArrayRef& sendBytes, const Value& headers,
                               ProgressFn onProgress, CompleteFn onComplete) {
  postRequest(url, sendBytes, headers, std::move(onProgress), std::move(onComplete));
}

// Common entry for GET and POST. A GET that may use the cache is answered from it when an entry is
// found; otherwise a loader is wired up and the request is queued or sent.
void NetworkManager::loadUrlRequest(const RequestRef& req) {
  req->httpStatus = 200;
  req->url = req->urlRequest->url;
  // The extension in the URL takes precedence; the Content-Type is consulted later only if there
  // is none.
  req->extension = getExtensionFromUrl(req->url);
  // Taken at the start, so a cancel() from here on makes the ticket stale and the result is
  // dropped.
  req->ticket = mGeneration.current();
  // Lets complete() arm the queue timer again after an earlier cancel().
  canceled = false;
  bool isGet = req->urlRequest->method == platform::URLRequest::GET;

  if (isGet && req->useStorage) {
    ByteArrayRef bytes;
    try {
      bytes = StorageManager::instance().getByteArray(req->url, STORAGE_DOMAIN);
    } catch (const std::exception& e) {
      // bytes stays null after a read error, so the request falls through to the network as if
      // nothing had been cached.
      logger.warn("unreadable cache entry ignored", req->url, e.what());
    }
    if (bytes) {
      // The timer callback runs only while the request lives, so mActive has to hold it past the
      // end of this function.
      mActive.push_back(req);
      Request* r = req.get();
      // Decoding waits for a timer tick, so loadUrl() has returned before a cached reply is worked
      // on. This path takes no slot and reports no progress.
      RunLoop::main().setTimeout(
          1, platform::callable_fn(req, [this, r, bytes] { decode(*r, bytes, r->extension); }));
      return;
    }
  }

  auto loader = std::make_shared<platform::URLLoader>();
  req->urlLoader = loader;
  mActive.push_back(req);
  req->fromNetwork = true;
  // The loader belongs to the request: its listeners are bound to the
  // request and run only while it lives.
  Request* r = req.get();
  loader->addEventListener(HTTP_RESPONSE_STATUS, platform::callable_fn(req, [this, r](Event& e) {
                             auto& status = static_cast<platform::HTTPStatusEvent&>(e);
                             onHttpResponseStatus(*r, status.status(), status.responseHeaders());
                           }));
  loader->addEventListener("progress", platform::callable_fn(req, [r](Event& e) {
                             auto& p = static_cast<platform::ProgressEvent&>(e);
                             // A total of 0 gives no ratio to report. The callback is tested on
                             // each event because deliver() clears it.
                             if (r->onProgress && p.bytesTotal() > 0)
                               r->onProgress(p.bytesLoaded() / p.bytesTotal());
                           }));
  // One listener serves both error events and tells them apart by the event type.
  platform::Listener onFailure = platform::callable_fn(req, [this, r](Event& e) {
    auto& err = static_cast<platform::ErrorEvent&>(e);
    bool io = e.type() == platform::ErrorEvent::IO_ERROR;
    fail(*r, io ? "ioError" : "securityError", err.errorID(),
         (io ? "IO error: " : "security error: ") + err.text());
  });
  loader->addEventListener("ioError", onFailure);
  loader->addEventListener("securityError", onFailure);
  loader->addEventListener("complete",
                           platform::callable_fn(req, [this, r](Event&) { onUrlLoaderComplete(*r); }));

  if (isGet) {
    _waitingQueue.push_back(req);
    // A timer already pending will pick up this request as well, so there is at most one at a
    // time.
    if (!_timer) startTimer();
  } else {
    startLoad(req);
  }
  // Tested after the start, because a request that has already been delivered has had its
  // onProgress cleared.
  if (req->onProgress) req->onProgress(0);
}

void NetworkManager::startLoad(const RequestRef& req) {
  req->urlLoader->load(*req->urlRequest);
}

// Arms a single tick. The id in _timer marks it as pending, and callers check it first so that no
// second timer is started.
void NetworkManager::startTimer() {
  _timer = RunLoop::main().setTimeout(100, platform::callable_mp(this, &NetworkManager::onTimer));
}

void NetworkManager::onTimer() {
  // Cleared before the queue is served, so that a load ending during timerHandler() can arm the
  // next tick.
  _timer = 0;
  timerHandler();
}

void NetworkManager::timerHandler() {
  platform::trace("timerHandler: [TimerEvent type=\"timer\" bubbles=false cancelable=false eventPhase=2]");
  // Fills the free slots from the front of the queue. With one load running and five waiting, n is
  // min(3 - 1, 5) = 2; with three running it is 0 and the queue stays as it is.
  int n = std::min<int>(ONE_RUN_NUM - _runingNums, static_cast<int>(_waitingQueue.size()));
  for (int i = 0; i < n; ++i) {
    RequestRef req = _waitingQueue.front();
    _waitingQueue.pop_front();
    // The slot is taken before the load starts, so a load that ends inside startLoad() gives back
    // a slot that was really counted.
    req->counted = true;
    ++_runingNums;
    startLoad(req);
  }
}

// Runs before the body is complete. A content status may settle the extension from the
// Content-Type; another status prepares the error object, for example errId 404, while the
// completion itself is left to onUrlLoaderComplete().
void NetworkManager::onHttpResponseStatus(Request& req, int status,
                                          const std::vector<platform::URLRequestHeader>& headers) {
  req.httpStatus = status;
  if (ContentRules::isContentStatus(req.httpStatus)) {
    if (!req.extension)
      req.extension = ContentRules::mediaExtensionOf(getHttpHeader(headers, "Content-Type"));
  } else {
    std::string text = "http request error! status:=" + std::to_string(req.httpStatus) + ", url=" + req.url;
    logger.error(req.httpStatus, text);
    req.errResult = Value::map({{"errId", Value(req.httpStatus)}, {"errMsg", Value(text)}});
  }
}

// Common end for loader errors and undecodable images: listeners of the manager get an event
// carrying the URL, then the caller gets the error object.
void NetworkManager::fail(Request& req, const char* type, int errId, const std::string& text) {
  logger.error(errId, text);
  dispatchEventWith(type, false, Value(req.url));
  complete(req, Value::map({{"errId", Value(errId)}, {"errMsg", Value(text + ", url=" + req.url)}}));
}

void NetworkManager::onUrlLoaderComplete(Request& req) {
  ByteArrayRef bytes = req.urlLoader->data();
  if (!bytes) {
    complete(req, Value(nullptr));
    return;
  }
  // Reached by a POST that was sent before cancel(). Its reply is not decoded, and complete() only
  // takes it off the list.
  if (!mGeneration.isCurrent(req.ticket)) {
    complete(req, Value(nullptr));
    return;
  }
  // Only a 2xx reply is content: an error status, or a redirect that was not
  // followed (its page is no material), ends with the error object.
  if (!ContentRules::isContentStatus(req.httpStatus)) {
    bytes->clear();
    complete(req, req.errResult);
    return;
  }
  // An empty reply is no data.
  if (bytes->length() == 0) {
    complete(req, Value(nullptr));
    return;
  }
  decode(req, bytes, req.extension);
}

// Decodes a reply by its kind. A network reply asked to be cached is stored
// only once it has decoded, so a damaged reply is never served again, and
// only when the cache takes it (ContentRules::isCacheable).
void NetworkManager::decode(Request& req, const ByteArrayRef& bytes, const std::optional<std::string>& ext) {
  // Worked out before decoding, because the bytes may be cleared by the time the reply is stored.
  bool cache = req.fromNetwork && req.useStorage && req.urlRequest->method == platform::URLRequest::GET &&
               ContentRules::isCacheable(req.httpStatus, *bytes);
  // Copies the URL and the decision, as the image branch calls it after decode() has returned.
  auto store = [url = req.url, cache](const ByteArrayRef& b) {
    if (cache) StorageManager::instance().putByteArray(url, b, 0, STORAGE_DOMAIN);
  };
  // The order of the tests matters: audio and image kinds go by extension or signature, and only
  // what is left is judged by its first character. A reply matching none of them is passed on as
  // raw bytes.
  std::string e = ext.value_or("");
  // Without an extension an image is known by its signature, so a cached
  // reply (which has no Content-Type) is taken for the same kind as the fetch.
  bool image = ContentRules::isImageExtension(e) || (!ext && platform::Loader::isImageData(*bytes));
  if (e == "mpeg" || e == "mp3") {
    store(bytes);
    complete(req, Value(bytes));
    return;
  }
  if (image) {
    auto loader = std::make_shared<platform::Loader>();
    // Keeps the decoder alive after this function returns; the complete handler reads the image
    // from it.
    req.loader = loader;
    // The decoder belongs to the request: its listeners are bound to it.
    RequestRef owner = requestRef(req);
    Request* r = &req;
    loader->addEventListener(
        "complete", platform::callable_fn(owner, [this, r, bytes, store](Event&) {
          // Storing comes before clear(), which empties the same array.
          store(bytes);
          bytes->clear();
          complete(*r, Value(std::make_shared<platform::classic::Bitmap>(r->loader->content())));
        }));
    loader->addEventListener("ioError", platform::callable_fn(owner, [this, r, bytes](Event& e) {
                               bytes->clear();
                               auto& err = static_cast<platform::ErrorEvent&>(e);
                               fail(*r, "ioError", err.errorID(), "IO error: " + err.text());
                             }));
    // Started once both listeners are in place, so that neither outcome can be missed.
    loader->loadBytes(*bytes, platform::LoaderContext{mCheckPolicyFile, "onLoad"});
    return;
  }
  bool json = byteArrayStartsWith(*bytes, '{') || byteArrayStartsWith(*bytes, '[');
  if (json || byteArrayStartsWith(*bytes, '<')) {
    // Remains null when parsing throws; the caller then gets null, and listeners get a parseError
    // event.
    Value result(nullptr);
    // A view into bytes without a copy, so the array must not be cleared until parsing is over.
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->length());
    try {
      result = json ? Json::decode(text) : Value(platform::XML::parse(text));
      // Skipped when the parser throws, which keeps the damaged reply out of the cache.
      store(bytes);
    } catch (const std::exception& ex) {
      logger.error(json ? 9000 : 9001,
                   std::string(json ? "Could not parse JSON: " : "Could not parse XML: ") + ex.what());
      dispatchEventWith("parseError", false, Value(req.url));
    }
    bytes->clear();
    complete(req, result);
    return;
  }
  store(bytes);
  complete(req, Value(bytes));
}

// Finds the owning pointer for handlers that have just a reference. A request already completed or
// cancelled is no longer in mActive and gives null.
NetworkManager::RequestRef NetworkManager::requestRef(const Request& req) const {
  for (const auto& r : mActive)
    if (r.get() == &req) return r;
  return nullptr;
}

// Every result ends here. The first call takes the request off mActive, gives back its slot and
// delivers; further calls return at once.
void NetworkManager::complete(Request& req, const Value& result) {
  if (req.finished) return;
  req.finished = true;
  // Held to the end of this call: the request may be calling us from one of its loaders.
  RequestRef keep = requestRef(req);
  std::erase(mActive, keep);
  if (req.counted) {
    req.counted = false;
    --_runingNums;
    // Finished loads arm the timer only when the last slot is free. With three running and four
    // waiting, the first two completions leave 2 and 1 and do nothing, and the third leaves 0 and
    // starts the tick. A new GET can arm it sooner.
    if (_runingNums < 1 && !_waitingQueue.empty() && !canceled && !_timer) startTimer();
  }
  if (!mGeneration.isCurrent(req.ticket)) return;  // cancelled: no call back
  deliver(req, result);
}

void NetworkManager::deliver(Request& req, const Value& result) {
  // Both callbacks are taken off the request, so later progress events are ignored and what the
  // callbacks captured is not held by the request.
  CompleteFn done = std::move(req.onComplete);
  req.onComplete = nullptr;
  req.onProgress = nullptr;
  if (!done) return;
  // The result is captured by value because the call may come after the request is gone.
  platform::NativeApplication::nativeApplication()->callWhenActive(
      platform::Callable<void()>::function([done, result] { done(result); }));
}

// Builds a request that never touches the queue, the slots or a URLLoader. fromNetwork stays
// false, so decode() does not store the entry again.
void NetworkManager::loadStorageDataByUrl(const std::string& url, CompleteFn onComplete) {
  auto req = std::make_shared<Request>();
  req->urlRequest = std::make_shared<platform::URLRequest>(url);
  req->url = url;
  req->onComplete = std::move(onComplete);
  req->ticket = mGeneration.current();
  ByteArrayRef bytes;
  try {
    bytes = StorageManager::instance().getByteArray(url, STORAGE_DOMAIN);
  } catch (const std::exception& e) {
    logger.warn("unreadable cache entry ignored", url, e.what());
  }
  // Added before complete() or decode(), since both look the request up in mActive.
  mActive.push_back(req);
  if (!bytes) {
    complete(*req, Value(nullptr));
    return;
  }
  decode(*req, bytes, getExtensionFromUrl(url));
}

void NetworkManager::onError(Event& event) {
  std::string text = event.type();
  int errorId = 0;
  // Any other event is logged with its type as the text and 0 as the id.
  if (auto* err = dynamic_cast<platform::ErrorEvent*>(&event)) {
    text = err->text();
    errorId = err->errorID();
  }
  platform::trace("[ErrorEvent type=\"" + event.type() + "\" text=\"" + text +
                  "\" errorID=" + std::to_string(errorId) + "]");
  logger.error(-errorId, "网络连接错误![" + text + "]");
}

void NetworkManager::loading(Event&) {}

std::optional<std::string> NetworkManager::getHttpHeader(
    const std::vector<platform::URLRequestHeader>& headers, const std::string& headerName) {
  return ContentRules::httpHeader(headers, headerName);
}

void NetworkManager::reset() {
  if (_timer) RunLoop::main().clearTimer(_timer);
  _timer = 0;
  // Ends the queued and the counted GETs. What is left in mActive is POSTs and cached replies
  // still being decoded.
  cancel();
  // Posts still in flight close with their loaders, without calling back.
  std::vector<RequestRef> gone = std::move(mActive);
  mActive.clear();
  for (const auto& req : gone) {
    req->onComplete = nullptr;
    req->onProgress = nullptr;
    if (req->urlLoader) req->urlLoader->close();
  }
  _runingNums = 0;
  // cancel() has just set this, and a fresh manager starts with it off.
  canceled = false;
  mCheckPolicyFile = false;
  mTokenHosts.clear();
}

void NetworkManager::cancel() {
  // Dropped entries are never loaded and never call back.
  for (const auto& req : _waitingQueue) std::erase(mActive, req);
  _waitingQueue.clear();
  // Running loads are abandoned: closed at once, so their slots go to the
  // next requests instead of waiting for replies nobody will read.
  std::vector<RequestRef> running;
  // Collected first, because the loop below erases from mActive while it runs.
  for (const auto& req : mActive)
    if (req->counted) running.push_back(req);
  for (const auto& req : running) {
    // Set before close(), so an event raised by closing stops at the check in complete(). The slot
    // is therefore given back here.
    req->finished = true;
    req->counted = false;
    --_runingNums;
    req->onComplete = nullptr;
    req->onProgress = nullptr;
    if (req->urlLoader) req->urlLoader->close();
    std::erase(mActive, req);
  }
  canceled = true;
  // Makes all earlier tickets stale, which silences the POSTs and cached replies that stay in
  // mActive.
  mGeneration.drop();
}

}  // namespace tarvine
