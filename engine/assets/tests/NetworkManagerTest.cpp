/*
 * Runs the shared NetworkManager against a loopback HTTP server and checks what a caller can
 * observe: callbacks, queue counters, cache entries and the requests the server received. GET
 * loads wait in a queue that a run-loop timer starts in batches, while posts skip the queue. Time
 * therefore moves in two ways: advance() steps the run loop's clock and so the queue, and
 * waitFor() lets real socket traffic arrive. A typical test queues loads, advances the clock by
 * 100 to start them, waits for the replies, then waits a little longer to show that nothing else
 * comes. The manager is one object shared by all tests, so settings and listeners have to be put
 * back between them.
 */
#include <gtest/gtest.h>

#include "engine/assets/NetworkManager.h"
#include "engine/assets/StorageManager.h"
#include "engine/assets/tests/AssetsTestSupport.h"
#include "engine/model/ConfigInfo.h"
#include "platform/runtime/ErrorEvent.h"
#include "platform/runtime/HttpClient.h"
#include "platform/runtime/PNGCodec.h"
#include "platform/runtime/XML.h"
#include "platform/scene/classic/Bitmap.h"

using platform::ByteArray;
using platform::Value;
using tarvine::NetworkManager;
using tarvine::StorageManager;
using tools::LoopbackServer;

namespace tarvine {
// Reaches the request queue's private handlers.
struct NetworkManagerProbe {
  // The forwarders take the manager as an argument, so a test can hand a handler an event that no
  // request produced.
  static void onError(NetworkManager& n, platform::Event& e) { n.onError(e); }
  static void loading(NetworkManager& n, platform::Event& e) { n.loading(e); }
  // The optional keeps a missing header apart from one that is present but empty.
  static std::optional<std::string> getHttpHeader(const std::vector<platform::URLRequestHeader>& h,
                                                  const std::string& name) {
    return NetworkManager::getHttpHeader(h, name);
  }
};
}  // namespace tarvine

namespace {

// Everything one request reported. The callbacks keep what they write to
// alive themselves, so a late reply never writes into a finished test.
struct Calls {
  // One heap record is shared by a Calls object and the callbacks it hands out. Copying a Calls
  // shares the record too, so two copies count as the same request.
  struct Seen {
    std::vector<double> progress;
    std::vector<Value> results;
  };
  std::shared_ptr<Seen> seen = std::make_shared<Seen>();
  // A const accessor can return a mutable vector because const covers the pointer, not the record
  // it points to.
  std::vector<double>& progress() const { return seen->progress; }
  std::vector<Value>& results() const { return seen->results; }
  NetworkManager::ProgressFn onProgress() {
    // The init-capture copies the shared_ptr. Capturing this instead would leave the callback with
    // a dangling pointer once a local Calls goes out of scope.
    return [seen = seen](double r) { seen->progress.push_back(r); };
  }
  NetworkManager::CompleteFn onComplete() {
    return [seen = seen](const Value& v) { seen->results.push_back(v); };
  }
  // True from the first completion on, so it cannot show that there was just one. Tests that care
  // compare results().size() after waiting longer.
  bool done() const { return !seen->results.empty(); }
};

// The JSON default suits most routes. Tests of decoding pass their own type, since the content
// type takes part in choosing the decoder.
LoopbackServer::Reply reply(std::string body, std::string type = "application/json") {
  LoopbackServer::Reply r;
  r.body = std::move(body);
  r.contentType = std::move(type);
  return r;
}

// Adds to the server fixture a known starting state for the shared manager and a set of routes
// that echo their own path, so a result can be matched to the request that asked for it.
class NetworkManagerTest : public assets_test::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    // An empty list means no explicit hosts: the login header then follows the service addresses
    // in ConfigInfo, which the next line resets as well. Both steps are needed, or a host from an
    // earlier test could still receive the header.
    net.setTokenHosts({});
    tarvine::ConfigInfo::resetInstance();
    for (const char* path : {"/list/a", "/list/b", "/list/c", "/list/d", "/list/e", "/fast"}) {
      // The std::string copy is captured by value, so the route owns its path after the loop ends,
      // and it lets the literals below be joined with +.
      std::string p = path;
      server.route("GET", p, [p](const LoopbackServer::Request&) {
        return reply(R"({"errId":0,"path":")" + p + "\"}");
      });
    }
  }
  // Bound once per test. It stays valid across resetWorld(), which resets the same object instead
  // of replacing it.
  NetworkManager& net = NetworkManager::instance();
};

}  // namespace

