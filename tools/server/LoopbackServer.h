#pragma once
// The stand-in of the maker's servers for tests and local runs: an HTTP
// server on 127.0.0.1 at a port chosen when it starts, running on its own
// threads. It serves directories of files (the sample material tree laid
// out by the id-to-folder rule) and routes given by the caller, records what
// it receives, and can be told to fail: answer 404 or 500, answer nothing
// (an empty 200), cut a reply short, stall, or hold requests until released.

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tools {

class LoopbackServer {
 public:
  enum class Fault {
    None,
    NotFound,     // 404 with a small body
    ServerError,  // 500 with a small body
    Truncate,     // announces the full length, sends half, closes
    Stall,        // sends nothing until the server stops
    Empty,        // 200 with an empty body
  };

  struct Request {
    std::string method;
    std::string path;   // without the query
    std::string query;  // raw text after '?'
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string header(const std::string& name) const;  // case-insensitive; empty when absent
    bool hasHeader(const std::string& name) const;
  };

  struct Reply {
    int status = 200;
    std::string contentType = "application/octet-stream";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
  };
  using Handler = std::function<Reply(const Request&)>;

  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Files under `dir` answer GETs of urlPrefix + relative path.
  void serveDirectory(const std::string& urlPrefix, const std::string& dir);
  // A route for one exact path (any method when method is empty).
  void route(const std::string& method, const std::string& path, Handler handler);

  // Faults and holds apply to requests whose path starts with the prefix.
  void setFault(const std::string& pathPrefix, Fault fault);
  void clearFaults();
  void holdRequests(const std::string& pathPrefix);
  // Lets every held request (and later ones) through.
  void releaseHeld();

  // Binds 127.0.0.1 on a free port and serves on a background thread.
  int start();
  // Ends stalls and holds, stops serving and joins the thread.
  void stop();
  bool running() const;
  int port() const { return port_; }
  std::string baseUrl() const;  // http://127.0.0.1:<port>

  std::vector<Request> requests() const;
  size_t countRequests(const std::string& pathPrefix) const;
  void clearRequests();
  // Requests being answered right now, and the most seen at once.
  int inFlight() const;
  int maxInFlight() const;
  int heldCount() const;
  // Waits (real time) until `n` requests are held; false on time-out.
  bool waitForHeld(int n, int timeoutMs = 5000) const;

  static std::string contentTypeFor(const std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace tools
