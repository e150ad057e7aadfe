#pragma once
// The stand-in of the maker's servers for tests and local runs: an HTTP
// server on 127.0.0.1 at a port chosen when it starts, running on its own
// threads. It serves directories of files (the sample material tree laid
// out by the id-to-folder rule) and routes given by the caller, all in one
// route table where the most specific route answers (RouteTable: a route
// whose method does not fit answers 405 rather than a less specific one
// answering in its place), records what it receives, and can be told to fail: answer 404 or 500, answer nothing
// (an empty 200), cut a reply short, stall, or hold requests until released;
// or to behave as a hostile server would: trickle a reply a byte, a header
// line or an interim "102 Processing" at a time, send a chunked reply that
// never ends or a transfer-encoded gzip bomb, or answer with a redirect (any
// 3xx, with or without a target, to this host or by another host name).

#include <condition_variable>
#include <cstdint>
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
    // The faults below never end by themselves: they go on until the client
    // closes the connection or the server stops.
    TrickleBody,        // 200 announcing 1000000 bytes, then one byte every kTrickleMs
    TrickleHeaders,     // a 200 status line, then one header line every kTrickleMs
    TrickleProcessing,  // "102 Processing" every kTrickleMs, never a final reply
    EndlessChunked,     // 200, chunked, 64 KiB chunks as fast as the client reads
    // 200 with "Transfer-Encoding: gzip, chunked": about 2 MB of gzip that
    // inflate to kBombSize zero bytes.
    TransferGzipBomb,
    BrokenChunked,  // 200, chunked, a chunk size that is no number
    Reset,          // the connection is reset (RST) before any reply
    Redirect,  // set by setRedirect
  };
  static constexpr int kTrickleMs = 100;
  static constexpr uint64_t kBombSize = uint64_t(2) << 30;  // 2 GiB

  // A redirect answer: `status` with a Location of `target` (none when
  // empty). A target starting with "/" is a path on this server, named by
  // 127.0.0.1 or, with otherHost, by "localhost" (another host to the
  // client); any other target is sent as it is. The body is a small HTML
  // "Moved" page, or nothing (Content-Length: 0) with emptyBody.
  struct Redirect {
    int status = 302;
    std::string target;
    bool otherHost = false;
    bool emptyBody = false;
  };

  struct Request {
    std::string method;
    std::string path;   // without the query
    std::string query;  // raw text after '?'
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The parts of a multipart form body (the body itself is then empty).
    struct FormPart {
      std::string name;
      std::string filename;
      std::string content;
    };
    std::vector<FormPart> parts;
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

  // Where a route answers (see RouteTable for which route wins).
  struct RouteSpec {
    std::string method;  // "" for any; "GET" answers HEAD too
    std::string path;    // the exact path, or with prefix every path starting with it
    bool prefix = false;
    // Query fields that must hold these values (URL-decoded).
    std::vector<std::pair<std::string, std::string>> query;
  };

  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Files under `dir` answer GETs of urlPrefix + relative path (a prefix
  // route: a file that is not there is "not found").
  void serveDirectory(const std::string& urlPrefix, const std::string& dir);
  // A route for one exact path (any method when method is empty).
  void route(const std::string& method, const std::string& path, Handler handler);
  void route(RouteSpec spec, Handler handler);

  // Faults and holds apply to requests whose path starts with the prefix.
  void setFault(const std::string& pathPrefix, Fault fault);
  void setRedirect(const std::string& pathPrefix, Redirect redirect);
  void clearFaults();
  void holdRequests(const std::string& pathPrefix);
  // Lets every held request (and later ones) through.
  void releaseHeld();

  // Binds 127.0.0.1 on a free port and serves on a background thread.
  int start();
  // Ends stalls and holds, closes at once every connection that is not
  // being answered (one accepted with no request yet, or still sending
  // it), stops serving and joins the thread.
  void stop();
  bool running() const;
  int port() const { return port_; }
  std::string baseUrl() const;  // http://127.0.0.1:<port>
  std::string otherHostUrl() const;  // http://localhost:<port>, the same server by another name

  std::vector<Request> requests() const;
  size_t countRequests(const std::string& pathPrefix) const;
  void clearRequests();
  // Requests being answered right now, and the most seen at once.
  int inFlight() const;
  int maxInFlight() const;
  int heldCount() const;
  // Waits (real time) until `n` requests are held; false on time-out.
  bool waitForHeld(int n, int timeoutMs = 5000) const;
  // Connections accepted and not closed yet.
  int openConnections() const;
  // Waits (real time) until `n` connections are open; false on time-out.
  bool waitForConnections(int n, int timeoutMs = 5000) const;
  // Connections the last stop() closed while they waited for (the rest of) a request.
  int closedByStop() const;

  static std::string contentTypeFor(const std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace tools