// Follows five loads through two batches: three start when the timer fires, and the other two wait
// until the whole first batch is finished, even though one slot frees early.
TEST_F(NetworkManagerTest, GetsStartThreeAtATimeOnTheTimerAndTheRestAfterTheLastFinishes) {
  server.holdRequests("/list");
  // The sized constructor builds each element separately, so each has its own record. Filling the
  // vector with copies of one Calls would make all five share a record.
  std::vector<Calls> calls(5);
  const char* paths[] = {"/fast", "/list/b", "/list/c", "/list/d", "/list/e"};
  for (int i = 0; i < 5; ++i) net.loadUrl(url(paths[i]), calls[i].onProgress(), calls[i].onComplete());
  for (auto& c : calls) EXPECT_EQ(c.progress(), std::vector<double>{0});  // before the call returned
  EXPECT_EQ(net.waitingCount(), 5u);

  // 99 is one short of the queue's delay of 100. The wait after it has a condition that is never
  // true, so it simply gives a stray request time to reach the server before the count is checked.
  platform::RunLoop::main().advance(99);
  waitFor([] { return false; }, 30);
  EXPECT_EQ(server.requests().size(), 0u);
  // Completes the 100, and the timer starts the first batch of three within this call.
  platform::RunLoop::main().advance(1);
  EXPECT_EQ(net.runningCount(), 3);
  // /fast is not under the held prefix and gets its answer, while /list/b and /list/c stay open.
  // That takes the running count from 3 to 2.
  ASSERT_TRUE(waitFor([&] { return calls[0].done() && server.heldCount() == 2; }));
  // One of the three finished quickly; still nothing else starts.
  EXPECT_EQ(net.runningCount(), 2);
  // Five more timer delays pass with a slot free. The request count stays at 3 because the timer
  // is stopped until the batch is over.
  platform::RunLoop::main().advance(500);
  waitFor([] { return false; }, 30);
  EXPECT_EQ(server.requests().size(), 3u);
  EXPECT_FALSE(net.timerRunning());

  server.releaseHeld();
  // Set before the second batch starts, so /list/d can finish while /list/e stays open and can be
  // seen in flight.
  server.holdRequests("/list/e");
  ASSERT_TRUE(waitFor([&] { return calls[1].done() && calls[2].done(); }));
  // The last load of the batch to finish restarts the timer. The remaining two then wait a full
  // delay of 100 again, which the 99 + 1 steps below show.
  EXPECT_TRUE(net.timerRunning());
  platform::RunLoop::main().advance(99);
  waitFor([] { return false; }, 30);
  EXPECT_EQ(server.requests().size(), 3u);
  platform::RunLoop::main().advance(1);
  ASSERT_TRUE(waitFor([&] { return calls[3].done() && server.heldCount() == 1; }));
  EXPECT_LE(server.maxInFlight(), 3);
  server.releaseHeld();
  ASSERT_TRUE(waitFor([&] { return calls[4].done(); }));
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(calls[i].results().size(), 1u);
    // The echoed path proves that each callback got the reply to its own URL, whatever order the
    // replies came in.
    EXPECT_EQ(calls[i].results()[0].get("path").toString(), paths[i]);
    EXPECT_EQ(calls[i].progress().back(), 1);
  }
}

