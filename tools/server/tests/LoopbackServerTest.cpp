// The stand-in server answered by the runtime's own HTTP client, on loopback.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <fstream>

#include "platform/core/RunLoop.h"
#include "platform/runtime/ErrorEvent.h"
#include "platform/runtime/HTTPStatusEvent.h"
#include "platform/runtime/ProgressEvent.h"
#include "platform/runtime/URLLoader.h"
#include "tools/server/LoopbackServer.h"

using namespace platform;
using tools::LoopbackServer;

namespace {
struct Outcome {
  std::vector<std::string> events;
  int status = 0;
  std::vector<URLRequestHeader> headers;
  std::string body;
  int errorId = 0;
  std::string detail;
  std::vector<std::pair<double, double>> progress;
  bool done() const {
    return !events.empty() &&
           (events.back() == "complete" || events.back() == "ioError" || events.back() == "securityError");
  }
  std::string header(const std::string& name) const {
    for (const auto& h : headers)
      if (strcasecmp(h.name.c_str(), name.c_str()) == 0) return h.value;
    return {};
  }
};

class LoopbackServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().useManualClock();
    // One folder per process: ctest runs the cases of this fixture in parallel,
    // and a file rewritten while another case serves it would be cut short.
    root_ = std::string(ANIMORA_TEST_OUTPUT_DIR) + "/www-" + std::to_string(::getpid());
    std::filesystem::create_directories(root_ + "/90/0000");
    std::ofstream(root_ + "/90/0000/c.z") << std::string(100000, 'z');
    std::ofstream(root_ + "/a.json") << R"({"errId":0})";
    std::ofstream(std::string(ANIMORA_TEST_OUTPUT_DIR) + "/secret.txt") << "secret";
    server_.serveDirectory("/material", root_);
    server_.start();
  }
  void TearDown() override {
    server_.stop();
    RunLoop::main().reset();
  }

  // Loads and pumps the loop until the load ends; the outcome stays valid
  // while the loader's listeners may still fire.
  std::shared_ptr<Outcome> load(URLRequest req, double timeoutMs = 60000) {
    auto out = std::make_shared<Outcome>();
    auto loader = std::make_shared<URLLoader>();
    loader->on("httpResponseStatus", [out](Event& e) {
      auto& s = static_cast<HTTPStatusEvent&>(e);
      out->events.push_back(e.type());
      out->status = s.status();
      out->headers = s.responseHeaders();
    });
    loader->on("progress", [out](Event& e) {
      auto& p = static_cast<ProgressEvent&>(e);
      if (out->events.empty() || out->events.back() != "progress") out->events.push_back("progress");
      out->progress.emplace_back(p.bytesLoaded(), p.bytesTotal());
    });
    auto fail = [out](Event& e) {
      auto& err = static_cast<ErrorEvent&>(e);
      out->events.push_back(e.type());
      out->errorId = err.errorID();
      out->detail = err.detail();
    };
    loader->on("ioError", fail);
    loader->on("securityError", fail);
    // Bound to the loader, not owning it: a listener that held its own
    // loader would keep both alive for ever.
    loader->addEventListener("complete", platform::callable_fn(loader, [out, l = loader.get()](Event& e) {
                               out->events.push_back(e.type());
                               out->body = l->data()->toString();
                             }));
    loader->load(req);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return out->done(); }, timeoutMs)) << req.url;
    return out;
  }

  std::string url(const std::string& path) const { return server_.baseUrl() + path; }

  std::string root_;
  LoopbackServer server_;
};
}  // namespace

