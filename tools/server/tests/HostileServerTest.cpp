// The runtime's HTTP client against the stand-in playing a hostile or broken
// server: every load ends once, with one clear error, holding no more of the
// reply than its cap.
//
// Short limits are set on the hostile request only, and they can only trip
// on a server that is really stalling: a busy machine makes such a load end
// later, never a healthy one fail. Time is never asserted from above; what
// the client held is read from its own counter.

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/core/RunLoop.h"
#include "platform/runtime/ErrorEvent.h"
#include "platform/runtime/HTTPStatusEvent.h"
#include "platform/runtime/HttpClient.h"
#include "platform/runtime/URLLoader.h"
#include "tools/server/LoopbackServer.h"

using namespace platform;
using tools::LoopbackServer;
using Fault = LoopbackServer::Fault;

namespace {

// Real time from a clock that never jumps back. The run loop's own clock is set to manual in these
// tests and cannot tell how long a server really stalled.
double wallMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// All that one load showed: the events in order of arrival and the values read from them.
// responseUrl and status come from the last status event, errorId and detail from the last error.
struct Outcome {
  std::vector<std::string> events;
  int status = 0;
  std::string responseUrl;
  std::string body;
  int errorId = 0;
  std::string detail;
  double elapsedMs = 0;
  size_t peakHeld = 0;
  // Counts the three events that can end a load. Tests expect exactly 1, so both a load that ends
  // twice and one that never ends are caught.
  int ends() const {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [](const std::string& e) {
      return e == "complete" || e == "ioError" || e == "securityError";
    }));
  }
  bool done() const { return ends() > 0; }
};

class HostileServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().useManualClock();
    // The process id keeps test processes running side by side out of each other's folders.
    root_ = std::string(ANIMORA_TEST_OUTPUT_DIR) + "/hostile-" + std::to_string(::getpid());
    std::filesystem::create_directories(root_);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the server can serve it.
    std::ofstream(root_ + "/a.json") << R"({"errId":0})";
    server_.serveDirectory("/material", root_);
    server_.start();
  }
  void TearDown() override {
    server_.stop();
    RunLoop::main().reset();
  }

  // Loads until the load ends (the wait is only a guard against a hang) and
  // a little longer, so that a second ending would show.
  Outcome load(const URLRequest& req) {
    // The listeners share the outcome by pointer and the caller gets a copy, so an event after the
    // return cannot change what a test is looking at.
    auto out = std::make_shared<Outcome>();
    auto loader = std::make_shared<URLLoader>();
    loader->addEventListener("httpResponseStatus", callable_fn(loader, [out](Event& e) {
                               auto& s = static_cast<HTTPStatusEvent&>(e);
                               out->events.push_back(e.type());
                               out->status = s.status();
                               out->responseUrl = s.responseURL();
                             }));
    // One listener serves both error events; the recorded type tells them apart.
    Listener fail = callable_fn(loader, [out](Event& e) {
      auto& err = static_cast<ErrorEvent&>(e);
      out->events.push_back(e.type());
      out->errorId = err.errorID();
      out->detail = err.detail();
    });
    loader->addEventListener("ioError", fail);
    loader->addEventListener("securityError", fail);
    // A raw pointer, because a shared one inside the loader's own listener would keep the loader
    // alive for ever. The local loader outlives the waits below.
    loader->addEventListener("complete", callable_fn(loader, [out, l = loader.get()](Event& e) {
                               out->events.push_back(e.type());
                               out->body = l->data()->toString();
                             }));
    // The peak counter belongs to the client shared by the process, so it starts afresh for each
    // load; otherwise an earlier, larger reply would be reported here.
    HttpClient::instance().resetPeakHeldBytes();
    double start = wallMs();
    loader->load(req);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return out->done(); }, 60000)) << req.url;
    out->elapsedMs = wallMs() - start;
    RunLoop::main().runUntil([] { return false; }, 50);
    out->peakHeld = HttpClient::instance().peakHeldBytes();
    // However the load ended, the client must have let go of its buffers by now, even though the
    // loader itself still exists.
    EXPECT_EQ(HttpClient::instance().heldBytes(), 0u);
    return *out;
  }

  std::string url(const std::string& path) const { return server_.baseUrl() + path; }

  std::string root_;
  LoopbackServer server_;
};

