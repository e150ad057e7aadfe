#include "engine/assets/NetworkManager.h"

#include <strings.h>

#include <algorithm>

#include "engine/assets/ContentRules.h"
#include "engine/assets/StorageManager.h"
#include "engine/foundation/Json.h"
#include "engine/model/ConfigInfo.h"
#include "platform/runtime/ErrorEvent.h"
#include "platform/runtime/HTTPStatusEvent.h"
#include "platform/runtime/Loader.h"
#include "platform/runtime/NativeApplication.h"
#include "platform/runtime/ProgressEvent.h"
#include "platform/runtime/URLLoader.h"
#include "platform/runtime/XML.h"
#include "platform/scene/classic/Bitmap.h"

namespace tarvine {

using platform::ByteArray;
using platform::ByteArrayRef;
using platform::Event;
using platform::RunLoop;
using platform::Value;

struct NetworkManager::Request {
  std::shared_ptr<platform::URLRequest> urlRequest;
  ProgressFn onProgress;
  CompleteFn onComplete;
  bool useStorage = false;
  std::string url;
  std::optional<std::string> extension;
  int httpStatus = 200;
  Value errResult;
  bool fromNetwork = false;
  bool counted = false;
  bool finished = false;
  uint64_t generation = 0;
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
  static const std::shared_ptr<NetworkManager> manager(new NetworkManager());
  return *manager;
}

NetworkManager::NetworkManager() : logger(Logger::getLogger(this)) {}

std::optional<std::string> NetworkManager::getExtensionFromUrl(const std::string& url) {
  return ContentRules::extensionFromUrl(url);
}

bool NetworkManager::byteArrayStartsWith(const ByteArray& bytes, char c) {
  return ContentRules::startsWith(bytes, c);
}

bool NetworkManager::mayReceiveToken(const std::string& url) const {
  std::string host;
  std::string authority = authorityOf(url, &host);
  if (authority.empty()) return false;
  std::vector<std::string> allowed = mTokenHosts;
  if (allowed.empty()) {
    auto config = ConfigInfo::instance();
    for (const Text* t : {&config->loadMaterialUrl, &config->scriptSaveUrl, &config->previewSaveUrl,
                          &config->communityHomeUrl, &config->communityConcernUrl, &config->communityMyUrl,
                          &config->contentStoreUrl, &config->loginUrl, &config->createScriptUrl,
                          &config->communityPublishUrl}) {
      if (*t) {
        std::string a = authorityOf(**t);
        if (!a.empty()) allowed.push_back(a);
      }
    }
  }
  for (std::string entry : allowed) {
    std::transform(entry.begin(), entry.end(), entry.begin(), ::tolower);
    if (entry == authority || entry == host) return true;
  }
  return false;
}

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
      if (strcasecmp(name.c_str(), TOKEN_HEADER) == 0) {
        if (!mayReceiveToken(url)) {
          logger.warn("login header withheld from a host that is not a film service", authorityOf(url));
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
  if (url.empty()) return;
  auto req = makeRequest(url, headers, std::move(onProgress), std::move(onComplete), false);
  req->urlRequest->method = platform::URLRequest::POST;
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

void NetworkManager::loadUrlRequest(const RequestRef& req) {
  req->httpStatus = 200;
  req->url = req->urlRequest->url;
  req->extension = getExtensionFromUrl(req->url);
  req->generation = mGeneration;
  canceled = false;
  bool isGet = req->urlRequest->method == platform::URLRequest::GET;

  if (isGet && req->useStorage) {
    ByteArrayRef bytes;
    try {
      bytes = StorageManager::instance().getByteArray(req->url, STORAGE_DOMAIN);
    } catch (const std::exception& e) {
      logger.warn("unreadable cache entry ignored", req->url, e.what());
    }
    if (bytes) {
      mActive.push_back(req);
      RunLoop::main().setTimeout(1, [this, req, bytes] { decode(req, bytes, req->extension); });
      return;
    }
  }

  auto loader = std::make_shared<platform::URLLoader>();
  req->urlLoader = loader;
  mActive.push_back(req);
  req->fromNetwork = true;
  std::weak_ptr<Request> weak = req;
  loader->on(HTTP_RESPONSE_STATUS, [this, weak](Event& e) {
    auto req = weak.lock();
    if (!req) return;
    auto& status = static_cast<platform::HTTPStatusEvent&>(e);
    req->httpStatus = status.status();
    if (ContentRules::isContentStatus(req->httpStatus)) {
      if (!req->extension) req->extension = ContentRules::mediaExtension(status.responseHeaders());
    } else {
      std::string text =
          "http request error! status:=" + std::to_string(req->httpStatus) + ", url=" + req->url;
      logger.error(req->httpStatus, text);
      req->errResult = Value::map({{"errId", Value(req->httpStatus)}, {"errMsg", Value(text)}});
    }
  });
  loader->on("progress", [weak](Event& e) {
    auto req = weak.lock();
    if (!req || !req->onProgress) return;
    auto& p = static_cast<platform::ProgressEvent&>(e);
    if (p.bytesTotal() > 0) req->onProgress(p.bytesLoaded() / p.bytesTotal());
  });
  auto onFailure = [this, weak](Event& e) {
    auto req = weak.lock();
    if (!req) return;
    auto& err = static_cast<platform::ErrorEvent&>(e);
    bool io = e.type() == platform::ErrorEvent::IO_ERROR;
    fail(req, io ? "ioError" : "securityError", err.errorID(),
         (io ? "IO error: " : "security error: ") + err.text());
  };
  loader->on("ioError", onFailure);
  loader->on("securityError", onFailure);
  loader->on("complete", [this, weak](Event&) {
    if (auto req = weak.lock()) onUrlLoaderComplete(req);
  });

  if (isGet) {
    _waitingQueue.push_back(req);
    if (!_timer) startTimer();
  } else {
    startLoad(req);
  }
  if (req->onProgress) req->onProgress(0);
}

void NetworkManager::startLoad(const RequestRef& req) {
  req->urlLoader->load(*req->urlRequest);
}

void NetworkManager::startTimer() {
  _timer = RunLoop::main().setTimeout(100, [this] {
    _timer = 0;
    timerHandler();
  });
}

void NetworkManager::timerHandler() {
  platform::trace("timerHandler: [TimerEvent type=\"timer\" bubbles=false cancelable=false eventPhase=2]");
  int n = std::min<int>(ONE_RUN_NUM - _runingNums, static_cast<int>(_waitingQueue.size()));
  for (int i = 0; i < n; ++i) {
    RequestRef req = _waitingQueue.front();
    _waitingQueue.pop_front();
    req->counted = true;
    ++_runingNums;
    startLoad(req);
  }
}

void NetworkManager::fail(const RequestRef& req, const char* type, int errId, const std::string& text) {
  logger.error(errId, text);
  dispatchEventWith(type, false, Value(req->url));
  complete(req, Value::map({{"errId", Value(errId)}, {"errMsg", Value(text + ", url=" + req->url)}}));
}

void NetworkManager::onUrlLoaderComplete(const RequestRef& req) {
  ByteArrayRef bytes = req->urlLoader->data();
  if (!bytes) {
    complete(req, Value(nullptr));
    return;
  }
  if (req->generation != mGeneration) {
    complete(req, Value(nullptr));
    return;
  }
  // Only a 2xx reply is content: an error status, or a redirect that was not
  // followed (its page is no material), ends with the error object.
  if (!ContentRules::isContentStatus(req->httpStatus)) {
    bytes->clear();
    complete(req, req->errResult);
    return;
  }
  // An empty reply is no data.
  if (bytes->length() == 0) {
    complete(req, Value(nullptr));
    return;
  }
  decode(req, bytes, req->extension);
}

// Decodes a reply by its kind. A network reply asked to be cached is stored
// only once it has decoded, so a damaged reply is never served again, and
// only when the cache takes it (ContentRules::isCacheable).
void NetworkManager::decode(const RequestRef& req, const ByteArrayRef& bytes,
                            const std::optional<std::string>& ext) {
  bool cache = req->fromNetwork && req->useStorage && req->urlRequest->method == platform::URLRequest::GET &&
               ContentRules::isCacheable(req->httpStatus, *bytes);
  auto store = [req, cache](const ByteArrayRef& b) {
    if (cache) StorageManager::instance().putByteArray(req->url, b, 0, STORAGE_DOMAIN);
  };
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
    req->loader = loader;
    std::weak_ptr<Request> weak = req;
    std::weak_ptr<platform::Loader> weakLoader = loader;
    loader->on("complete", [this, weak, weakLoader, bytes, store](Event&) {
      auto req = weak.lock();
      auto loader = weakLoader.lock();
      if (!req || !loader) return;
      store(bytes);
      bytes->clear();
      complete(req, Value(std::make_shared<platform::classic::Bitmap>(loader->content())));
    });
    loader->on("ioError", [this, weak, bytes](Event& e) {
      auto req = weak.lock();
      if (!req) return;
      bytes->clear();
      auto& err = static_cast<platform::ErrorEvent&>(e);
      fail(req, "ioError", err.errorID(), "IO error: " + err.text());
    });
    loader->loadBytes(*bytes);
    return;
  }
  bool json = byteArrayStartsWith(*bytes, '{') || byteArrayStartsWith(*bytes, '[');
  if (json || byteArrayStartsWith(*bytes, '<')) {
    Value result(nullptr);
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->length());
    try {
      result = json ? Json::decode(text) : Value(platform::XML::parse(text));
      store(bytes);
    } catch (const std::exception& ex) {
      logger.error(json ? 9000 : 9001,
                   std::string(json ? "Could not parse JSON: " : "Could not parse XML: ") + ex.what());
      dispatchEventWith("parseError", false, Value(req->url));
    }
    bytes->clear();
    complete(req, result);
    return;
  }
  store(bytes);
  complete(req, Value(bytes));
}

void NetworkManager::complete(const RequestRef& req, const Value& result) {
  if (req->finished) return;
  req->finished = true;
  std::erase(mActive, req);
  if (req->counted) {
    req->counted = false;
    --_runingNums;
    if (_runingNums < 1 && !_waitingQueue.empty() && !canceled && !_timer) startTimer();
  }
  if (req->generation != mGeneration) return;  // cancelled: no call back
  // Loader listeners hold only weak references; dropping the loaders ends them.
  auto keepLoader = req->urlLoader;
  req->urlLoader.reset();
  req->loader.reset();
  deliver(req, result);
}

void NetworkManager::deliver(const RequestRef& req, const Value& result) {
  CompleteFn done = std::move(req->onComplete);
  req->onComplete = nullptr;
  req->onProgress = nullptr;
  if (!done) return;
  platform::NativeApplication::nativeApplication()->callWhenActive([done, result] { done(result); });
}

void NetworkManager::loadStorageDataByUrl(const std::string& url, CompleteFn onComplete) {
  auto req = std::make_shared<Request>();
  req->urlRequest = std::make_shared<platform::URLRequest>(url);
  req->url = url;
  req->onComplete = std::move(onComplete);
  req->generation = mGeneration;
  ByteArrayRef bytes;
  try {
    bytes = StorageManager::instance().getByteArray(url, STORAGE_DOMAIN);
  } catch (const std::exception& e) {
    logger.warn("unreadable cache entry ignored", url, e.what());
  }
  if (!bytes) {
    complete(req, Value(nullptr));
    return;
  }
  mActive.push_back(req);
  decode(req, bytes, getExtensionFromUrl(url));
}

void NetworkManager::cancel() {
  _waitingQueue.clear();
  canceled = true;
  ++mGeneration;
}

}  // namespace tarvine
