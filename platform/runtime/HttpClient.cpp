#include "platform/runtime/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/core/RunLoop.h"

namespace platform {

namespace {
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
}  // namespace

struct HttpClient::Transfer {
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  std::string url;
  bool followRedirects = true;
  Handlers handlers;
  std::vector<uint8_t> body;
  std::vector<URLRequestHeader> headers;  // of the latest response block
  int status = 0;
  bool headersDone = false;
  bool statusSent = false;
  size_t progressSent = 0;
  bool progressDirty = false;
  double idleTimeout = 0;
  double lastActivity = 0;
  bool finished = false;
  CURLcode result = CURLE_OK;

  ~Transfer() {
    if (headerList) curl_slist_free_all(headerList);
  }

  static size_t onBody(char* ptr, size_t size, size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    t->body.insert(t->body.end(), ptr, ptr + size * n);
    t->lastActivity = wallMs();
    t->progressDirty = true;
    return size * n;
  }

  static size_t onHeader(char* ptr, size_t size, size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    std::string line(ptr, size * n);
    t->lastActivity = wallMs();
    if (line.rfind("HTTP/", 0) == 0) {
      t->headers.clear();
      t->headersDone = false;
      size_t sp = line.find(' ');
      t->status = sp == std::string::npos ? 0 : std::atoi(line.c_str() + sp + 1);
    } else if (trim(line).empty()) {
      bool hasLocation = std::any_of(t->headers.begin(), t->headers.end(), [](const URLRequestHeader& h) {
        return strcasecmp(h.name.c_str(), "Location") == 0;
      });
      bool interim = t->status >= 100 && t->status < 200;
      bool followed = t->followRedirects && isFollowedRedirect(t->status) && hasLocation;
      if (!interim && !followed) t->headersDone = true;
    } else {
      size_t colon = line.find(':');
      if (colon != std::string::npos)
        t->headers.push_back({trim(line.substr(0, colon)), trim(line.substr(colon + 1))});
    }
    return size * n;
  }
};

HttpClient& HttpClient::instance() {
  static HttpClient client;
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

HttpClient::Id HttpClient::start(const URLRequest& request, Handlers handlers) {
  auto t = std::make_unique<Transfer>();
  t->url = request.url;
  t->followRedirects = request.followRedirects;
  t->handlers = std::move(handlers);
  t->idleTimeout = request.idleTimeout;
  t->lastActivity = wallMs();
  CURL* e = curl_easy_init();
  t->easy = e;
  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1.0, request.connectTimeout)));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());

  std::string method = request.method.empty() ? "GET" : request.method;
  bool hasBody = method != "GET" && method != "HEAD";
  if (method == "POST") {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (method != "GET") {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  if (hasBody) {
    const ByteArray* data = request.data.get();
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(data ? data->length() : 0));
    curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS,
                     data && data->length() ? reinterpret_cast<const char*>(data->data()) : "");
    if (!request.contentType.empty())
      t->headerList = curl_slist_append(t->headerList, ("Content-Type: " + request.contentType).c_str());
    t->headerList = curl_slist_append(t->headerList, "Expect:");
  }
  for (const auto& h : request.requestHeaders)
    t->headerList = curl_slist_append(t->headerList, (h.name + ": " + h.value).c_str());
  if (t->headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

  Id id = nextId_++;
  curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
  curl_multi_add_handle(static_cast<CURLM*>(multi_), e);
  transfers_.emplace(id, std::move(t));
  ensurePoller();
  return id;
}

void HttpClient::cancel(Id id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
  curl_easy_cleanup(it->second->easy);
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

void HttpClient::finish(Id id, bool ok, const std::string& reason) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  std::unique_ptr<Transfer> t = std::move(it->second);
  transfers_.erase(it);
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
  curl_easy_cleanup(t->easy);
  t->easy = nullptr;
  if (t->handlers.onDone) t->handlers.onDone(ok, std::move(t->body), reason);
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
  double now = wallMs();
  for (Id id : ids) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) continue;
    Transfer* t = it->second.get();
    if (!t->statusSent && (t->headersDone || (t->finished && t->result == CURLE_OK))) {
      t->statusSent = true;
      if (t->status == 0) {
        long code = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
        t->status = static_cast<int>(code);
      }
      char* effective = nullptr;
      curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &effective);
      auto cb = t->handlers.onStatus;
      if (cb) cb(t->status, t->headers, effective ? effective : t->url);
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
    if (t->finished) {
      if (t->result == CURLE_OK)
        finish(id, true, {});
      else
        finish(id, false, curl_easy_strerror(t->result));
    } else if (t->idleTimeout > 0 && now - t->lastActivity > t->idleTimeout) {
      finish(id, false, "no data received within the idle time-out");
    }
  }
  return !transfers_.empty();
}

}  // namespace platform
