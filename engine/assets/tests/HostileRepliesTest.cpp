// The request queue and the asset store against hostile or broken servers
// (the stand-in's faults). Each such load ends once, with one clear error,
// within its limits; the client holds no more of the reply than its cap;
// nothing of it is cached; and the requests behind it go on.
//
// Only the hostile request gets short limits, so a busy machine can only make
// it end later. What the client held is read from its own counter.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "engine/assets/NetworkManager.h"
#include "engine/assets/AssetFetcher.h"
#include "engine/assets/StorageManager.h"
#include "engine/assets/tests/AssetsTestSupport.h"
#include "platform/runtime/HttpClient.h"
#include "platform/runtime/URLLoader.h"
#include "platform/runtime/URLRequest.h"

using platform::HttpClient;
using platform::URLRequestDefaults;
using platform::Value;
using tarvine::NetworkManager;
using tarvine::StorageManager;
using tools::LoopbackServer;
using Fault = LoopbackServer::Fault;

namespace {

// One mebibyte, 1,048,576 bytes. It is the reply limit of the rows that test a cap, and the table
// sizes its big bodies from it: 3 * kCap goes over that limit, and a body of kCap goes over a
// cache entry length of kCap / 4.
constexpr size_t kCap = 1 << 20;
// The healthy replies, and the small buffer a trickled reply fills.
constexpr size_t kSmall = 64 * 1024;

// One row of the table: what the server does and what the client must do.
struct Row {
  // Lets a row leave out its trailing values. neverAsked is not a parameter, so a row that needs
  // it is built first and the field set afterwards.
  Row(std::string name, std::string path, std::function<void(LoopbackServer&)> arrange, std::function<void()> limit,
      int errId = 0, int ioErrors = 0, size_t held = kSmall, std::function<bool(const Value&)> result = nullptr)
      : name(std::move(name)), path(std::move(path)), arrange(std::move(arrange)), limit(std::move(limit)),
        errId(errId), ioErrors(ioErrors), held(held), result(std::move(result)) {}

