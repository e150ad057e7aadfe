#include "tools/server/LoopbackServer.h"

#include "tools/server/ConnectionRegistry.h"
#include "tools/server/RouteTable.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tools {

namespace fs = std::filesystem;

namespace {
// An empty prefix matches every string, so a fault or hold set on "" covers all paths.
bool startsWith(const std::string& s, const std::string& prefix) {
  return s.rfind(prefix, 0) == 0;
}

// A relative URL path that names a file inside root, or empty.
std::string fileInside(const std::string& root, const std::string& relative) {
  // A NUL would end the name early in the system calls, which would then open another file than
  // the one checked here.
  if (relative.empty() || relative.find('\0') != std::string::npos ||
      relative.find('\\') != std::string::npos)
    return {};
  fs::path rel(relative);
  for (const auto& part : rel)
    if (part == "..") return {};
  std::error_code ec;
  // Both paths are resolved through symbolic links before they are compared, so a link inside root
  // that leads out of it is refused.
  fs::path base = fs::weakly_canonical(root, ec);
  if (ec) return {};
  // relative_path() drops a leading "/"; without that, joining an absolute path would replace base
  // altogether.
  fs::path full = fs::weakly_canonical(base / rel.relative_path(), ec);
  if (ec) return {};
  // The comparison goes by path component, so a base of /srv/a does not accept /srv/ab/x as a
  // string prefix test would.
  auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
  if (b != base.end()) return {};
  if (!fs::is_regular_file(full, ec)) return {};
  return full.string();
}

// One accepted connection as httplib's Stream, with a small read buffer. A
// fault that writes its own bytes takes the connection over: httplib's own
// reply is then dropped.
class SocketStream : public httplib::Stream {
 public:
  // Keeps a reference to the stop flag, which must outlive the stream.
  SocketStream(int sock, int timeoutMs, const std::atomic<bool>& stopping)
      : sock_(sock), timeoutMs_(timeoutMs), stopping_(stopping) {}

  // Bytes already in the buffer count as readable, since poll sees only what is still in the
  // socket.
  bool is_readable() const override { return begin_ < end_ || wait(POLLIN, timeoutMs_); }
  bool is_writable() const override { return !taken_ && wait(POLLOUT, timeoutMs_); }

  ssize_t read(char* ptr, size_t size) override {
    if (begin_ == end_) {
      if (!wait(POLLIN, timeoutMs_)) return -1;
      ssize_t n;
      do {
        n = ::recv(sock_, buffer_, sizeof buffer_, 0);
      } while (n < 0 && errno == EINTR);
      // 0 (the client closed) and -1 (an error) go to httplib as they are, and the buffer stays
      // empty.
      if (n <= 0) return n;
      begin_ = 0;
      end_ = static_cast<size_t>(n);
    }
    size_t n = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_ + begin_, n);
    begin_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    // After take() httplib's writes fail here, which keeps its reply from mixing with the bytes a
    // fault has sent.
    if (taken_ || !wait(POLLOUT, timeoutMs_)) return -1;
    ssize_t n;
    do {
      n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { address(true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address(false, ip, port); }
  socket_t socket() const override { return sock_; }

  // From now on only send() writes to the connection.
  void take() { taken_ = true; }
  // The connection ends with a reset rather than an orderly close.
  void resetOnClose() { reset_ = true; }
  bool resets() const { return reset_; }
  // Writes all of `bytes`; false once the client is gone or the server stops.
  bool send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      if (stopping_) return false;
      // Waits in slices of 100 ms so that the stop flag is checked again even when the client has
      // stopped reading.
      if (!wait(POLLOUT, 100)) continue;
      ssize_t n = ::send(sock_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  // Writes one chunk of a chunked body, its size in hex: 65536 bytes start with "10000". An empty
  // string would write the zero-size chunk that ends the body.
  bool sendChunk(const std::string& bytes) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
    return send(size + bytes + "\r\n");
  }
  bool wait(short events, int ms) const {
    pollfd p{sock_, events, 0};
    int n;
    do {
      n = ::poll(&p, 1, ms);
    } while (n < 0 && errno == EINTR);
    // A hang-up or an error counts as ready, so that the recv or send that follows reports it.
    return n > 0 && (p.revents & (events | POLLHUP | POLLERR));
  }

 private:
  void address(bool remote, std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    int rc = remote ? ::getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len)
                    : ::getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len);
    // Unless the address is IPv4, ip and port keep the caller's values.
    if (rc != 0 || addr.ss_family != AF_INET) return;
    auto* in = reinterpret_cast<sockaddr_in*>(&addr);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(in->sin_port);
  }

