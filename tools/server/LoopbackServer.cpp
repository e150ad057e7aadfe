#include "tools/server/LoopbackServer.h"

#include <httplib.h>
#include <strings.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tools {

namespace fs = std::filesystem;

namespace {
bool startsWith(const std::string& s, const std::string& prefix) {
  return s.rfind(prefix, 0) == 0;
}

// A relative URL path that names a file inside root, or empty.
std::string fileInside(const std::string& root, const std::string& relative) {
  if (relative.empty() || relative.find('\0') != std::string::npos ||
      relative.find('\\') != std::string::npos)
    return {};
  fs::path rel(relative);
  for (const auto& part : rel)
    if (part == "..") return {};
  std::error_code ec;
  fs::path base = fs::weakly_canonical(root, ec);
  if (ec) return {};
  fs::path full = fs::weakly_canonical(base / rel.relative_path(), ec);
  if (ec) return {};
  auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
  if (b != base.end()) return {};
  if (!fs::is_regular_file(full, ec)) return {};
  return full.string();
}
}  // namespace

std::string LoopbackServer::Request::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  return {};
}

bool LoopbackServer::Request::hasHeader(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return true;
  return false;
}

struct LoopbackServer::Impl {
  httplib::Server server;
  std::thread thread;
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<std::pair<std::string, std::string>> directories;  // prefix, dir
  std::vector<std::tuple<std::string, std::string, Handler>> routes;
  std::vector<std::pair<std::string, Fault>> faults;
  std::vector<std::string> holds;
  std::vector<Request> log;
  int inFlight = 0;
  int maxInFlight = 0;
  int held = 0;
  bool stopping = false;
  bool running = false;

  Fault faultFor(const std::string& path) const {
    for (auto it = faults.rbegin(); it != faults.rend(); ++it)
      if (startsWith(path, it->first)) return it->second;
    return Fault::None;
  }
  bool isHeld(const std::string& path) const {
    for (const auto& p : holds)
      if (startsWith(path, p)) return true;
    return false;
  }

  Reply answer(const Request& req) {
    std::vector<std::tuple<std::string, std::string, Handler>> routesCopy;
    std::vector<std::pair<std::string, std::string>> dirsCopy;
    {
      std::lock_guard<std::mutex> lock(mutex);
      routesCopy = routes;
      dirsCopy = directories;
    }
    for (const auto& [method, path, handler] : routesCopy) {
      if (path == req.path && (method.empty() || method == req.method)) return handler(req);
    }
    if (req.method == "GET" || req.method == "HEAD") {
      for (const auto& [prefix, dir] : dirsCopy) {
        if (!startsWith(req.path, prefix)) continue;
        std::string file = fileInside(dir, req.path.substr(prefix.size()));
        if (file.empty()) continue;
        std::ifstream in(file, std::ios::binary);
        Reply r;
        r.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        r.contentType = contentTypeFor(file);
        return r;
      }
    }
    Reply r;
    r.status = 404;
    r.contentType = "text/plain";
    r.body = "not found";
    return r;
  }

  void handle(const httplib::Request& hreq, httplib::Response& res) {
    Request req;
    req.method = hreq.method;
    req.path = hreq.path;
    size_t q = hreq.target.find('?');
    if (q != std::string::npos) req.query = hreq.target.substr(q + 1);
    for (const auto& [k, v] : hreq.headers) req.headers.emplace_back(k, v);
    req.body = hreq.body;

    Fault fault;
    {
      std::unique_lock<std::mutex> lock(mutex);
      log.push_back(req);
      ++inFlight;
      maxInFlight = std::max(maxInFlight, inFlight);
      if (isHeld(req.path)) {
        ++held;
        changed.notify_all();
        changed.wait(lock, [&] { return stopping || !isHeld(req.path); });
        --held;
      }
      fault = faultFor(req.path);
      if (fault == Fault::Stall) changed.wait(lock, [&] { return stopping; });
    }

    Reply reply;
    switch (fault) {
      case Fault::NotFound:
        reply.status = 404;
        reply.contentType = "text/html";
        reply.body = "<html><body>404 Not Found</body></html>";
        break;
      case Fault::ServerError:
        reply.status = 500;
        reply.contentType = "text/html";
        reply.body = "<html><body>500 Internal Server Error</body></html>";
        break;
      case Fault::Stall:
        reply.status = 503;
        reply.contentType = "text/plain";
        break;
      case Fault::Empty:
        reply.status = 200;
        reply.contentType = "text/plain";
        break;
      default:
        try {
          reply = answer(req);
        } catch (const std::exception& e) {
          reply = Reply{500, "text/plain", e.what(), {}};
        }
    }
    res.status = reply.status;
    for (const auto& [k, v] : reply.headers) res.set_header(k, v);
    if (fault == Fault::Truncate && reply.body.size() > 1) {
      auto body = std::make_shared<std::string>(std::move(reply.body));
      res.set_content_provider(body->size(), reply.contentType,
                               [body](size_t, size_t, httplib::DataSink& sink) {
                                 sink.write(body->data(), body->size() / 2);
                                 return false;  // closes the connection short of the announced length
                               });
    } else {
      res.set_content(reply.body, reply.contentType);
    }
    std::lock_guard<std::mutex> lock(mutex);
    --inFlight;
    changed.notify_all();
  }
};