  std::string name;
  std::string path;  // the hostile request
  // Runs at the start of the test body, after SetUp, so it may add routes, faults or a storage
  // limit for this row alone.
  std::function<void(LoopbackServer&)> arrange;
  std::function<void()> limit;  // shortens the hostile request's limits
  int errId = 0;                // of its error object; 0 when it gets a result
  int ioErrors = 0;             // "ioError" events
  size_t held = kSmall;         // most reply bytes the client holds at once
  // When this is null and errId is 0, the test checks only that the result carries no errId.
  std::function<bool(const Value&)> result;  // the result, when it is no error
  std::string neverAsked;                    // a path the client must not request
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of Row.
// Without it a failure would show the row as raw bytes.
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

// A row is built before the server of its test exists, so it stores what to do and receives the
// server later. prefix and f are captured by copy because the arguments are gone by then.
std::function<void(LoopbackServer&)> fault(const std::string& prefix, Fault f) {
  return [prefix, f](LoopbackServer& s) { s.setFault(prefix, f); };
}
// The same deferral for a redirect. The status and the target travel in the copied r.
std::function<void(LoopbackServer&)> redirect(const std::string& prefix, LoopbackServer::Redirect r) {
  return [prefix, r](LoopbackServer& s) { s.setRedirect(prefix, r); };
}

// Bytes that do not look like JSON or XML, and do not compress.
std::string noise(size_t n) {
  std::string s(n, '\0');
  // The seed is fixed, so two calls with the same n give the same bytes. The cache row relies on
  // this: it compares the delivered body with a second noise(kCap).
  uint32_t x = 12345;
  for (auto& c : s) {
    // Unsigned arithmetic wraps modulo 2^32, which is well defined. The top byte is used because
    // the low bits of such a generator repeat after short periods.
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  // A fixed first letter rules out a leading brace, bracket or angle bracket, whatever the
  // generator gave. n must be at least 1.
  s[0] = 'R';
  return s;
}

std::vector<Row> rows() {
  // Both limits are static defaults that a request takes up when it is made, so they must be set
  // before loadUrl. The test calls them inside the scope of its RequestLimits object.
  auto deadline = [] { URLRequestDefaults::totalTimeout = 400; };
  auto cap = [] { URLRequestDefaults::maxReplySize = kCap; };
  // An empty 200 reply counts as a null result and not as an error, so those rows expect errId 0
  // and no ioError event.
  auto isNull = [](const Value& v) { return v.isNull(); };
  // After the limit come errId, the number of ioError events and the most bytes held. A row ending
  // in "deadline, 2032, 1" thus expects error 2032, one event and the default of 65,536 bytes. The
  // endless and gzip rows allow kCap + kSmall, since the client can only learn the size by taking
  // bytes in.
  std::vector<Row> out = {
      {"TrickledBody", "/h/x.json", fault("/h/", Fault::TrickleBody), deadline, 2032, 1},
      {"TrickledHeaderLines", "/h/x.json", fault("/h/", Fault::TrickleHeaders), deadline, 2032, 1},
      {"TrickledProcessing", "/h/x.json", fault("/h/", Fault::TrickleProcessing), deadline, 2032, 1},
      {"EndlessChunked", "/h/x", fault("/h/", Fault::EndlessChunked), cap, 2032, 1, kCap + kSmall},
      {"TransferEncodingGzipBomb", "/h/x", fault("/h/", Fault::TransferGzipBomb), cap, 2032, 1, kCap + kSmall},
      {"CompleteReplyOverTheCap", "/h/big.bin",
       [](LoopbackServer& s) {
         // The body is 3,145,728 bytes, three times the cap. This row keeps the default held limit
         // of 64 KiB, so the client must give up early and may not first fill its buffer up to the
         // cap.
         s.route("GET", "/h/big.bin", [](const LoopbackServer::Request&) {
           return LoopbackServer::Reply{200, "application/octet-stream", noise(3 * kCap), {}};
         });
       },
       cap, 2032, 1},
      // As a 300 MB reply against a cache that reads back 256 MiB: the body
      // is held once, delivered, and not cached.
      {"CompleteReplyOverWhatTheCacheReadsBack", "/h/big.bin",
       [](LoopbackServer& s) {
         // Entries are limited to 262,144 bytes here while the body has 1,048,576, so the body is
         // deliverable but too long to store. The limit sits in a singleton, and TearDown puts it
         // back.
         StorageManager::instance().setMaxEntryLength(kCap / 4);
         s.route("GET", "/h/big.bin", [](const LoopbackServer::Request&) {
           return LoopbackServer::Reply{200, "application/octet-stream", noise(kCap), {}};
         });
       },
       nullptr, 0, 0, kCap + kSmall,
       [](const Value& v) { return v.isBytes() && v.bytes()->toString() == noise(kCap); }},
      // Held today, kept: one error, nothing cached.
      {"ConnectionReset", "/h/x.json", fault("/h/", Fault::Reset), nullptr, 2032, 1},
      {"BrokenChunked", "/h/x.json", fault("/h/", Fault::BrokenChunked), nullptr, 2032, 1},
      {"Empty200Json", "/h/x.json", fault("/h/", Fault::Empty), nullptr, 0, 0, kSmall, isNull},
      {"Empty200Mp3", "/h/x.mp3", fault("/h/", Fault::Empty), nullptr, 0, 0, kSmall, isNull},
      {"Empty200WithoutExtension", "/h/x", fault("/h/", Fault::Empty), nullptr, 0, 0, kSmall, isNull},
      {"Redirect302PageWithoutTarget", "/h/x.json", redirect("/h/", {302, ""}), nullptr, 302},
      {"Redirect302EmptyWithoutTarget", "/h/x", redirect("/h/", {302, "", false, true}), nullptr, 302},
  };
  // These statuses carry a target but are not followed. The redirect itself is the final reply, so
  // the error id equals the status, as in 305 for Status305WithALocation.
  for (int status : {300, 305, 399}) {
    Row r{"Status" + std::to_string(status) + "WithALocation", "/h/x.json",
          redirect("/h/", {status, "/missing/x.json"}), nullptr, status};
    // The target lies below this path, so one request there would show that the client followed
    // the status after all.
    r.neverAsked = "/missing";
    out.push_back(r);
  }
  // These five are followed. The target has no route, so the error id is the 404 of the second
  // reply and not the status of the first.
  for (int status : {301, 302, 303, 307, 308}) {
    out.push_back({"Redirect" + std::to_string(status) + "ToA404", "/h/x.json",
                   redirect("/h/", {status, "/missing/x.json"}), nullptr, 404});
  }
  return out;
}

// The request queue with three healthy routes, /ok/1 to /ok/3.
class QueueFixture : public assets_test::ServerFixture {
 protected:
  // The base fixture goes first, because the routes below need its server. NetworkManager and
  // ConfigInfo are shared by the whole process, so what an earlier test left in them is reset
  // here.
  void SetUp() override {
    ServerFixture::SetUp();
    // One of the redirect tests puts the server into this list, and the list would otherwise carry
    // over into the tests after it.
    net.setTokenHosts({});
    tarvine::ConfigInfo::resetInstance();
    for (int i = 1; i <= 3; ++i) {
      std::string p = "/ok/" + std::to_string(i);
      // p is captured by copy, since the handler runs after the loop has moved on. Echoing the
      // path in the reply lets a test see that each callback got its own reply.
      server.route("GET", p, [p](const LoopbackServer::Request&) {
        return LoopbackServer::Reply{200, "application/json", R"({"errId":0,"path":")" + p + "\"}", {}};
      });
    }
  }
  void TearDown() override {
    // Undoes the lowered entry length of the cache row. Left in place, it would keep larger
    // entries of later tests out of the cache.
    StorageManager::instance().setMaxEntryLength(platform::ByteArray::kDefaultInflateLimit);
    ServerFixture::TearDown();
  }
  NetworkManager& net = NetworkManager::instance();
};

class HostileReplyTest : public QueueFixture, public ::testing::WithParamInterface<Row> {};

}  // namespace

// Loads the hostile request first and three healthy ones behind it, then compares what came back
// with the row. Order and results are recorded apart: the first shows who ended before whom, the
// second shows how often each request ended and with what.
TEST_P(HostileReplyTest, EndsOnceWithNothingCachedAndTheQueueGoesOn) {
  const Row& row = GetParam();
  row.arrange(server);
  int ioErrors = 0;
  auto listener = net.on("ioError", [&](platform::Event&) { ++ioErrors; });
  // The callbacks share ownership of both records, so one that arrives late still writes to live
  // memory.
  auto order = std::make_shared<std::vector<std::string>>();
  auto results = std::make_shared<std::map<std::string, std::vector<Value>>>();
  // Makes one callback per request, tagged with its name. A second call for the same request adds
  // a second entry, which the size checks below then catch.
  auto record = [order, results](const std::string& who) {
    return [order, results, who](const Value& v) {
      order->push_back(who);
      (*results)[who].push_back(v);
    };
  };
  // The peak is a running maximum of the whole client, so without this reset it would still show
  // what earlier tests held.
  HttpClient::instance().resetPeakHeldBytes();
  {
    // The braces confine the shortened limits to the hostile request. The three healthy requests
    // are made after the scope closes and so do not get them.
    assets_test::RequestLimits limits;
    // Rows without a limit hold an empty function, and calling an empty std::function throws.
    if (row.limit) row.limit();
    net.loadUrl(url(row.path), nullptr, record("hostile"), true);
  }
  // Three more behind it: two start with it, the third waits for the queue.
  for (int i = 1; i <= 3; ++i)
    net.loadUrl(url("/ok/" + std::to_string(i)), nullptr, record("ok" + std::to_string(i)), true);
  // Four ends are expected, one per request. The bound of 5000 is far above the shortened deadline
  // of 400, so a slow machine still passes.
  ASSERT_TRUE(advanceUntil([&] { return order->size() >= 4; }, 5000));
  // The condition is never true, so this waits out its whole time. Together with the advance below
  // it gives a wrong second callback the chance to arrive before the counts are checked.
  waitFor([] { return false; }, 50);
  platform::RunLoop::main().advance(300);

  // One end for each, the hostile one before the request that waited for it.
  ASSERT_EQ(order->size(), 4u);
  ASSERT_EQ((*results)["hostile"].size(), 1u);
  // Gives the place of the first end of a request. With the order ok1, ok2, hostile, ok3 the
  // hostile one is at 2 and ok3 at 3, which shows that its end let the waiting request go on.
  auto pos = [&](const std::string& who) { return std::find(order->begin(), order->end(), who) - order->begin(); };
  EXPECT_LT(pos("hostile"), pos("ok3"));
  const Value& result = (*results)["hostile"][0];
  if (row.errId != 0) {
    EXPECT_EQ(result.get("errId").toInt32(), row.errId) << result.toString();
  } else {
    // isMap comes first because a good result may also be null or bytes, which have no keys to ask
    // for.
    EXPECT_FALSE(result.isMap() && result.has("errId"));
    if (row.result) {
      EXPECT_TRUE(row.result(result));
    }
  }
  EXPECT_EQ(ioErrors, row.ioErrors);
  for (int i = 1; i <= 3; ++i) {
    std::string who = "ok" + std::to_string(i);
    ASSERT_EQ((*results)[who].size(), 1u) << who;
    // The path in the reply proves that the failed request did not shift replies from one callback
    // to another.
    EXPECT_EQ((*results)[who][0].get("path").toString(), "/ok/" + std::to_string(i));
  }
  // Nothing of it is cached; the healthy replies are.
  auto& storage = StorageManager::instance();
  EXPECT_FALSE(storage.checkValue(url(row.path), NetworkManager::STORAGE_DOMAIN));
  // Also a control for the check above: it shows that the store was taking entries, so the absence
  // of the hostile reply means something.
  EXPECT_TRUE(storage.checkValue(url("/ok/3"), NetworkManager::STORAGE_DOMAIN));
  // The counter covers the whole client, so the healthy replies count as well. They are a few
  // dozen bytes each.
  EXPECT_LE(HttpClient::instance().peakHeldBytes(), row.held);
  // Nothing may remain held after the end, also when the load was broken off midway.
  EXPECT_EQ(HttpClient::instance().heldBytes(), 0u);
  if (!row.neverAsked.empty()) {
    EXPECT_EQ(server.countRequests(row.neverAsked), 0u);
  }
  // net outlives this test, while the listener writes to a local counter.
  net.removeEventListener("ioError", listener);
}

// The row name becomes the last part of the test name, as in
// Rows/HostileReplyTest.EndsOnceWithNothingCachedAndTheQueueGoesOn/TrickledBody. googletest
// therefore needs the names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, HostileReplyTest, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

namespace {
class RedirectTest : public QueueFixture {};
}  // namespace

TEST_F(RedirectTest, ARedirectToContentIsFollowedAndCachedUnderTheAskedUrl) {
  // The third value sends the client to another host, so this also covers following across origins
  // when no login header is involved.
  for (int status : {301, 302, 303, 307, 308})
    server.setRedirect("/go/" + std::to_string(status), {status, "/ok/1", true});
  for (int status : {301, 302, 303, 307, 308}) {
    // Each status has its own path. With a shared one, the cached reply of the first pass could
    // answer the later ones.
    std::string path = "/go/" + std::to_string(status);
    std::vector<Value> got;
    net.loadUrl(url(path), nullptr, [&](const Value& v) { got.push_back(v); }, true);
    ASSERT_TRUE(advanceUntil([&] { return !got.empty(); })) << status;
    EXPECT_EQ(got[0].get("path").toString(), "/ok/1") << status;
    // The key is the URL that was asked for, such as /go/301, and not the /ok/1 that delivered the
    // content.
    EXPECT_TRUE(StorageManager::instance().checkValue(url(path), NetworkManager::STORAGE_DOMAIN)) << status;
  }
}

TEST_F(RedirectTest, TheLoginHeaderNeverFollowsARedirect) {
  // Echoes the login header. If a redirect were followed, the result would be this map and not an
  // error with the status as its id.
  server.route("GET", "/who", [](const LoopbackServer::Request& r) {
    return LoopbackServer::Reply{200, "application/json", R"({"token":")" + r.header("X-TOKEN-ID") + "\"}", {}};
  });
  // Lists the server as a host for the login header, which SetUp had cleared.
  net.setTokenHosts({server.baseUrl()});
  for (bool otherHost : {false, true}) {
    for (int status : {301, 302, 303, 307, 308}) {
      server.clearFaults();
      server.setRedirect("/go", {status, "/who", otherHost});
      // Empties the log on every pass, so the count of /who below belongs to this status and host
      // alone.
      server.clearRequests();
      std::vector<Value> got;
      net.loadUrlRequestHeaders(url("/go"), Value::map({{"X-TOKEN-ID", Value("tok")}}), nullptr,
                                [&](const Value& v) { got.push_back(v); });
      ASSERT_TRUE(advanceUntil([&] { return !got.empty(); })) << status;
      // Not followed: the redirect is the final reply, an error.
      EXPECT_EQ(got[0].get("errId").toInt32(), status);
      // Holds for the same host too: a request with the login header is not redirected at all.
      EXPECT_EQ(server.countRequests("/who"), 0u);
    }
  }
}