// Compresses in a single call, which is enough because deflateBound gives room for the worst case;
// the string is then cut to the length really written.
std::string gzipOf(const std::string& plain) {
  z_stream z{};
  // In zlib, 15 asks for the largest window and the added 16 for a gzip header and trailer in
  // place of the zlib ones.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, plain.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

// A byte, a header line or a "102 Processing" every 100 ms: each one keeps
// the idle time-out from tripping, so the time limit and the minimum rate
// must end the load.
TEST_F(HostileServerTest, TrickledRepliesEndAtTheTimeLimitOrTheMinimumRate) {
  server_.setFault("/trickle/body", Fault::TrickleBody);
  server_.setFault("/trickle/headers", Fault::TrickleHeaders);
  server_.setFault("/trickle/processing", Fault::TrickleProcessing);
  struct Row {
    const char* path;
    bool byRate;
  };
  // Each kind of trickle is run twice, first against the total time limit and then against the
  // minimum rate, so that each limit is shown to work without the other.
  for (Row row : {Row{"/trickle/body", false}, Row{"/trickle/headers", false}, Row{"/trickle/processing", false},
                  Row{"/trickle/body", true}, Row{"/trickle/headers", true}, Row{"/trickle/processing", true}}) {
    URLRequest req(url(row.path));
    std::string expected;
    double limit = 0;
    if (row.byRate) {
      req.minTransferRate = 2000;
      // 2000 bytes/s over a window of 350 ms means 700 bytes, while one byte every 100 ms brings
      // only 3 or 4, so the rate is missed by far.
      req.rateWindow = limit = 350;
      expected = "slower than 2000 bytes/s over 350 ms";
    } else {
      req.totalTimeout = limit = 350;
      expected = "not finished within the time limit of 350 ms";
    }
    Outcome out = load(req);
    SCOPED_TRACE(std::string(row.path) + (row.byRate ? " by rate" : " by time"));
    EXPECT_EQ(out.ends(), 1);
    EXPECT_EQ(out.events.back(), "ioError");
    EXPECT_EQ(out.errorId, URLLoader::STREAM_ERROR);
    EXPECT_EQ(out.detail, expected);
    // Checked from below only: ending early would be wrong, ending late may just mean a busy
    // machine.
    EXPECT_GE(out.elapsedMs, limit);
    EXPECT_LE(out.peakHeld, 16384u);  // one small buffer: the 1000000 announced bytes are not reserved
  }
  // The header block never ended: no status was ever reported.
  URLRequest req(url("/trickle/headers"));
  req.totalTimeout = 200;
  // Comparing the whole list also proves that no status event came before the error.
  EXPECT_EQ(load(req).events, std::vector<std::string>{"ioError"});
}

TEST_F(HostileServerTest, EndlessAndInflatingRepliesStopAtTheSizeCap) {
  // 1 << 20 is 1048576, the number the error text below must quote.
  const size_t cap = 1 << 20;
  server_.setFault("/endless", Fault::EndlessChunked);
  server_.setFault("/bomb", Fault::TransferGzipBomb);
  // An ordinary reply of 3 MB, three times the cap, so the cap is also tested on a server that
  // does nothing odd.
  server_.route("GET", "/big", [](const LoopbackServer::Request&) {
    return LoopbackServer::Reply{200, "application/octet-stream", std::string(3 << 20, 'b'), {}};
  });
  for (const char* path : {"/endless", "/bomb", "/big"}) {
    SCOPED_TRACE(path);
    URLRequest req(url(path));
    req.maxReplySize = cap;
    Outcome out = load(req);
    EXPECT_EQ(out.ends(), 1);
    EXPECT_EQ(out.events.back(), "ioError");
    EXPECT_EQ(out.detail, "reply larger than the limit of 1048576 bytes");
    // The overflow has to be noticed before the data is stored: holding even one piece beyond the
    // cap would fail here.
    EXPECT_LE(out.peakHeld, cap);
  }
  // The bomb's 2 MB are inflated on the way (the cap counts what they give).
  URLRequest bomb(url("/bomb"));
  // 8 << 20 is 8388608, more than the 2 MB that cross the wire, so this error can only come from
  // counting the inflated bytes.
  bomb.maxReplySize = 8 << 20;
  EXPECT_EQ(load(bomb).detail, "reply larger than the limit of 8388608 bytes");

  // An announced length over the cap is refused before any of it is held.
  URLRequest big(url("/big"));
  big.maxReplySize = cap;
  Outcome out = load(big);
  EXPECT_EQ(out.peakHeld, 0u);
  // The refusal comes from the headers alone, so not even a status event is reported.
  EXPECT_EQ(out.events, std::vector<std::string>{"ioError"});

  // Exactly the cap is still a reply.
  URLRequest fits(url("/big"));
  // Set to the exact length of the reply, 3145728 bytes: the limit itself is allowed and only more
  // than that is an error.
  fits.maxReplySize = 3 << 20;
  Outcome whole = load(fits);
  EXPECT_EQ(whole.events.back(), "complete");
  EXPECT_EQ(whole.body.size(), size_t(3) << 20);
  EXPECT_EQ(whole.peakHeld, size_t(3) << 20);  // one buffer, filled exactly
}

// A Content-Encoding is the material's own business: it arrives as sent,
// never inflated.
TEST_F(HostileServerTest, AContentEncodedBombArrivesAsItsCompressedBytes) {
  // 16 MB of zeros shrink to a small fraction of the 1 MB cap set below. Had the client inflated
  // them, the load would have ended with the size error.
  std::string packed = gzipOf(std::string(16 << 20, '\0'));
  // packed is captured by reference, so requests to this route may only be made while the test
  // body runs.
  server_.route("GET", "/packed", [&](const LoopbackServer::Request&) {
    return LoopbackServer::Reply{200, "application/octet-stream", packed, {{"Content-Encoding", "gzip"}}};
  });
  URLRequest req(url("/packed"));
  req.maxReplySize = 1 << 20;
  Outcome out = load(req);
  EXPECT_EQ(out.events.back(), "complete");
  EXPECT_EQ(out.body, packed);
  EXPECT_LE(out.peakHeld, packed.size());
}

TEST_F(HostileServerTest, ResetsAndBrokenChunkedRepliesEndWithOneError) {
  server_.setFault("/reset", Fault::Reset);
  server_.setFault("/broken", Fault::BrokenChunked);
  // Only the last event is compared, because a broken body can follow a good header block whose
  // status was already reported.
  for (const char* path : {"/reset", "/broken"}) {
    Outcome out = load(URLRequest(url(path)));
    EXPECT_EQ(out.ends(), 1) << path;
    EXPECT_EQ(out.events.back(), "ioError") << path;
    EXPECT_EQ(out.errorId, URLLoader::STREAM_ERROR) << path;
  }
}

TEST_F(HostileServerTest, OnlyRedirectStatusesAreFollowedAndTheFinalStatusIsReported) {
  for (int status : {301, 302, 303, 307, 308}) {
    std::string s = std::to_string(status);
    server_.setRedirect("/to-json/" + s, {status, "/material/a.json"});
    server_.setRedirect("/to-missing/" + s, {status, "/material/missing.json"});
  }
  // These also lie in the 3xx range and carry a target, yet must be handed over as they are; a
  // test for "300 to 399" in the client would fail here.
  for (int status : {300, 305, 399}) {
    std::string s = std::to_string(status);
    server_.setRedirect("/not-followed/" + s, {status, "/material/missing.json"});
  }
  for (int status : {301, 302, 303, 307, 308}) {
    std::string s = std::to_string(status);
    SCOPED_TRACE(status);
    Outcome ok = load(URLRequest(url("/to-json/" + s)));
    EXPECT_EQ(ok.events.front(), "httpResponseStatus");
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.responseUrl, url("/material/a.json"));
    EXPECT_EQ(ok.body, R"({"errId":0})");
    EXPECT_EQ(ok.ends(), 1);
    // The redirect's own status stays hidden: one status event per load, and it belongs to the
    // final address.
    EXPECT_EQ(std::count(ok.events.begin(), ok.events.end(), "httpResponseStatus"), 1);
    Outcome missing = load(URLRequest(url("/to-missing/" + s)));
    EXPECT_EQ(missing.status, 404);
    // A 404 is still a finished reply: it ends with "complete", and the caller has to look at the
    // status.
    EXPECT_EQ(missing.events.back(), "complete");
  }
  // The followed redirects above did reach /material, so the log is emptied for the count below to
  // cover the unfollowed ones alone.
  server_.clearRequests();
  for (int status : {300, 305, 399}) {
    SCOPED_TRACE(status);
    Outcome out = load(URLRequest(url("/not-followed/" + std::to_string(status))));
    EXPECT_EQ(out.status, status);
    EXPECT_EQ(out.body, "<html><body><h1>Moved</h1></body></html>");
  }
  EXPECT_EQ(server_.countRequests("/material"), 0u);
}