  int sock_;
  int timeoutMs_;
  const std::atomic<bool>& stopping_;
  bool taken_ = false;
  bool reset_ = false;
  char buffer_[4096];
  size_t begin_ = 0;
  size_t end_ = 0;
};

// The connection whose request this thread is answering.
thread_local SocketStream* tConnection = nullptr;

// httplib's server answering one request per connection through
// SocketStream, so that a fault can write raw bytes to the client. Every
// connection is in the registry while it is open, so that stopping can end
// the ones waiting for a request at once.
class FaultServer : public httplib::Server {
 public:
  FaultServer(const std::atomic<bool>& stopping, ConnectionRegistry& connections)
      : stopping_(stopping), connections_(connections) {}

 private:
  bool process_and_close_socket(socket_t sock) override {
    // httplib keeps the timeout as seconds and microseconds; the 5 s set in the constructor give
    // 5000 ms.
    int timeoutMs = static_cast<int>(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000);
    SocketStream stream(sock, timeoutMs, stopping_);
    bool ok = false;
    const bool serving = connections_.open(sock);
    // When the registry does not take the socket, or no request arrives in time, nothing is
    // processed and the socket goes straight to closing.
    if (serving && stream.wait(POLLIN, timeoutMs)) {
      tConnection = &stream;
      bool closed = false;
      // The second argument tells httplib to close after this request, so a connection carries one
      // request.
      ok = process_request(stream, true, closed, nullptr);
      tConnection = nullptr;
    }
    if (stream.resets()) {
      // Lingering switched on with a time of zero makes close() send a reset instead of the
      // orderly end.
      linger hard{1, 0};
      ::setsockopt(sock, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    } else {
      ::shutdown(sock, SHUT_RDWR);
    }
    // Leaves the registry before the close: once closed, the descriptor number can be given to a
    // new connection, which this call would then remove.
    if (serving) connections_.close(sock);
    ::close(sock);
    return ok;
  }

  const std::atomic<bool>& stopping_;
  ConnectionRegistry& connections_;
};

// The gzip bomb: a gzip header, one raw deflate block of 1 MiB of zeros
// (flushed, so it can be repeated) sent kBombSize / 1 MiB times, an empty
// final block and the trailer (CRC-32 and size mod 2^32 of all the zeros).
struct GzipBomb {
  std::string header = std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10);
  std::string block;
  std::string last;
  std::string trailer;
  uint64_t blocks = 0;

  // Built on first use and shared afterwards; the language makes the initialization of a local
  // static thread-safe.
  static const GzipBomb& get() {
    static const GzipBomb bomb;
    return bomb;
  }

 private:
  GzipBomb() {
    const size_t kBlock = 1 << 20;
    std::vector<unsigned char> zeros(kBlock, 0);
    z_stream z{};
    // Negative window bits give raw deflate without a wrapper, which is why the gzip header and
    // trailer are kept as separate members.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> out(64 * 1024);
    auto run = [&](unsigned char* in, size_t n, int flush) {
      std::string produced;
      z.next_in = in;
      z.avail_in = static_cast<uInt>(n);
      // A completely filled output buffer means deflate may have more to give, so it is called
      // again until some room is left over.
      do {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, flush);
        produced.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
      } while (z.avail_out == 0);
      return produced;
    };
    // A full flush ends on a byte boundary and resets the compression state, so no copy of the
    // block refers back to data before it.
    block = run(zeros.data(), kBlock, Z_FULL_FLUSH);
    last = run(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    blocks = LoopbackServer::kBombSize / kBlock;
    uLong blockCrc = crc32(0L, zeros.data(), static_cast<uInt>(kBlock));
    uLong crc = crc32(0L, Z_NULL, 0);
    // Derives the checksum of the joined blocks from the checksum of one, without running over all
    // the zeros.
    for (uint64_t i = 0; i < blocks; ++i) crc = crc32_combine(crc, blockCrc, static_cast<z_off_t>(kBlock));
    auto size = static_cast<uint32_t>(LoopbackServer::kBombSize & 0xffffffffu);
    // gzip stores both numbers with the low byte first: 0x01020304 is written as 04 03 02 01.
    for (uint32_t v : {static_cast<uint32_t>(crc), size})
      for (int i = 0; i < 4; ++i) trailer.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  }
};
}  // namespace

