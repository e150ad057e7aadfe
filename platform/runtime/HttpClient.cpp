#include "platform/runtime/HttpClient.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/UrlOrigin.h"

namespace platform {

namespace {

// The URL as the log may show it: scheme, host and path. The query, the
// fragment and any user information are left out, as they may carry a login
// token or a password.
std::string loggableUrl(const std::string& url) {
  size_t sep = url.find("://");
  size_t start = sep == std::string::npos ? 0 : sep + 3;
  size_t cut = url.find_first_of("?#", start);
  std::string shown = url.substr(0, cut);
  size_t slash = shown.find('/', start);
  size_t at = shown.rfind('@', slash == std::string::npos ? std::string::npos : slash);
  if (at != std::string::npos && at >= start) shown.erase(start, at + 1 - start);
  if (cut != std::string::npos) shown += url[cut] == '?' ? "?..." : "#...";
  return shown;
}
double wallMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

std::string trim(std::string s) {
  auto notSpace = [](unsigned char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

bool isFollowedRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Headers that prove who the caller is: they go to the origin they were
// meant for and never follow a redirect to another.
bool isCredentialHeader(const std::string& name) {
  for (const char* credential : {"Authorization", "Proxy-Authorization", "Cookie", "X-TOKEN-ID"})
    if (strcasecmp(name.c_str(), credential) == 0) return true;
  return false;
}

std::string number(double v) {
  return std::to_string(static_cast<long long>(v));
}

// A limit given as a double: 0 or less (or not a number) is off.
size_t sizeLimit(double v) {
  return v > 0 ? static_cast<size_t>(std::min(v, 1e18)) : 0;
}

// The absolute URL that `location` names relative to `base`; empty when it
// names none. `scheme` gets its lower-case scheme.
std::string resolve(const std::string& base, const std::string& location, std::string& scheme) {
  CURLU* u = curl_url();
  std::string out;
  if (curl_url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      curl_url_set(u, CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    char* full = nullptr;
    char* s = nullptr;
    if (curl_url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_SCHEME, &s, 0) == CURLUE_OK) {
      out = full;
      scheme = s;
      std::transform(scheme.begin(), scheme.end(), scheme.begin(), ::tolower);
    }
    curl_free(full);
    curl_free(s);
  }
  curl_url_cleanup(u);
  return out;
}
}  // namespace

struct HttpClient::Transfer {
  HttpClient* client = nullptr;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  URLRequest request;  // the hop being loaded: URL and method change along redirects
  Handlers handlers;
  size_t maxBody = 0;
  size_t announced = 0;  // Content-Length of the final reply, 0 when none
  std::vector<uint8_t> body;
  std::vector<URLRequestHeader> headers;  // of the latest response block
  size_t headerBytes = 0;                 // of the whole load
  int status = 0;
  int redirects = 0;
  bool headersDone = false;
  bool statusSent = false;
  bool progressDirty = false;
  std::string redirectTo;  // the next hop, once a redirect's headers are in
  std::string failure;     // why a callback stopped the transfer
  double startedAt = 0;
  double lastActivity = 0;
  double windowStart = -1;  // the rate window starts with the first byte moved
  double windowBytes = 0;
  curl_off_t uploaded = 0;
  curl_off_t uploadTotal = 0;
  bool uploadDirty = false;
  bool finished = false;
  CURLcode result = CURLE_OK;

  ~Transfer() {
    if (headerList) curl_slist_free_all(headerList);
  }

  std::string header(const char* name) const {
    for (const auto& h : headers)
      if (strcasecmp(h.name.c_str(), name) == 0) return h.value;
    return {};
  }

  void moved(size_t n) {
    double now = wallMs();
    lastActivity = now;
    if (windowStart < 0) windowStart = now;
    windowBytes += static_cast<double>(n);
  }

  // Room for n more body bytes: doubling, but never past the announced
  // length or the cap, so a body that arrives whole fills its buffer exactly
  // and a length that is only announced reserves nothing.
  void reserveFor(size_t n) {
    size_t need = body.size() + n;
    if (need <= body.capacity()) return;
    size_t want = std::max<size_t>(body.capacity() * 2, size_t{16} * 1024);
    if (announced >= need) want = std::min(want, announced);
    if (maxBody > 0) want = std::min(want, maxBody);
    want = std::max(want, need);
    size_t before = body.capacity();
    body.reserve(want);
    client->noteHeld(before, body.capacity());
  }

  static size_t onBody(char* ptr, size_t size, size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    size_t len = size * n;
    t->moved(len);
    if (t->maxBody > 0 && t->body.size() + len > t->maxBody) {
      t->failure = "reply larger than the limit of " + std::to_string(t->maxBody) + " bytes";
      return 0;  // stops the transfer
    }
    t->reserveFor(len);
    t->body.insert(t->body.end(), ptr, ptr + len);
    t->progressDirty = true;
    return len;
  }

  static size_t onHeader(char* ptr, size_t size, size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    size_t len = size * n;
    t->moved(len);
    t->headerBytes += len;
    if (t->headerBytes > kMaxHeaderBytes) {
      t->failure = "response headers larger than " + std::to_string(kMaxHeaderBytes) + " bytes";
      return 0;
    }
    if (t->headersDone) return len;  // trailers of a chunked body
    std::string line(ptr, len);
    if (line.rfind("HTTP/", 0) == 0) {
      t->headers.clear();
      size_t sp = line.find(' ');
      t->status = sp == std::string::npos ? 0 : std::atoi(line.c_str() + sp + 1);
      return len;
    }
    if (!trim(line).empty()) {
      size_t colon = line.find(':');
      if (colon != std::string::npos)
        t->headers.push_back({trim(line.substr(0, colon)), trim(line.substr(colon + 1))});
      return len;
    }
    // The end of a response block.
    if (t->status >= 100 && t->status < 200) return len;  // interim: the real reply follows
    if (t->request.followRedirects && isFollowedRedirect(t->status)) {
      std::string location = t->header("Location");
      std::string scheme;
      std::string next = location.empty() ? std::string() : resolve(t->request.url, location, scheme);
      if (!next.empty()) {
        if (scheme != "http" && scheme != "https") {
          t->failure = "redirect to a scheme that is not allowed: " + scheme;
          return 0;
        }
        // Its body is not wanted: the next hop starts from the poller.
        t->redirectTo = next;
        return 0;
      }
      // No usable target: this reply is the final one.
    }
    t->headersDone = true;
    std::string announced = t->header("Content-Length");
    if (!announced.empty() && t->request.method != "HEAD") {
      char* end = nullptr;
      unsigned long long length = std::strtoull(announced.c_str(), &end, 10);
      if (end && *end == '\0') {
        if (t->maxBody > 0 && length > t->maxBody) {
          t->failure = "reply larger than the limit of " + std::to_string(t->maxBody) + " bytes";
          return 0;
        }
        t->announced = static_cast<size_t>(std::min<unsigned long long>(length, SIZE_MAX));
      }
    }
    return len;
  }

  static int onTransferInfo(void* self, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(self);
    if (ultotal > 0) t->uploadTotal = ultotal;
    if (ulnow > t->uploaded) {
      t->moved(static_cast<size_t>(ulnow - t->uploaded));
      t->uploaded = ulnow;
      t->uploadDirty = true;
    }
    return 0;
  }
};

HttpClient& HttpClient::instance() {
  static HttpClient client;
  static const bool registered = ProcessWide::registerReset("HttpClient", [] { client.reset(); });
  (void)registered;
  return client;
}

HttpClient::HttpClient() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
  for (auto& [id, t] : transfers_) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
    curl_easy_cleanup(t->easy);
  }
  transfers_.clear();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// Every transfer stops without calling back and the poller leaves the loop;
// the multi handle stays for the next transfers.
void HttpClient::reset() {
  for (auto& [id, t] : transfers_) release(*t);
  transfers_.clear();
  if (pollerId_ != 0 && RunLoop::main().hasPoller(pollerId_)) RunLoop::main().removePoller(pollerId_);
  pollerId_ = 0;
  held_ = 0;
  peakHeld_ = 0;
}

void HttpClient::noteHeld(size_t before, size_t after) {
  held_ = held_ - before + after;
  peakHeld_ = std::max(peakHeld_, held_);
}

HttpClient::Id HttpClient::start(const URLRequest& request, Handlers handlers) {
  auto t = std::make_unique<Transfer>();
  t->client = this;
  t->request = request;
  t->handlers = std::move(handlers);
  t->maxBody = sizeLimit(request.maxReplySize);
  t->startedAt = t->lastActivity = wallMs();
  Id id = nextId_++;
  configure(*t, id);
  transfers_.emplace(id, std::move(t));
  ensurePoller();
  return id;
}

// A new easy handle for the transfer's current hop, added to the multi handle.
void HttpClient::configure(Transfer& t, Id id) {
  const URLRequest& request = t.request;
  CURL* e = curl_easy_init();
  t.easy = e;
  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  if (request.connectTimeout > 0)
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1.0, request.connectTimeout)));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::onTransferInfo);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);

  std::string method = request.method.empty() ? "GET" : request.method;
  bool hasBody = method != "GET" && method != "HEAD";
  if (method == "POST") {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (method != "GET") {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  if (t.headerList) curl_slist_free_all(t.headerList);
  t.headerList = nullptr;
  if (hasBody) {
    const ByteArray* data = request.data.get();
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(data ? data->length() : 0));
    curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS,
                     data && data->length() ? reinterpret_cast<const char*>(data->data()) : "");
    if (!request.contentType.empty())
      t.headerList = curl_slist_append(t.headerList, ("Content-Type: " + request.contentType).c_str());
    t.headerList = curl_slist_append(t.headerList, "Expect:");
  }
  for (const auto& h : request.requestHeaders)
    t.headerList = curl_slist_append(t.headerList, (h.name + ": " + h.value).c_str());
  if (t.headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);

  // The transfer's number in the pointer curl keeps for us, never dereferenced.
  curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));  // NOLINT(performance-no-int-to-ptr)
  curl_multi_add_handle(static_cast<CURLM*>(multi_), e);
}