TEST_F(HostileServerTest, RedirectsWithoutATargetAreFinalAndBadTargetsEndWithOneError) {
  // An empty target gives a redirect status that leads nowhere, so the client has to treat the
  // reply as final. The first server entry sends a small page with it, the second an empty body.
  server_.setRedirect("/moved-page", {302, ""});
  server_.setRedirect("/moved-empty", {302, "", false, true});
  server_.setRedirect("/loop", {302, "/loop"});
  server_.setRedirect("/ftp", {301, "ftp://127.0.0.1/x"});
  // The third value sends the client to the server's other host name, which the responseUrl check
  // below confirms.
  server_.setRedirect("/elsewhere", {307, "/material/a.json", true});

  Outcome page = load(URLRequest(url("/moved-page")));
  EXPECT_EQ(page.status, 302);
  EXPECT_EQ(page.body, "<html><body><h1>Moved</h1></body></html>");
  Outcome empty = load(URLRequest(url("/moved-empty")));
  EXPECT_EQ(empty.status, 302);
  EXPECT_EQ(empty.events.back(), "complete");
  EXPECT_EQ(empty.body, "");

  Outcome loop = load(URLRequest(url("/loop")));
  EXPECT_EQ(loop.events, std::vector<std::string>{"ioError"});
  EXPECT_EQ(loop.detail, "more than 5 redirects");
  // The first request and 5 followed redirects make 6; the sixth redirect is the one that is
  // refused.
  EXPECT_EQ(server_.countRequests("/loop"), 6u);
  Outcome ftp = load(URLRequest(url("/ftp")));
  // A refused target ends in an error without a status event, so the 301 is not mistaken for a
  // final answer.
  EXPECT_EQ(ftp.events, std::vector<std::string>{"ioError"});
  EXPECT_EQ(ftp.detail, "redirect to a scheme that is not allowed: ftp");

  Outcome other = load(URLRequest(url("/elsewhere")));
  EXPECT_EQ(other.status, 200);
  EXPECT_EQ(other.responseUrl, server_.otherHostUrl() + "/material/a.json");

  URLRequest stay(url("/elsewhere"));
  // With following switched off, the 307 itself is the answer and its target must not be asked for
  // at all.
  stay.followRedirects = false;
  server_.clearRequests();
  Outcome kept = load(stay);
  EXPECT_EQ(kept.status, 307);
  EXPECT_EQ(server_.countRequests("/material"), 0u);
}