// Loads a URL once with caching on, stops the server, then reads the same URL back through both
// loadUrl and loadStorageDataByUrl.
TEST_F(NetworkManagerTest, CachedRepliesAnswerWithoutTheServer) {
  Calls first;
  // The last argument asks for caching. The raw reply is then kept in the "network" domain with
  // the full URL as its id.
  net.loadUrl(url("/list/a"), first.onProgress(), first.onComplete(), true);
  ASSERT_TRUE(advanceUntil([&] { return first.done(); }));
  auto& storage = StorageManager::instance();
  ASSERT_TRUE(storage.getByteArray(url("/list/a"), "network"));
  EXPECT_EQ(storage.getTimestamp(url("/list/a")), 0);

  // With the server gone, any answer from here on can come only from storage.
  server.stop();
  Calls again;
  net.loadUrl(url("/list/a"), again.onProgress(), again.onComplete(), true);
  // A cached answer is still asynchronous: the callback does not run inside loadUrl but on the
  // next step of the run loop. The request never joins the queue and reports no progress.
  EXPECT_FALSE(again.done());
  EXPECT_EQ(net.waitingCount(), 0u);
  platform::RunLoop::main().advance(1);
  ASSERT_EQ(again.results().size(), 1u);
  EXPECT_TRUE(again.progress().empty());
  EXPECT_EQ(again.results()[0].get("path").toString(), "/list/a");
  EXPECT_EQ(net.runningCount(), 0);

  Calls stored;
  // This call does answer before it returns, so no clock step is needed. A URL that is not stored
  // gives one null result, not silence.
  net.loadStorageDataByUrl(url("/list/a"), stored.onComplete());
  ASSERT_EQ(stored.results().size(), 1u);
  EXPECT_EQ(stored.results()[0].get("path").toString(), "/list/a");
  Calls none;
  net.loadStorageDataByUrl(url("/never"), none.onComplete());
  ASSERT_EQ(none.results().size(), 1u);
  EXPECT_TRUE(none.results()[0].isNull());
}

// Checks four ways to fail. Each must complete once with an object holding errId and errMsg, and
// leave nothing in the cache although caching was asked for.
TEST_F(NetworkManagerTest, FailuresGiveOneErrorObjectAndAreNeverCached) {
  server.setFault("/404", LoopbackServer::Fault::NotFound);
  server.setFault("/500", LoopbackServer::Fault::ServerError);
  server.setFault("/cut", LoopbackServer::Fault::Truncate);
  server.setFault("/stall", LoopbackServer::Fault::Stall);
  // The 5002-byte body gives the truncating fault something to cut, so the reply breaks off after
  // it has begun.
  server.route("GET", "/cut/x.json",
               [](const LoopbackServer::Request&) { return reply(std::string(5000, ' ') + "{}"); });
  struct Case {
    std::string path;
    int errId;
    std::string msgStart;
  };
  std::vector<Case> cases = {
      {"/404/x.json", 404, "http request error! status:=404, url=" + url("/404/x.json")},
      {"/500/x.json", 500, "http request error! status:=500, url=" + url("/500/x.json")},
      {"/cut/x.json", 2032, "IO error: Error #2032: Stream Error. URL: " + url("/cut/x.json")},
      {"/stall/x.json", 2032, "IO error: Error #2032: Stream Error. URL: " + url("/stall/x.json")},
  };
  // Counts the manager's own ioError events, which are raised for broken streams but not for HTTP
  // error statuses.
  int ioEvents = 0;
  auto listener = net.on("ioError", [&](platform::Event&) { ++ioEvents; });
  for (const auto& c : cases) {
    Calls calls;
    {
      // Only the stalled request waits a short idle time-out.
      assets_test::RequestLimits limits;
      // The idle time-out is a static default shared by requests, so it is changed only for the
      // case that has to run into it. The 400 fits within the 3000 that the wait below allows.
      if (c.path.rfind("/stall/", 0) == 0) platform::URLRequestDefaults::idleTimeout = 400;
      net.loadUrl(url(c.path), calls.onProgress(), calls.onComplete(), true);
    }
    ASSERT_TRUE(advanceUntil([&] { return calls.done(); }, 3000)) << c.path;
    // Keeps both real time and the clock going after the first result, so a second completion for
    // the same failure would be caught by the size check.
    waitFor([] { return false; }, 30);
    platform::RunLoop::main().advance(200);
    ASSERT_EQ(calls.results().size(), 1u) << c.path;
    const Value& err = calls.results()[0];
    EXPECT_EQ(err.get("errId").toInt32(), c.errId) << c.path;
    // rfind with position 0 is a starts-with test: it gives 0 on a match at the front and npos
    // otherwise.
    EXPECT_EQ(err.get("errMsg").toString().rfind(c.msgStart, 0), 0u) << err.get("errMsg").toString();
    if (c.errId == 2032) {
      // Stream failures are compared in full. Their message names the URL twice, once in the
      // stream error's own text and once in the suffix the manager adds.
      EXPECT_EQ(err.get("errMsg").toString(), c.msgStart + ", url=" + url(c.path));
    }
    EXPECT_FALSE(StorageManager::instance().checkValue(url(c.path), "network")) << c.path;
  }
  // One event each for /cut and /stall. The 404 and 500 replies arrived whole and raised none.
  EXPECT_EQ(ioEvents, 2);
  // The listener writes to a local counter by reference, and net outlives the test, so it has to
  // be removed before returning.
  net.removeEventListener("ioError", listener);
}