// Uses URLLoader directly, without NetworkManager. At this level the redirect is followed, and the
// rule is about which headers go along.
TEST_F(RedirectTest, CredentialHeadersNeverFollowARedirectToAnotherOrigin) {
  // Sends back the four headers it received, so the final reply shows what survived the redirect.
  server.route("GET", "/who", [](const LoopbackServer::Request& r) {
    return LoopbackServer::Reply{200, "application/json",
                                 R"({"token":")" + r.header("X-TOKEN-ID") + R"(","auth":")" +
                                     r.header("Authorization") + R"(","cookie":")" + r.header("Cookie") +
                                     R"(","other":")" + r.header("X-Other") + "\"}",
                                 {}};
  });
  for (bool otherHost : {false, true}) {
    for (int status : {301, 302, 303, 307, 308}) {
      SCOPED_TRACE(testing::Message() << status << (otherHost ? " to another host" : " to the same origin"));
      server.clearFaults();
      server.setRedirect("/go", {status, "/who", otherHost});
      platform::URLRequest request(url("/go"));
      // Three credentials and one plain header. X-Other is the control: it must arrive in both
      // cases, which proves that the redirect was followed and that headers are carried over in
      // general.
      request.requestHeaders = {{"X-TOKEN-ID", "tok"}, {"Authorization", "Bearer b"}, {"Cookie", "c=1"},
                                {"X-Other", "7"}};
      auto loader = std::make_shared<platform::URLLoader>();
      auto done = std::make_shared<bool>(false);
      loader->addEventListener("complete", platform::callable_fn(loader, [done](platform::Event&) { *done = true; }));
      loader->load(request);
      ASSERT_TRUE(advanceUntil([&] { return *done; }));
      ASSERT_TRUE(loader->data());
      Value got = Value::fromJson(loader->data()->toString());
      // To the same origin all four values arrive. To another host the three credentials come back
      // empty and only "7" remains.
      EXPECT_EQ(got.get("token").toString(), otherHost ? "" : "tok");
      EXPECT_EQ(got.get("auth").toString(), otherHost ? "" : "Bearer b");
      EXPECT_EQ(got.get("cookie").toString(), otherHost ? "" : "c=1");
      EXPECT_EQ(got.get("other").toString(), "7");
    }
  }
}