// Drops the transfer's easy handle; the body it holds no longer counts.
void HttpClient::release(Transfer& t) {
  if (t.easy) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
  }
  noteHeld(t.body.capacity(), 0);
  t.body = {};
}

void HttpClient::cancel(Id id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  release(*it->second);
  transfers_.erase(it);
}

// The client lives as long as the process; the run loop drops its pollers on
// reset(), so the poller is added again when it is gone.
void HttpClient::ensurePoller() {
  if (pollerId_ != 0 && RunLoop::main().hasPoller(pollerId_)) return;
  pollerId_ = RunLoop::main().addPoller([](int waitMs) {
    HttpClient& client = instance();
    bool busy = client.poll(waitMs);
    if (!busy) {
      RunLoop::main().removePoller(client.pollerId_);
      client.pollerId_ = 0;
    }
    return busy;
  });
}

// Starts the next hop of a redirect on a new handle; the load's time limit
// and rate window go on across hops.
void HttpClient::follow(Id id) {
  Transfer& t = *transfers_.at(id);
  std::string next = std::move(t.redirectTo);
  t.redirectTo.clear();
  if (++t.redirects > kMaxRedirects) {
    finish(id, false, "more than " + std::to_string(kMaxRedirects) + " redirects");
    return;
  }
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
  curl_easy_cleanup(t.easy);
  t.easy = nullptr;
  t.headersDone = false;
  bool toGet = t.status == 303 ? t.request.method != "HEAD"
                               : (t.status == 301 || t.status == 302) && t.request.method == "POST";
  if (toGet) {
    t.request.method = URLRequest::GET;
    t.request.data.reset();
    t.request.contentType.clear();
  }
  if (!UrlOrigin::same(t.request.url, next)) {
    std::erase_if(t.request.requestHeaders, [](const URLRequestHeader& h) { return isCredentialHeader(h.name); });
  }
  t.request.url = next;
  t.headers.clear();
  t.status = 0;
  t.finished = false;
  t.result = CURLE_OK;
  configure(t, id);
}