// Shows the order in which the decoder is chosen: a known extension or content type decides first,
// and the first bytes are looked at only when those say nothing useful.
TEST_F(NetworkManagerTest, RepliesDecodeByExtensionContentTypeAndFirstBytes) {
  // A byte order mark, a newline and a space are skipped before the first byte is examined, so
  // this text/plain reply is read as JSON. In the next route a leading tab is not skipped, and the
  // reply stays bytes.
  server.route("GET", "/bom",
               [](const LoopbackServer::Request&) { return reply("\xEF\xBB\xBF\n [1,2]", "text/plain"); });
  server.route("GET", "/tab", [](const LoopbackServer::Request&) { return reply("\t{}", "text/plain"); });
  server.route("GET", "/xml",
               [](const LoopbackServer::Request&) { return reply("  <a x=\"1\"/>", "text/xml"); });
  // The body starts like JSON, but the audio type wins and the bytes are handed over as they are.
  // /a.mp3 shows the same for an extension against a text type.
  server.route("GET", "/song",
               [](const LoopbackServer::Request&) { return reply("{not json", "audio/mpeg"); });
  server.route("GET", "/a.mp3", [](const LoopbackServer::Request&) { return reply("[1]", "text/plain"); });
  server.route("GET", "/bad.json", [](const LoopbackServer::Request&) { return reply("{oops"); });
  server.route("GET", "/badxml",
               [](const LoopbackServer::Request&) { return reply("<a><b></a>", "text/xml"); });
  int parseErrors = 0;
  auto listener = net.on("parseError", [&](platform::Event&) { ++parseErrors; });
  // Loads with caching on and returns the first result. The EXPECT does not stop the lambda, so
  // at(0) throws if no result came instead of reading past the end.
  auto load = [&](const std::string& path) {
    Calls c;
    net.loadUrl(url(path), nullptr, c.onComplete(), true);
    EXPECT_TRUE(advanceUntil([&] { return c.done(); })) << path;
    return c.results().at(0);
  };
  EXPECT_EQ(load("/bom").toJson(), "[1,2]");
  EXPECT_TRUE(load("/tab").isBytes());
  Value xml = load("/xml");
  ASSERT_TRUE(xml.as<platform::XML>());
  EXPECT_EQ(xml.as<platform::XML>()->attribute("x"), "1");
  EXPECT_EQ(load("/song").bytes()->toString(), "{not json");
  EXPECT_EQ(load("/a.mp3").bytes()->toString(), "[1]");
  EXPECT_EQ(parseErrors, 0);
  // A reply that arrives but does not parse gives null plus a parseError event, unlike a failed
  // request, which gives an error object.
  EXPECT_TRUE(load("/bad.json").isNull());
  EXPECT_TRUE(load("/badxml").isNull());
  EXPECT_EQ(parseErrors, 2);
  // What did not decode is not kept; what did is.
  EXPECT_FALSE(StorageManager::instance().checkValue(url("/bad.json"), "network"));
  EXPECT_FALSE(StorageManager::instance().checkValue(url("/badxml"), "network"));
  EXPECT_TRUE(StorageManager::instance().checkValue(url("/bom"), "network"));
  net.removeEventListener("parseError", listener);
}