namespace {
class HostileAssetsTest : public assets_test::MaterialFixture {};
}  // namespace

// Puts five bad entries and one good one through a single run of the asset store. A bad entry must
// leave no object, no bytes and no cache entry, and must not keep the run from ending.
TEST_F(HostileAssetsTest, EntriesFromHostileServersEndEmptyUncachedAndTheRunEnds) {
  server.setFault("/h/trickle", Fault::TrickleBody);
  server.setFault("/h/endless", Fault::EndlessChunked);
  server.setFault("/h/empty", Fault::Empty);
  server.setRedirect("/h/moved", {302, ""});
  // The target is the same file that the good entry loads. A single request for it at the end
  // therefore proves that the 300 was not followed.
  server.setRedirect("/h/choices", {300, "/ok.json"});
  server.route("GET", "/ok.json", [](const LoopbackServer::Request&) {
    return LoopbackServer::Reply{200, "application/json", R"({"fine":true})", {}};
  });
  int ioErrors = 0;
  assets->on("ioError", [&](platform::Event&) { ++ioErrors; });
  // These two are queued as request objects, since that lets each carry its own limit. The other
  // four need none and are queued as a name and a URL.
  auto trickle = std::make_shared<platform::URLRequest>(url("/h/trickle/a.json"));
  trickle->totalTimeout = 400;
  auto endless = std::make_shared<platform::URLRequest>(url("/h/endless/a.bin"));
  endless->maxReplySize = kCap;
  assets->enqueueWithName(Value(trickle), "trickle.json");
  assets->enqueueWithName(Value(endless), "endless.bin");
  for (auto [name, path] : {std::pair{"empty.mp3", "/h/empty/a.mp3"}, std::pair{"moved.json", "/h/moved.json"},
                            std::pair{"choices.json", "/h/choices.json"}, std::pair{"ok", "/ok.json"}})
    assets->enqueue(Value::map({{"name", Value(name)}, {"url", Value(url(path))}}));
  HttpClient::instance().resetPeakHeldBytes();
  int ends = 0;
  // A report of exactly 1 marks the end of the run, so this counts ends and ignores the progress
  // before them.
  assets->loadQueue([&](double r) { ends += r == 1; });
  ASSERT_TRUE(advanceUntil([&] { return ends > 0; }, 5000));
  // Lets a second end or a late event show up before the counts are checked.
  platform::RunLoop::main().advance(300);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(assets->getObjectNames(), std::vector<std::string>{"ok"});
  EXPECT_TRUE(assets->getByteArrayNames().empty());
  EXPECT_EQ(ioErrors, 2);  // the trickle and the endless reply
  auto& storage = StorageManager::instance();
  // The cache key is made from both the name and the URL, so each pair must match what was queued
  // above.
  for (auto [name, path] : {std::pair{"trickle.json", "/h/trickle/a.json"}, std::pair{"endless.bin", "/h/endless/a.bin"},
                            std::pair{"empty.mp3", "/h/empty/a.mp3"}, std::pair{"moved.json", "/h/moved.json"},
                            std::pair{"choices.json", "/h/choices.json"}})
    EXPECT_FALSE(storage.checkValue(tarvine::AssetFetcher::cacheKey(name, url(path)))) << name;
  EXPECT_TRUE(storage.checkValue(tarvine::AssetFetcher::cacheKey("ok", url("/ok.json"))));
  // The endless reply sets this bound: 1,048,576 + 65,536 = 1,114,112 bytes.
  EXPECT_LE(HttpClient::instance().peakHeldBytes(), kCap + kSmall);
  EXPECT_EQ(server.countRequests("/ok.json"), 1u);  // the 300's target was never asked
}