// Names compare without regard to case and the first match wins. An absent header and an empty one
// both give ""; hasHeader tells them apart.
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
  std::atomic<bool> stopFlag{false};  // stopping, readable without the lock
  ConnectionRegistry connections;
  FaultServer server{stopFlag, connections};
  int port = 0;
  std::thread thread;
  mutable std::mutex mutex;
  // Used with mutex for several conditions at once (held count, release, stopping), so each waiter
  // tests its own and notifications go to all.
  mutable std::condition_variable changed;
  RouteTable routes;
  struct FaultEntry {
    std::string prefix;
    Fault fault;
    Redirect redirect;
  };
  std::vector<FaultEntry> faults;
  std::vector<std::string> holds;
  std::vector<Request> log;
  // Counts held and stalled requests too, from their arrival until their reply is ready.
  int inFlight = 0;
  int maxInFlight = 0;
  int held = 0;
  bool stopping = false;
  bool running = false;

  // Searches from the newest entry back, so a later setting wins over an earlier one. With
  // NotFound on "/a" and then None on "/a/b", "/a/b/c" is answered normally and "/a/c" gets 404.
  FaultEntry faultFor(const std::string& path) const {
    for (auto it = faults.rbegin(); it != faults.rend(); ++it)
      if (startsWith(path, it->prefix)) return *it;
    return {"", Fault::None, {}};
  }
  bool isHeld(const std::string& path) const {
    for (const auto& p : holds)
      if (startsWith(path, p)) return true;
    return false;
  }

  Reply answer(const Request& req) {
    RouteTable::Lookup found;
    {
      std::lock_guard<std::mutex> lock(mutex);
      found = routes.find(req.method, req.path, req.query);
    }
    // The handler runs after the lock is released, so it can call the server's locking methods.
    // Handlers can run at the same time on several threads and must guard their own shared state.
    if (found.outcome == RouteTable::Outcome::Found) return found.handler(req);
    if (found.outcome == RouteTable::Outcome::MethodNotAllowed) {
      std::string allow;
      for (const auto& m : found.allowed) allow += (allow.empty() ? "" : ", ") + m;
      return Reply{405, "text/plain", "method not allowed", {{"Allow", allow}}};
    }
    return notFound();
  }

  static Reply notFound() { return Reply{404, "text/plain", "not found", {}}; }

  void handle(const httplib::Request& hreq, httplib::Response& res) {
    if (tConnection) connections.markBusy(tConnection->socket());
    Request req;
    req.method = hreq.method;
    req.path = hreq.path;
    size_t q = hreq.target.find('?');
    // Taken from the raw target, so the query is still percent-encoded and has no leading "?".
    if (q != std::string::npos) req.query = hreq.target.substr(q + 1);
    for (const auto& [k, v] : hreq.headers) req.headers.emplace_back(k, v);
    req.body = hreq.body;
    for (const auto& [name, file] : hreq.files) req.parts.push_back({name, file.filename, file.content});

    FaultEntry entry;
    {
      std::unique_lock<std::mutex> lock(mutex);
      // Logged before any hold or fault, so a request that is still waiting already shows in
      // requests().
      log.push_back(req);
      ++inFlight;
      maxInFlight = std::max(maxInFlight, inFlight);
      if (isHeld(req.path)) {
        ++held;
        // Wakes waitForHeld, which watches the held count.
        changed.notify_all();
        // The wait gives up the mutex, so other requests and the control methods go on meanwhile.
        changed.wait(lock, [&] { return stopping || !isHeld(req.path); });
        --held;
      }
      // Looked up after the hold, so a fault set while the request was held still applies to it.
      entry = faultFor(req.path);
      // A stalled request waits for the server to stop and then goes on to the 503 below.
      if (entry.fault == Fault::Stall) changed.wait(lock, [&] { return stopping; });
    }
    Fault fault = entry.fault;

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
      case Fault::Redirect: {
        const Redirect& r = entry.redirect;
        reply.status = r.status;
        reply.contentType = "text/html";
        if (!r.emptyBody) reply.body = "<html><body><h1>Moved</h1></body></html>";
        if (!r.target.empty()) {
          // Both names reach this same server, but a client sees "localhost" as another host than
          // 127.0.0.1.
          std::string base = std::string(r.otherHost ? "http://localhost:" : "http://127.0.0.1:") +
                             std::to_string(port);
          reply.headers.emplace_back("Location", startsWith(r.target, "/") ? base + r.target : r.target);
        }
        break;
      }
      case Fault::TrickleBody:
      case Fault::TrickleHeaders:
      case Fault::TrickleProcessing:
      case Fault::EndlessChunked:
      case Fault::TransferGzipBomb:
      case Fault::BrokenChunked:
      case Fault::Reset:
        if (tConnection) {
          // The reply stays at its defaults; httplib still tries to write it, and the taken stream
          // refuses it.
          stream(fault, *tConnection);
        } else {
          reply.status = 503;
          reply.contentType = "text/plain";
        }
        break;
      // None and Truncate come here: truncation needs the real answer first and cuts it further
      // down.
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
      // httplib calls the provider after this function has returned, so the lambda shares
      // ownership of the body. A body of 10 bytes is announced as 10 and 5 are sent.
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
    // For an ordinary reply the count falls before httplib has written it, so a client may still
    // be reading when inFlight() is already 0.
    --inFlight;
    changed.notify_all();
  }

  // Waits ms of real time; false when the server stops first.
  bool pause(int ms) {
    std::unique_lock<std::mutex> lock(mutex);
    // wait_for returns the value of the condition, true when stopping, hence the negation.
    return !changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping; });
  }

  // The faults that write their own bytes; each returns once the client is
  // gone or the server stops.
  void stream(Fault fault, SocketStream& s) {
    s.take();
    const std::string close = "Connection: close\r\n";
    switch (fault) {
      case Fault::TrickleBody:
        // Announces 1000000 bytes and sends one per kTrickleMs, so data keeps arriving and a
        // client's idle timeout may not fire.
        if (!s.send("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 1000000\r\n" +
                    close + "\r\n"))
          return;
        while (pause(kTrickleMs) && s.send("x")) {
        }
        return;
      case Fault::TrickleHeaders: {
        if (!s.send("HTTP/1.1 200 OK\r\n")) return;
        // The blank line that ends the headers is not sent, so the client stays in the header
        // section.
        for (int i = 0; pause(kTrickleMs) && s.send("X-Trickle-" + std::to_string(i) + ": 1\r\n"); ++i) {
        }
        return;
      }
      case Fault::TrickleProcessing:
        // 102 is an interim status: the client has to go on waiting for a final response, which
        // does not come.
        while (s.send("HTTP/1.1 102 Processing\r\n\r\n") && pause(kTrickleMs)) {
        }
        return;
      case Fault::EndlessChunked: {
        if (!s.send("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n" +
                    close + "\r\n"))
          return;
        std::string chunk(64 * 1024, 'x');
        // No zero-size chunk follows, so the body has neither an announced length nor an end.
        while (s.sendChunk(chunk)) {
        }
        return;
      }
      case Fault::TransferGzipBomb: {
        const GzipBomb& bomb = GzipBomb::get();
        if (!s.send("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                    "Transfer-Encoding: gzip, chunked\r\n" +
                    close + "\r\n") ||
            !s.sendChunk(bomb.header))
          return;
        // Sends the same compressed block again and again, so memory use here stays small whatever
        // size the client unpacks.
        for (uint64_t i = 0; i < bomb.blocks; ++i)
          if (!s.sendChunk(bomb.block)) return;
        if (s.sendChunk(bomb.last) && s.sendChunk(bomb.trailer)) s.send("0\r\n\r\n");
        return;
      }
      case Fault::BrokenChunked:
        // The first chunk, "{}", is valid; the next size line, "zz", is no hex number, so the
        // error appears after usable data.
        if (s.send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n" +
                   close + "\r\n"))
          s.send("2\r\n{}\r\nzz\r\n{}\r\n0\r\n\r\n");
        return;
      case Fault::Reset:
        // Nothing is written; the mark is read by FaultServer when it closes the socket.
        s.resetOnClose();
        return;
      default:
        return;
    }
  }
};