// Reaches one server under two host names, so the same route shows when the X-TOKEN-ID header is
// sent and when it is held back.
TEST_F(NetworkManagerTest, LoginHeaderOnlyReachesFilmServiceHosts) {
  // Echoes both headers back in the body, which makes the result show what went over the wire.
  server.route("GET", "/who", [](const LoopbackServer::Request& r) {
    return reply(R"({"token":")" + r.header("X-TOKEN-ID") + R"(","other":")" + r.header("X-Other") + "\"}");
  });
  // X-Other carries a number and arrives as the text 7. It also serves as the control: it must
  // arrive even when the token does not.
  Value headers = Value::map({{"X-TOKEN-ID", Value("tok")}, {"X-Other", Value(7)}});
  auto ask = [&](const std::string& base) {
    Calls c;
    net.loadUrlRequestHeaders(base + "/who", headers, nullptr, c.onComplete());
    EXPECT_TRUE(advanceUntil([&] { return c.done(); }));
    return c.results().at(0);
  };
  std::string viaIp = server.baseUrl();
  // Same machine and port as viaIp. The two count as different hosts because names are compared as
  // text and not resolved.
  std::string viaName = "http://localhost:" + std::to_string(server.port());
  // Hosts from the configuration's service addresses.
  tarvine::ConfigInfo::instance()->createScriptUrl = viaIp + "/script/create";
  EXPECT_EQ(ask(viaIp).get("token").toString(), "tok");
  EXPECT_EQ(ask(viaName).get("token").toString(), "");
  EXPECT_EQ(ask(viaName).get("other").toString(), "7");
  // An explicit list replaces them.
  net.setTokenHosts({"http://LOCALHOST:" + std::to_string(server.port())});
  EXPECT_EQ(ask(viaName).get("token").toString(), "tok");
  EXPECT_EQ(ask(viaIp).get("token").toString(), "");
  // Right host, wrong port: the port must match too.
  net.setTokenHosts({"http://localhost:1"});
  EXPECT_EQ(ask(viaName).get("token").toString(), "");
}

// Runs one request per configured service address and compares the header the server saw with what
// mayReceiveToken() predicts.
TEST_F(NetworkManagerTest, LoginHeaderNeedsTheServicesSchemeHostAndPort) {
  server.route("GET", "/who", [](const LoopbackServer::Request& r) {
    return reply(R"({"token":")" + r.header("X-TOKEN-ID") + "\"}");
  });
  const std::string port = std::to_string(server.port());
  struct Case {
    std::string service;  // the configured service address
    bool sent;            // whether a request to this server carries the header
  };
  // Scheme, host and port must all agree, and a missing port means the scheme's default. In the
  // row with "@", the text before that sign is user information, so the host is evil.example. The
  // last row has no scheme and matches nothing.
  const Case cases[] = {
      {"http://127.0.0.1:" + port + "/script/create", true},
      {"HTTP://127.0.0.1:" + port, true},
      {"http://127.0.0.1/script/create", false},  // port 80
      {"http://127.0.0.1:1/script/create", false},
      {"https://127.0.0.1:" + port + "/script/create", false},
      {"https://127.0.0.1/script/create", false},  // port 443
      {"http://127.0.0.1:" + port + "@evil.example/", false},
      {"127.0.0.1:" + port, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.service);
    // A new configuration each round leaves only this row's service address to match against.
    tarvine::ConfigInfo::resetInstance();
    tarvine::ConfigInfo::instance()->createScriptUrl = c.service;
    EXPECT_EQ(net.mayReceiveToken(url("/who")), c.sent);
    Calls call;
    net.loadUrlRequestHeaders(url("/who"), Value::map({{"X-TOKEN-ID", Value("tok")}}), nullptr,
                              call.onComplete());
    ASSERT_TRUE(advanceUntil([&] { return call.done(); }));
    // When the header is withheld the request itself still goes out and succeeds; only the header
    // is missing.
    EXPECT_EQ(call.results().at(0).get("token").toString(), c.sent ? "tok" : "");
  }
}

// A header value containing a line break or a zero byte ends the load with error 2032 before
// anything is sent.
TEST_F(NetworkManagerTest, HeaderValuesThatWouldAddLinesFailTheRequest) {
  // The server has to be an allowed host here. Otherwise the header would be dropped and the load
  // would succeed without the value being tested.
  net.setTokenHosts({server.baseUrl()});
  // The explicit length 3 keeps the zero byte inside the last string. Built from the literal
  // alone, it would end after "t".
  for (std::string bad : {std::string("t\r\nX-Admin: 1"), std::string("t\n"), std::string("t\0x", 3)}) {
    Calls c;
    net.loadUrlRequestHeaders(url("/list/a"), Value::map({{"X-TOKEN-ID", Value(bad)}}), nullptr,
                              c.onComplete());
    ASSERT_TRUE(advanceUntil([&] { return c.done(); }));
    platform::RunLoop::main().advance(200);
    ASSERT_EQ(c.results().size(), 1u);
    EXPECT_EQ(c.results()[0].get("errId").toInt32(), 2032);
  }
  // No request arrived at all, so the value was refused on the client's side.
  EXPECT_EQ(server.requests().size(), 0u);
}