void HttpClient::finish(Id id, bool ok, const std::string& reason) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  std::unique_ptr<Transfer> t = std::move(it->second);
  transfers_.erase(it);
  // The body goes to the caller (a move, never a copy); a failed load's is dropped.
  std::vector<uint8_t> body;
  if (ok) body = std::move(t->body);
  noteHeld(body.capacity(), 0);
  release(*t);
  if (!ok) trace("HTTP load failed: " + reason + ", url=" + loggableUrl(t->request.url));
  if (t->handlers.onDone) t->handlers.onDone(ok, std::move(body), reason);
}

bool HttpClient::poll(int waitMs) {
  if (transfers_.empty()) return false;
  auto* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  curl_multi_perform(multi, &running);
  if (waitMs > 0 && running > 0) {
    curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
    curl_multi_perform(multi, &running);
  }
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    void* priv = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
    auto it = transfers_.find(static_cast<Id>(reinterpret_cast<uintptr_t>(priv)));
    if (it == transfers_.end()) continue;
    it->second->finished = true;
    it->second->result = msg->data.result;
  }

  // Callbacks may start or cancel transfers, so walk a snapshot of ids.
  std::vector<Id> ids;
  for (const auto& [id, t] : transfers_) ids.push_back(id);
  for (Id id : ids) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) continue;
    Transfer* t = it->second.get();
    if (t->finished && !t->redirectTo.empty()) {
      follow(id);
      continue;
    }
    if (!t->statusSent && t->failure.empty() && (t->headersDone || (t->finished && t->result == CURLE_OK))) {
      t->statusSent = true;
      if (t->status == 0) {
        long code = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
        t->status = static_cast<int>(code);
      }
      auto cb = t->handlers.onStatus;
      if (cb) cb(t->status, t->headers, t->request.url);
      it = transfers_.find(id);
      if (it == transfers_.end()) continue;
      t = it->second.get();
    }
    if (t->uploadDirty) {
      t->uploadDirty = false;
      auto cb = t->handlers.onUploadProgress;
      if (cb) cb(static_cast<size_t>(t->uploaded), static_cast<size_t>(t->uploadTotal));
      it = transfers_.find(id);
      if (it == transfers_.end()) continue;
      t = it->second.get();
    }
    if (t->progressDirty && t->statusSent) {
      t->progressDirty = false;
      curl_off_t total = -1;
      curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
      size_t loaded = t->body.size();
      auto cb = t->handlers.onProgress;
      if (cb) cb(loaded, total > 0 ? static_cast<size_t>(total) : 0);
      it = transfers_.find(id);
      if (it == transfers_.end()) continue;
      t = it->second.get();
    }
    const URLRequest& r = t->request;
    double now = wallMs();
    if (t->finished) {
      if (!t->failure.empty())
        finish(id, false, t->failure);
      else if (t->result == CURLE_OK)
        finish(id, true, {});
      else
        finish(id, false, curl_easy_strerror(t->result));
    } else if (r.totalTimeout > 0 && now - t->startedAt > r.totalTimeout) {
      finish(id, false, "not finished within the time limit of " + number(r.totalTimeout) + " ms");
    } else if (r.idleTimeout > 0 && now - t->lastActivity > r.idleTimeout) {
      finish(id, false, "no data received within the idle time-out of " + number(r.idleTimeout) + " ms");
    } else if (r.minTransferRate > 0 && r.rateWindow > 0 && t->windowStart >= 0 &&
               now - t->windowStart >= r.rateWindow) {
      if (t->windowBytes < r.minTransferRate * r.rateWindow / 1000) {
        finish(id, false, "slower than " + number(r.minTransferRate) + " bytes/s over " + number(r.rateWindow) +
                              " ms");
      } else {
        t->windowStart = now;
        t->windowBytes = 0;
      }
    }
  }
  return !transfers_.empty();
}

}  // namespace platform