TEST_F(HostileServerTest, A303GoesOnAsAGetAndA307KeepsTheMethodAndBody) {
  // The empty method lets the route answer GET and POST alike. It sends back what it received, so
  // the reply shows how the client changed the request.
  server_.route("", "/echo", [](const LoopbackServer::Request& r) {
    return LoopbackServer::Reply{200, "text/plain", r.method + ":" + r.body, {}};
  });
  server_.setRedirect("/post-303", {303, "/echo"});
  server_.setRedirect("/post-307", {307, "/echo"});
  // After a 303 the method turns to GET and the body is dropped, leaving "GET:"; after a 307 both
  // are repeated, giving "POST:payload".
  for (auto [path, answer] : {std::pair{"/post-303", "GET:"}, std::pair{"/post-307", "POST:payload"}}) {
    URLRequest req(url(path));
    req.method = URLRequest::POST;
    req.data = ByteArray::fromString("payload");
    req.contentType = "application/octet-stream";
    EXPECT_EQ(load(req).body, answer) << path;
  }
}

TEST_F(HostileServerTest, LimitsAreCopiedFromTheDefaultsWhenARequestIsMade) {
  double before = URLRequestDefaults::totalTimeout;
  URLRequestDefaults::totalTimeout = 123;
  URLRequest made(url("/x"));
  // The default is global, so it is put back before the first check and no later test sees 123. It
  // also means that made can only show 123 if it took its own copy.
  URLRequestDefaults::totalTimeout = before;
  EXPECT_EQ(made.totalTimeout, 123);
  EXPECT_EQ(URLRequest(url("/x")).totalTimeout, before);
  EXPECT_EQ(URLRequest().maxReplySize, 128.0 * 1024 * 1024);
  made.setProperty("maxReplySize", Value(10));
  // Setting the property by name must reach the same field that the client's limit is read from in
  // the tests above.
  EXPECT_EQ(made.maxReplySize, 10);
}