// A post starts inside the call, without the queue or its timer, and sends the whole byte array.
TEST_F(NetworkManagerTest, PostsGoOutAtOnceWithTheirBody) {
  server.route("POST", "/save", [](const LoopbackServer::Request& r) {
    return reply(R"({"errId":0,"len":)" + std::to_string(r.body.size()) + R"(,"type":")" +
                 r.header("Content-Type") + "\"}");
  });
  Calls c;
  auto body = ByteArray::fromString("screenplay bytes");
  // The read position must not matter: the server counts 16 bytes, the full text, and not the 11
  // that lie after position 5.
  body->setPosition(5);
  net.postRequest(url("/save"), body, Value(), c.onProgress(), c.onComplete());
  EXPECT_EQ(c.progress(), std::vector<double>{0});
  EXPECT_FALSE(net.timerRunning());
  ASSERT_TRUE(waitFor([&] { return c.done(); }));  // no clock movement needed
  EXPECT_EQ(c.results()[0].get("len").toInt32(), 16);
  EXPECT_EQ(c.results()[0].get("type").toString(), "application/octet-stream");

  Calls none;
  net.postRequest("", body, Value(), none.onProgress(), none.onComplete());
  platform::RunLoop::main().advance(200);
  EXPECT_TRUE(none.progress().empty());
  EXPECT_FALSE(none.done());
}

// Cancels with three loads running and one waiting, then checks that a load made afterwards is
// unaffected by the old ones.
TEST_F(NetworkManagerTest, CancelSilencesOnlyTheRequestsMadeBeforeIt) {
  server.holdRequests("/list");
  std::vector<Calls> old(4);
  const char* paths[] = {"/list/a", "/list/b", "/list/c", "/list/d"};
  for (int i = 0; i < 4; ++i) net.loadUrl(url(paths[i]), nullptr, old[i].onComplete());
  // Starts a, b and c. /list/d stays in the queue, so cancel() has both kinds of load to deal
  // with.
  platform::RunLoop::main().advance(100);
  ASSERT_TRUE(waitFor([&] { return server.heldCount() == 3; }));
  net.cancel();
  EXPECT_EQ(net.waitingCount(), 0u);
  Calls fresh;
  // Queued before the held replies are released, so late answers to cancelled loads arrive while a
  // new one is pending.
  net.loadUrl(url("/fast"), nullptr, fresh.onComplete());
  server.releaseHeld();
  ASSERT_TRUE(advanceUntil([&] { return fresh.done(); }));
  ASSERT_TRUE(waitFor([&] { return net.runningCount() == 0; }));
  platform::RunLoop::main().advance(300);
  for (auto& c : old) EXPECT_FALSE(c.done());
  // The waiting load was dropped from the queue and never reached the server.
  EXPECT_EQ(server.countRequests("/list/d"), 0u);
  EXPECT_EQ(fresh.results().size(), 1u);
}