TEST_F(LoopbackServerTest, ServesFilesWithStatusHeadersAndProgressBeforeComplete) {
  auto out = load(URLRequest(url("/material/90/0000/c.z")));
  ASSERT_GE(out->events.size(), 3u);
  EXPECT_EQ(out->events.front(), "httpResponseStatus");
  EXPECT_EQ(out->events[1], "progress");
  EXPECT_EQ(out->events.back(), "complete");
  EXPECT_EQ(out->status, 200);
  EXPECT_EQ(out->header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(out->body.size(), 100000u);
  EXPECT_EQ(out->progress.back(), std::make_pair(100000.0, 100000.0));

  auto json = load(URLRequest(url("/material/a.json?x=1")));
  EXPECT_EQ(json->header("content-type"), "application/json");
  EXPECT_EQ(json->body, R"({"errId":0})");
  EXPECT_EQ(server_.requests().back().query, "x=1");
}

TEST_F(LoopbackServerTest, FaultsGiveHttpStatusesOrIoErrorsExactlyOnce) {
  server_.setFault("/material/404", LoopbackServer::Fault::NotFound);
  server_.setFault("/material/500", LoopbackServer::Fault::ServerError);
  server_.setFault("/material/90", LoopbackServer::Fault::Truncate);
  server_.setFault("/stall", LoopbackServer::Fault::Stall);
  struct Case {
    std::string path;
    std::string ending;
    int status;
  };
  std::vector<Case> cases = {
      {"/material/404/c.z", "complete", 404},
      {"/material/500/c.z", "complete", 500},
      {"/material/missing.json", "complete", 404},
      {"/material/90/0000/c.z", "ioError", 200},
      {"/stall/x", "ioError", 0},
  };
  for (const auto& c : cases) {
    // Only the stalled request gets a short idle time-out: a busy machine
    // can make the others slow, never make them fail.
    URLRequest req(url(c.path));
    if (c.path == "/stall/x") req.idleTimeout = 300;
    auto out = load(req);
    EXPECT_EQ(out->events.back(), c.ending) << c.path;
    EXPECT_EQ(out->status, c.status) << c.path;
    // Nothing arrives after the end.
    RunLoop::main().runUntil([] { return false; }, 50);
    EXPECT_EQ(out->events.back(), c.ending) << c.path;
    EXPECT_EQ(std::count(out->events.begin(), out->events.end(), c.ending), 1) << c.path;
    if (c.ending == "ioError") {
      EXPECT_EQ(out->errorId, 2032) << c.path;
    }
  }
}

TEST_F(LoopbackServerTest, ARefusedConnectionIsAnIoError) {
  LoopbackServer other;
  int port = other.start();
  other.stop();
  auto out = load(URLRequest("http://127.0.0.1:" + std::to_string(port) + "/x"));
  EXPECT_EQ(out->events, std::vector<std::string>{"ioError"});
}

TEST_F(LoopbackServerTest, PostsCarryBodyTypeAndOrderedHeaders) {
  server_.route("POST", "/echo", [](const LoopbackServer::Request& r) {
    LoopbackServer::Reply reply;
    reply.contentType = "application/json";
    reply.body = R"({"got":")" + r.body + R"("})";
    return reply;
  });
  URLRequest req(url("/echo"));
  req.method = URLRequest::POST;
  req.data = ByteArray::fromString("payload");
  req.contentType = "application/octet-stream";
  req.requestHeaders = {{"X-TOKEN-ID", "t1"}, {"X-Second", "2"}};
  auto out = load(req);
  EXPECT_EQ(out->body, R"({"got":"payload"})");
  auto seen = server_.requests().back();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(seen.header("X-TOKEN-ID"), "t1");
  EXPECT_FALSE(seen.hasHeader("Expect"));
}

TEST_F(LoopbackServerTest, RedirectsAreFollowedOnlyWhenAllowed) {
  server_.route("GET", "/moved", [this](const LoopbackServer::Request&) {
    LoopbackServer::Reply r;
    r.status = 302;
    r.headers = {{"Location", url("/material/a.json")}};
    return r;
  });
  auto followed = load(URLRequest(url("/moved")));
  EXPECT_EQ(followed->status, 200);
  EXPECT_EQ(followed->body, R"({"errId":0})");
  URLRequest stay(url("/moved"));
  stay.followRedirects = false;
  auto kept = load(stay);
  EXPECT_EQ(kept->status, 302);
}

TEST_F(LoopbackServerTest, FilesOutsideTheServedFolderAreNotReachable) {
  for (const char* path :
       {"/material/../secret.txt", "/material/%2e%2e/secret.txt", "/material/..%2fsecret.txt"}) {
    auto out = load(URLRequest(url(path)));
    EXPECT_NE(out->body, "secret") << path;
    EXPECT_EQ(out->status, 404) << path;
  }
}

TEST_F(LoopbackServerTest, HeldRequestsCountWhatRunsAtOnce) {
  server_.holdRequests("/material/a");
  std::vector<std::shared_ptr<URLLoader>> loaders;
  int completes = 0;
  for (int i = 0; i < 4; ++i) {
    auto l = std::make_shared<URLLoader>();
    l->on("complete", [&](Event&) { ++completes; });
    l->load(URLRequest(url("/material/a.json")));
    loaders.push_back(l);
  }
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return server_.heldCount() == 4; }));
  EXPECT_EQ(server_.inFlight(), 4);
  EXPECT_EQ(completes, 0);
  server_.releaseHeld();
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return completes == 4; }));
  EXPECT_EQ(server_.maxInFlight(), 4);
  EXPECT_EQ(server_.countRequests("/material/a.json"), 4u);
}