LoopbackServer::LoopbackServer() : impl_(std::make_unique<Impl>()) {
  auto& s = impl_->server;
  // A held, stalled or trickling request occupies its worker thread, so at most 24 can be in
  // progress and further connections wait in the queue.
  s.new_task_queue = [] { return new httplib::ThreadPool(24); };
  // One request per connection, so stopping never waits on idle keep-alive sockets.
  s.set_keep_alive_max_count(1);
  s.set_keep_alive_timeout(1);
  s.set_read_timeout(5, 0);
  // The raw pointer is valid as long as the server runs, because Impl owns the server and the
  // destructor stops it first.
  auto handler = [impl = impl_.get()](const httplib::Request& req, httplib::Response& res) {
    impl->handle(req, res);
  };
  s.Get(".*", handler);
  s.Post(".*", handler);
  s.Put(".*", handler);
  s.Delete(".*", handler);
  s.Patch(".*", handler);
  s.Options(".*", handler);
}

LoopbackServer::~LoopbackServer() {
  stop();
}

void LoopbackServer::serveDirectory(const std::string& urlPrefix, const std::string& dir) {
  std::string prefix = urlPrefix;
  // With the closing slash "/files" does not match "/filesx", and cutting the prefix from
  // "/files/a/b.png" leaves "a/b.png".
  if (prefix.empty() || prefix.back() != '/') prefix += '/';
  route(RouteSpec{"GET", prefix, true, {}}, [prefix, dir](const Request& req) {
    std::string file = fileInside(dir, req.path.substr(prefix.size()));
    if (file.empty()) return Impl::notFound();
    // Read anew for each request, so changes on disk show without a restart.
    std::ifstream in(file, std::ios::binary);
    Reply r;
    r.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    r.contentType = contentTypeFor(file);
    return r;
  });
}