// Checks that cancel() frees the slots itself instead of waiting for slow replies to end.
TEST_F(NetworkManagerTest, CancelClosesRunningLoadsSoTheNextStartsAtOnce) {
  // A body that trickles in keeps the three loads busy, so their slots cannot become free on their
  // own in time.
  server.setFault("/slow", LoopbackServer::Fault::TrickleBody);
  std::vector<Calls> old(3);
  for (int i = 0; i < 3; ++i) net.loadUrl(url("/slow/" + std::to_string(i)), nullptr, old[i].onComplete());
  platform::RunLoop::main().advance(100);
  ASSERT_EQ(net.runningCount(), 3);
  ASSERT_TRUE(waitFor([&] { return server.countRequests("/slow") == 3; }));
  net.cancel();
  // Checked with no wait in between: both the manager's count and the HTTP client's open loads are
  // at zero when cancel() returns.
  EXPECT_EQ(net.runningCount(), 0);
  EXPECT_EQ(platform::HttpClient::instance().activeCount(), 0u);
  Calls fresh;
  net.loadUrl(url("/fast"), nullptr, fresh.onComplete());
  platform::RunLoop::main().advance(100);  // the queue's timer: the load starts in a free slot
  EXPECT_EQ(net.runningCount(), 1);
  ASSERT_TRUE(advanceUntil([&] { return fresh.done(); }, 500));
  EXPECT_EQ(fresh.results()[0].get("path").toString(), "/fast");
  platform::RunLoop::main().advance(300);
  for (auto& c : old) EXPECT_FALSE(c.done());
}

// Replies that arrive while the application is deactivated are held and delivered on activation.
TEST_F(NetworkManagerTest, RepliesWaitWhileTheApplicationIsInTheBackground) {
  auto app = platform::NativeApplication::nativeApplication();
  Calls a, b;
  net.loadUrl(url("/list/a"), nullptr, a.onComplete());
  net.loadUrl(url("/list/b"), nullptr, b.onComplete());
  // Deactivation does not stop the queue: both loads still start at 100 and reach the server. Only
  // the delivery of their replies waits.
  app->deactivate();
  platform::RunLoop::main().advance(100);
  ASSERT_TRUE(waitFor([&] { return app->heldCount() == 2; }));
  EXPECT_FALSE(a.done());
  std::vector<std::string> order;
  // Held replies are delivered inside activate(), so both results are there without another wait.
  app->activate();
  ASSERT_TRUE(a.done() && b.done());
}

// Caches hold raw reply bytes, so an image must decode to the same pixels on the first load and on
// the second.
TEST_F(NetworkManagerTest, ImagesDecodeTheSameWayFetchedOrCached) {
  auto png = platform::PNGCodec::encode(*platform::BitmapData::create(5, 3, true, 0xFF336699));
  std::string pngBytes = png->toString();
  server.route("GET", "/thumb", [&](const LoopbackServer::Request&) { return reply(pngBytes, "image/png"); });
  server.route("GET", "/raw",
               [&](const LoopbackServer::Request&) { return reply(pngBytes, "application/octet-stream"); });
  // Extension matching is case-sensitive: .PNG is not taken as an image extension, and the result
  // is bytes despite the image type.
  server.route("GET", "/shout.PNG",
               [&](const LoopbackServer::Request&) { return reply(pngBytes, "image/png"); });
  server.route("GET", "/fake.png",
               [&](const LoopbackServer::Request&) { return reply("not an image", "image/png"); });
  auto load = [&](const std::string& path) {
    Calls c;
    net.loadUrl(url(path), nullptr, c.onComplete(), true);
    EXPECT_TRUE(advanceUntil([&] { return c.done(); })) << path;
    return c.results().at(0);
  };
  // Neither path has an extension. /thumb is recognised by its content type, /raw by its first
  // bytes.
  for (const char* path : {"/thumb", "/raw"}) {
    for (int round = 0; round < 2; ++round) {  // fetched, then from the cache
      Value v = load(path);
      auto bitmap = v.as<platform::classic::Bitmap>();
      ASSERT_TRUE(bitmap) << path << " round " << round;
      EXPECT_EQ(bitmap->bitmapData()->width(), 5);
      EXPECT_EQ(bitmap->bitmapData()->getPixel32(1, 1), 0xFF336699u);
    }
  }
  // Two loads but one request, which proves that the second round came from the cache.
  EXPECT_EQ(server.countRequests("/thumb"), 1u);
  EXPECT_TRUE(load("/shout.PNG").isBytes());
  Value fake = load("/fake.png");
  // An image that does not decode gives an error object with 2124, where bad JSON or XML gives
  // null. In both cases nothing is cached.
  EXPECT_EQ(fake.get("errId").toInt32(), 2124);
  EXPECT_FALSE(StorageManager::instance().checkValue(url("/fake.png"), "network"));
}