namespace {

// A client's connection to the server, made with plain sockets.
struct RawConnection {
  int fd = -1;
  explicit RawConnection(int port) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval limit{10, 0};  // a test that goes wrong ends instead of hanging
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ~RawConnection() {
    if (fd >= 0) ::close(fd);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  void send(const std::string& bytes) const { ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size())); }
  // Whether the server has closed its end: the end of the stream is there to read.
  bool closedByServer() const {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return false;
    char c;
    return ::recv(fd, &c, 1, MSG_DONTWAIT) == 0;
  }
};

}  // namespace

// A connection that has sent no request (a client's idle keep-alive or
// speculative connection), or only part of one, is closed by stop() itself,
// at once; stop() does not wait out the read time-out on it.
TEST_F(LoopbackServerTest, StoppingClosesTheConnectionsThatWaitForARequest) {
  RawConnection idle(server_.port());
  RawConnection halfway(server_.port());
  ASSERT_GE(idle.fd, 0);
  ASSERT_GE(halfway.fd, 0);
  halfway.send("GET /material/a.json HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  ASSERT_TRUE(server_.waitForConnections(2));
  EXPECT_EQ(server_.openConnections(), 2);

  const auto before = std::chrono::steady_clock::now();
  server_.stop();
  EXPECT_EQ(server_.closedByStop(), 2);
  EXPECT_EQ(server_.openConnections(), 0);
  EXPECT_TRUE(idle.closedByServer());
  EXPECT_TRUE(halfway.closedByServer());
  // Far below the five-second read time-out, however busy the machine.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(4));

  // Serving again after a stop: a whole request is answered as before.
  server_.start();
  auto out = load(URLRequest(url("/material/a.json")));
  EXPECT_EQ(out->body, R"({"errId":0})");
}

// A request being answered is not cut by the stop that ends the idle ones.
TEST_F(LoopbackServerTest, StoppingLetsTheRequestBeingAnsweredEnd) {
  server_.holdRequests("/material/a.json");
  RawConnection client(server_.port());
  ASSERT_GE(client.fd, 0);
  client.send("GET /material/a.json HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n");
  ASSERT_TRUE(server_.waitForHeld(1));
  server_.stop();  // ends the hold: the request is answered, then closed
  EXPECT_EQ(server_.closedByStop(), 0);
  std::string reply;
  char buffer[4096];
  for (ssize_t n; (n = ::recv(client.fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, size_t(n));
  EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
}
