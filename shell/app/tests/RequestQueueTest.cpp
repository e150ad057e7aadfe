/*
 * Runs the GET queue and the form wrapper against a loopback server. Holding requests at the
 * server keeps them running while a test fills the queue, so the table and the stack can be
 * checked in a known state before the replies are released. Target objects log which handler ran
 * and for which URL, and the tests turn the main loop until the expected number of entries is
 * there. Places in the queue are freed by explicit removal, as a real caller has to do.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShellHttpFixture.h"
#include "shell/app/RequestManager.h"
#include "shell/app/WRTRequest.h"
#include "shell/app/WRTRequestManager.h"

using kestrova::shell::RequestError;
using kestrova::shell::RequestManager;
using kestrova::shell::WRTRequest;
using kestrova::shell::WRTRequestManager;
using platform::Value;
using tools::LoopbackServer;

namespace {

class RequestQueueTest : public ShellHttpFixture {};

// A target of queued requests: records which of its handlers ran, for which URL.
class Target : public std::enable_shared_from_this<Target> {
 public:
  explicit Target(std::string name) : name(std::move(name)) {}
  // Reads the data without a check, relying on the bytes being stored before the finished handler
  // runs.
  void finished(const std::shared_ptr<WRTRequest>& r) { log.push_back(name + " finished " + r->url + " " + *r->data); }
  void failed(const std::shared_ptr<WRTRequest>& r) { log.push_back(name + " failed " + r->url); }
  // The handler is tied to this target, so once the target is destroyed the call is skipped.
  WRTRequest::Handler onFinished() { return platform::callable_mp(this, &Target::finished); }
  WRTRequest::Handler onFailed() { return platform::callable_mp(this, &Target::failed); }
  std::string name;
  std::vector<std::string> log;
};

// The HTML content type shows that the queue takes any kind of reply, not just JSON.
LoopbackServer::Reply html(const std::string& body) {
  LoopbackServer::Reply r;
  r.contentType = "text/html";
  r.body = body;
  return r;
}

}  // namespace

TEST_F(RequestQueueTest, AtMostFiveRunAndAWaitingOneStartsOnlyWhenARunningOneIsRemoved) {
  for (int i = 0; i < 7; ++i) {
    server.route("GET", "/q" + std::to_string(i), [i](const LoopbackServer::Request&) { return html("b" + std::to_string(i)); });
  }
  // With the replies held back, no request can end while the seven are being added.
  server.holdRequests("/q");
  auto& queue = WRTRequestManager::defaultManager();
  EXPECT_EQ(queue->maxCurrentRequest(), 5u);
  EXPECT_EQ(queue->popStack(), nullptr) << "a manager that never pushed pops nothing";
  auto target = std::make_shared<Target>("t");
  // The first five start at once; /q5 and then /q6 go onto the stack, which puts /q6 in front.
  for (int i = 0; i < 7; ++i) queue->addRequestWithURL(url("/q" + std::to_string(i)), target->onFinished(), target->onFailed());
  EXPECT_EQ(queue->requestDict().size(), 5u);
  ASSERT_EQ(queue->requestCacheStack().size(), 2u);
  EXPECT_EQ(queue->requestCacheStack()[0]->url, url("/q6")) << "the latest waits in front";

  // Exactly five requests reach the server, so the two waiting ones have not been sent.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return server.heldCount() == 5; }));
  server.releaseHeld();
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return target->log.size() == 5; }));
  platform::RunLoop::main().advance(0);
  EXPECT_EQ(queue->requestDict().size(), 5u) << "finished requests stay until removed";
  EXPECT_EQ(queue->requestCacheStack().size(), 2u);
  // The five replies may arrive in any order, so only the common beginning of the entry is
  // compared.
  EXPECT_EQ(target->log[0].find("t finished " + url("/q")), 0u);

  // The table drops to four, below the limit of five, so the front of the stack takes the place
  // within this same call.
  queue->removeRequestWithURL(url("/q0"));
  EXPECT_EQ(queue->requestDict().count(url("/q6")), 1u) << "last in, first out";
  EXPECT_EQ(queue->requestCacheStack().size(), 1u);
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return target->log.size() == 6; }));
  // The first five requests have already logged, so the sixth entry can only come from /q6.
  EXPECT_EQ(target->log[5], "t finished " + url("/q6") + " b6");
}

TEST_F(RequestQueueTest, ARunningUrlKeepsItsFirstTargetAndAWaitingUrlMovesToTheFrontWithTheNewOne) {
  server.route("GET", "/r", [](const LoopbackServer::Request&) { return html("r"); });
  server.route("GET", "/w", [](const LoopbackServer::Request&) { return html("w"); });
  server.route("GET", "/v", [](const LoopbackServer::Request&) { return html("v"); });
  server.holdRequests("/");
  auto queue = std::make_shared<WRTRequestManager>();
  // With one place, /r takes it and everything added afterwards has to wait.
  queue->setMaxCurrentRequest(1);
  auto first = std::make_shared<Target>("first");
  auto second = std::make_shared<Target>("second");
  queue->addRequestWithURL(url("/r"), first->onFinished(), first->onFailed());
  // This URL is already running, so the second target's handlers are dropped.
  queue->addRequestWithURL(url("/r"), second->onFinished(), second->onFailed());
  queue->addRequestWithURL(url("/w"), first->onFinished(), first->onFailed());
  queue->addRequestWithURL(url("/v"), first->onFinished(), first->onFailed());
  // Before this call the stack is /v, /w. The old /w is taken out and a new one goes to the front,
  // which gives /w, /v.
  queue->addRequestWithURL(url("/w"), second->onFinished(), second->onFailed());
  ASSERT_EQ(queue->requestCacheStack().size(), 2u);
  EXPECT_EQ(queue->requestCacheStack()[0]->url, url("/w"));
  EXPECT_EQ(queue->requestCacheStack()[1]->url, url("/v"));

  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return server.heldCount() == 1; }));
  server.releaseHeld();
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return first->log.size() == 1; }));
  EXPECT_EQ(first->log[0], "first finished " + url("/r") + " r");
  queue->removeRequestWithURL(url("/r"));
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return second->log.size() == 1; }));
  // The second target is told about /w, which shows that the handlers of the first were replaced
  // along with the waiting request.
  EXPECT_EQ(second->log[0], "second finished " + url("/w") + " w");
  // The repeated add of /r sent no second GET.
  EXPECT_EQ(server.countRequests("/r"), 1u);
}

TEST_F(RequestQueueTest, FailuresTellTheTargetAndGoneTargetsAreNotTold) {
  server.setFault("/missing", LoopbackServer::Fault::NotFound);
  server.route("GET", "/ok", [](const LoopbackServer::Request&) { return html("x"); });
  auto queue = std::make_shared<WRTRequestManager>();
  auto target = std::make_shared<Target>("t");
  queue->addRequestWithURL(url("/missing"), target->onFinished(), target->onFailed());
  {
    // This target is destroyed at the end of the block, while its request is still in the queue's
    // table.
    auto gone = std::make_shared<Target>("gone");
    queue->addRequestWithURL(url("/ok"), gone->onFinished(), gone->onFailed());
  }
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return target->log.size() == 1; }));
  EXPECT_EQ(target->log[0], "t failed " + url("/missing"));
  // No target is left to log this outcome, so the test waits for the running flag instead. Looking
  // the record up by URL works because an ended request stays in the table until it is removed.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !queue->requestDict().at(url("/ok"))->isRunning(); }));
  // The bytes are stored even though nobody was told.
  EXPECT_EQ(*queue->requestDict().at(url("/ok"))->data, "x");
}

TEST_F(RequestQueueTest, TheFormWrapperHandsOverRawBytesOrTheFailure) {
  server.route("POST", "/raw", [](const LoopbackServer::Request& req) {
    LoopbackServer::Reply r;
    r.contentType = "application/octet-stream";
    // Sending the request's content type and body back lets the test see what was sent, and the
    // result is plain text that is no JSON.
    r.body = req.header("Content-Type") + "|" + req.body;
    return r;
  });
  server.setFault("/down", LoopbackServer::Fault::ServerError);
  struct Seen {
    // Counts the calls, so a completion that runs twice is noticed.
    int calls = 0;
    std::optional<std::string> reply;
    std::optional<RequestError> error;
  };
  Seen ok, bad;
  // Builds a completion that writes into the given Seen, which has to outlive the request because
  // it is captured by reference.
  auto into = [this](Seen& s) -> RequestManager::Completion {
    return platform::callable_fn(owner, [&s](const std::optional<std::string>& r, const std::optional<RequestError>& e) {
      ++s.calls;
      s.reply = r;
      s.error = e;
    });
  };
  auto manager = RequestManager::requestWithUrlStr(url("/raw"), Value::map({{"a", "1 2"}}), into(ok));
  manager.reset();  // the request completes all the same
  RequestManager::requestWithUrlStr(url("/down"), Value(), into(bad));
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return ok.calls && bad.calls; }));
  // Turns the loop once more after both outcomes, so a second call would show up in the counts
  // below.
  platform::RunLoop::main().advance(0);
  EXPECT_EQ(ok.calls, 1);
  // The space in the value is sent as %20, not as a plus sign.
  EXPECT_EQ(ok.reply, "application/x-www-form-urlencoded|a=1%202");
  EXPECT_FALSE(ok.error);
  EXPECT_EQ(bad.calls, 1);
  // An error status gives no reply bytes, only the error with its status code.
  EXPECT_FALSE(bad.reply);
  ASSERT_TRUE(bad.error);
  EXPECT_EQ(bad.error->statusCode, 500);
}