// Calls private handlers directly through the probe, and checks what they log and how a header is
// looked up.
TEST_F(NetworkManagerTest, UnboundHandlersAndHeaderLookup) {
  tarvine::Properties::setValue("logger.level", Value("Warn"));
  platform::ErrorEvent e(platform::ErrorEvent::IO_ERROR, "Error #2032: Stream Error.", 2032);
  // Remembers the trace length, so lines logged earlier are not counted.
  size_t before = traced->size();
  tarvine::NetworkManagerProbe::onError(net, e);
  std::vector<std::string> lines(traced->begin() + static_cast<long>(before), traced->end());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Error #2032: Stream Error."), std::string::npos);  // the event itself
  // The manager's own line shows the error id with a minus sign and puts the event's text in
  // brackets.
  EXPECT_NE(lines[1].find("Error [tarvine.NetworkManager] -2032 网络连接错误![Error #2032: Stream Error.]"),
            std::string::npos)
      << lines[1];
  before = traced->size();
  platform::Event progress("progress");
  tarvine::NetworkManagerProbe::loading(net, progress);
  // A progress event leaves no trace at the Warn level set above.
  EXPECT_EQ(traced->size(), before);

  std::vector<platform::URLRequestHeader> headers{{"Content-Type", "image/png"}, {"Content-Type", "text/plain"}};
  // With two headers of the same name the first one wins; a missing name gives nullopt.
  EXPECT_EQ(tarvine::NetworkManagerProbe::getHttpHeader(headers, "Content-Type"), "image/png");
  EXPECT_EQ(tarvine::NetworkManagerProbe::getHttpHeader({}, "Content-Type"), std::nullopt);
}

// Fills the manager with running, waiting and posted loads plus changed settings, then resets the
// world and checks that none of it survives.
TEST_F(NetworkManagerTest, AResetStopsTheQueueClosesEveryLoadAndForgetsTheSettings) {
  server.holdRequests("/list");
  // The post route lies under /list so that the hold covers it too. Four requests are then held:
  // the first three loads and the post, which needs no slot in the batch.
  server.route("POST", "/list/save", [](const LoopbackServer::Request&) { return reply(R"({"errId":0})"); });
  net.setCheckPolicyFile(true);
  net.setTokenHosts({"https://films.example"});
  std::vector<Calls> gets(5);
  const char* paths[] = {"/list/a", "/list/b", "/list/c", "/list/d", "/list/e"};
  for (int i = 0; i < 5; ++i) net.loadUrl(url(paths[i]), nullptr, gets[i].onComplete());
  platform::RunLoop::main().advance(100);
  Calls post;
  net.postRequest(url("/list/save"), ByteArray::fromString("bytes"), Value(), nullptr, post.onComplete());
  ASSERT_TRUE(waitFor([&] { return server.heldCount() == 4; }));
  // Queuing another load sets the timer going again, although the first batch is still running.
  // The reset therefore has a live timer to stop.
  net.loadUrl(url("/fast"), nullptr, gets[0].onComplete());
  ASSERT_TRUE(net.timerRunning());

  resetWorld();
  EXPECT_EQ(&NetworkManager::instance(), &net) << "references taken before a reset stay good";
  EXPECT_EQ(net.waitingCount(), 0u);
  EXPECT_EQ(net.runningCount(), 0);
  EXPECT_FALSE(net.timerRunning());
  EXPECT_FALSE(net.checkPolicyFile());
  EXPECT_FALSE(net.mayReceiveToken("https://films.example/list"));
  EXPECT_EQ(platform::HttpClient::instance().activeCount(), 0u);
  EXPECT_EQ(platform::HttpClient::instance().heldBytes(), 0u);

  // The held replies go out only after the reset, to show that no old callback runs on a late
  // answer.
  server.releaseHeld();
  platform::RunLoop::main().advance(300);
  waitFor([] { return false; }, 50);
  for (auto& c : gets) EXPECT_FALSE(c.done());
  EXPECT_FALSE(post.done());

  // The manager must also be usable after a reset: a new load gets a slot and a result.
  Calls fresh;
  net.loadUrl(url("/fast"), nullptr, fresh.onComplete());
  ASSERT_TRUE(advanceUntil([&] { return fresh.done(); }, 500));
  EXPECT_EQ(fresh.results()[0].get("path").toString(), "/fast");
}