LoopbackServer::LoopbackServer() : impl_(std::make_unique<Impl>()) {
  auto& s = impl_->server;
  s.new_task_queue = [] { return new httplib::ThreadPool(24); };
  // One request per connection, so stopping never waits on idle keep-alive sockets.
  s.set_keep_alive_max_count(1);
  s.set_keep_alive_timeout(1);
  s.set_read_timeout(5, 0);
  auto handler = [impl = impl_.get()](const httplib::Request& req, httplib::Response& res) {
    impl->handle(req, res);
  };
  s.Get(".*", handler);
  s.Post(".*", handler);
  s.Put(".*", handler);
  s.Delete(".*", handler);
}

LoopbackServer::~LoopbackServer() {
  stop();
}

void LoopbackServer::serveDirectory(const std::string& urlPrefix, const std::string& dir) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  std::string prefix = urlPrefix;
  if (prefix.empty() || prefix.back() != '/') prefix += '/';
  impl_->directories.emplace_back(prefix, dir);
}

void LoopbackServer::route(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->routes.emplace_back(method, path, std::move(handler));
}

void LoopbackServer::setFault(const std::string& pathPrefix, Fault fault) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->faults.emplace_back(pathPrefix, fault);
}

void LoopbackServer::clearFaults() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->faults.clear();
  impl_->changed.notify_all();
}

void LoopbackServer::holdRequests(const std::string& pathPrefix) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->holds.push_back(pathPrefix);
}

void LoopbackServer::releaseHeld() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->holds.clear();
  impl_->changed.notify_all();
}

int LoopbackServer::start() {
  if (running()) return port_;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->stopping = false;
  }
  port_ = impl_->server.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("LoopbackServer: cannot bind 127.0.0.1");
  impl_->running = true;
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  // Serving starts once the listen loop runs; wait for it so requests never race it.
  for (int i = 0; i < 2000 && !impl_->server.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return port_;
}

void LoopbackServer::stop() {
  if (!impl_->running) return;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->stopping = true;
    impl_->changed.notify_all();
  }
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->running = false;
}

bool LoopbackServer::running() const {
  return impl_->running;
}

std::string LoopbackServer::baseUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<LoopbackServer::Request> LoopbackServer::requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->log;
}

size_t LoopbackServer::countRequests(const std::string& pathPrefix) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  size_t n = 0;
  for (const auto& r : impl_->log)
    if (startsWith(r.path, pathPrefix)) ++n;
  return n;
}

void LoopbackServer::clearRequests() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->log.clear();
  impl_->maxInFlight = impl_->inFlight;
}

int LoopbackServer::inFlight() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->inFlight;
}

int LoopbackServer::maxInFlight() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->maxInFlight;
}

int LoopbackServer::heldCount() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->held;
}

bool LoopbackServer::waitForHeld(int n, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return impl_->held >= n; });
}

std::string LoopbackServer::contentTypeFor(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".gif") return "image/gif";
  if (ext == ".mp3") return "audio/mpeg";
  if (ext == ".json") return "application/json";
  if (ext == ".xml") return "application/xml";
  if (ext == ".txt") return "text/plain";
  return "application/octet-stream";
}

}  // namespace tools