void LoopbackServer::route(const std::string& method, const std::string& path, Handler handler) {
  route(RouteSpec{method, path, false, {}}, std::move(handler));
}

void LoopbackServer::route(RouteSpec spec, Handler handler) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->routes.add(std::move(spec), std::move(handler));
}

void LoopbackServer::setFault(const std::string& pathPrefix, Fault fault) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->faults.push_back({pathPrefix, fault, {}});
}

void LoopbackServer::setRedirect(const std::string& pathPrefix, Redirect redirect) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->faults.push_back({pathPrefix, Fault::Redirect, std::move(redirect)});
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

// Lifts the holds on all prefixes together; requests that arrive later pass too, until
// holdRequests is called again.
void LoopbackServer::releaseHeld() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->holds.clear();
  impl_->changed.notify_all();
}

int LoopbackServer::start() {
  if (running()) return port_;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Cleared for a start after a stop; otherwise new requests would find the server stopping and
    // not wait or stream.
    impl_->stopping = false;
    impl_->stopFlag = false;
  }
  impl_->connections.restart();
  // The system picks a free port, so addresses taken from baseUrl() before a restart may no longer
  // hold.
  port_ = impl_->server.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("LoopbackServer: cannot bind 127.0.0.1");
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Request threads read this copy under the mutex when they build redirect addresses.
    impl_->port = port_;
  }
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
    // Set under the mutex, so a waiter cannot miss the change between testing its condition and
    // going to sleep. The atomic copy serves SocketStream::send, which does not lock.
    impl_->stopping = true;
    impl_->stopFlag = true;
    impl_->changed.notify_all();
  }
  impl_->connections.stopAll();
  impl_->server.stop();
  // httplib finishes its worker threads before the listen loop returns, so this join also waits
  // for the handlers; they must have been woken before.
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->running = false;
}

bool LoopbackServer::running() const {
  return impl_->running;
}

std::string LoopbackServer::baseUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

std::string LoopbackServer::otherHostUrl() const {
  return "http://localhost:" + std::to_string(port_);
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
  // Restarts from the requests in progress, not from zero: with 3 running, the new maximum begins
  // at 3.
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

// Waits until at least n requests are held at the same moment; false when the time runs out first.
bool LoopbackServer::waitForHeld(int n, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return impl_->held >= n; });
}

int LoopbackServer::openConnections() const {
  return impl_->connections.openCount();
}

bool LoopbackServer::waitForConnections(int n, int timeoutMs) const {
  return impl_->connections.waitForOpen(n, timeoutMs);
}

int LoopbackServer::closedByStop() const {
  return impl_->connections.closedByStop();
}

std::string LoopbackServer::contentTypeFor(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  // Lowercased so that "A.PNG" is recognized too; the cast is needed because tolower is undefined
  // for negative values.
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".gif") return "image/gif";
  if (ext == ".mp3") return "audio/mpeg";
  if (ext == ".json") return "application/json";
  if (ext == ".xml") return "application/xml";
  if (ext == ".txt") return "text/plain";
  if (ext == ".html" || ext == ".htm") return "text/html; charset=utf-8";
  if (ext == ".mp4") return "video/mp4";
  return "application/octet-stream";
}

}  // namespace tools
