#include "bridge/stage/display-tests/StageWebFixture.h"
#include "tools/server/StageBridgeScript.h"

namespace kestrova::app {
namespace {

using namespace std::chrono_literals;
using platform::Value;
namespace pn = platform::native;

class StageWebViewTest : public StageWebFixture {};

TEST_F(StageWebViewTest, PageCallsOfTheSharedWebScreenReachTheStage) {
  auto screen = showScreen(std::make_shared<BaseScreen>(), *stageRoot);
  ASSERT_TRUE(loadAndWait(screen->webView(), url("/pages/bridge.html"), "桥页"));
  // The native view lies over the control: 750 x 1294 stage pixels below a
  // 40-pixel top are 375 x 647 points at y 20, with the stage's tag in its agent.
  EXPECT_EQ(page()->frame(), (pn::Rect{0, 20, 375, 647}));
  EXPECT_NE(page()->userAgent().find(" QorMobile/1.1"), std::string::npos) << page()->userAgent();
  EXPECT_EQ(page()->superview(), window->rootViewController()->view());

  send(screen->webView(), "sendToStage('setToken', ['tok-1'])");
  EXPECT_EQ(SecurityManager::instance().getToken().value_or(""), "tok-1");

  send(screen->webView(), "sendToStage('showToastText', [{text: '你好'}])");
  EXPECT_EQ(screen->webView()->serializeObject().get("method").toString(), "showToastText");
  EXPECT_EQ(screen->webView()->serializeObject().get("arguments").get("0").get("text").toString(), "你好");

  platform::native::CookieStore::shared().setCookie({"qor_sso_t", "t-9", "127.0.0.1", "/", false, false, std::nullopt});
  send(screen->webView(), "sendToStage('clearToken', [])");
  EXPECT_FALSE(SecurityManager::instance().getToken().has_value());
  EXPECT_TRUE(platform::native::CookieStore::shared().cookies().empty());
  // The page was never answered (the handlers return nothing).
  EXPECT_EQ(script("JSON.stringify(window.received)"), "[]");
}

TEST_F(StageWebViewTest, AnswersGoOnceToIdentifierPathsAndStageCallbacksAnswerOnce) {
  auto bridge = WebViewBridge::create();
  bridge->setSize(750, 1294);
  stageRoot->addChild(bridge);
  bridge->addCallback("double", platform::callable_fn<Value(const platform::ValueList&)>(
                                    owner.get(), [](const platform::ValueList& a) { return Value(a[0].toNumber() * 2); }));
  ASSERT_TRUE(loadAndWait(bridge, url("/pages/bridge.html"), "桥页"));

  send(bridge, "sendToStage('double', [21], 'page.answer')");
  ASSERT_TRUE(pump([&] { return script("JSON.stringify(page.answers)") == "[42]"; }, 10s));

  // A name that is not an identifier path is never evaluated as an answer.
  send(bridge, "sendToStage('double', [1], 'page.answer(666);x')");
  send(bridge, "sendToStage('double', [2], 'page.answer')");
  ASSERT_TRUE(pump([&] { return script("JSON.stringify(page.answers)") == "[42,4]"; }, 10s));

  // The stage calls the page with a callback; the page's reply runs it once.
  std::vector<double> replies;
  bridge->call("page.answer",
               platform::callable_fn<Value(const platform::ValueList&)>(
                   owner.get(), [&](const platform::ValueList& a) { replies.push_back(a[0].toNumber()); return Value(); }),
               {Value(5), Value("x")});
  ASSERT_TRUE(pump([&] { return script("window.received.length") == "3"; }, 10s));
  EXPECT_EQ(script("JSON.stringify(window.received[2])"),
            R"({"method":"page.answer","arguments":[5,"x"],"callBack":"[SWVMethod]page.answer"})");
  send(bridge, "sendToStage('[SWVMethod]page.answer', [7])");
  send(bridge, "sendToStage('[SWVMethod]page.answer', [8])");
  EXPECT_EQ(replies, (std::vector<double>{7}));
  bridge->dispose();
}

TEST_F(StageWebViewTest, APageOfAnotherHostIsRefused) {
  auto screen = showScreen(std::make_shared<BaseScreen>(), *stageRoot);
  ASSERT_TRUE(loadAndWait(screen->webView(), url("/pages/bridge.html"), "桥页"));
  // The page moves itself to the same server under another host name.
  std::string other = url("/pages/bridge.html");
  other.replace(other.find("127.0.0.1"), 9, "localhost");
  script("location.href = '" + other + "'; 'moved'");
  ASSERT_TRUE(pump([&] { return page()->url().find("localhost") != std::string::npos && !page()->isLoading() &&
                                page()->title() == "桥页"; }));
  send(screen->webView(), "sendToStage('setToken', ['stolen'])");
  EXPECT_FALSE(SecurityManager::instance().getToken().has_value());
  // A marked address of the other marker is not a message either, nor does it load.
  EXPECT_EQ(WebViewBridge::SENDING_PROTOCOL(), "about:");
}

// A frame inside the site's page may send only while it is of the site
// itself: a frame of another site navigating to the message address is
// dropped, whatever the page around it.
TEST_F(StageWebViewTest, AMessageFromAFrameOfAnotherSiteIsDropped) {
  std::string other = server.baseUrl();
  other.replace(other.find("127.0.0.1"), 9, "localhost");
  std::string frameSource;
  server.route("GET", "/framed", [&frameSource](const tools::LoopbackServer::Request&) {
    tools::LoopbackServer::Reply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = "<!DOCTYPE html><html><head><title>framed</title></head><body><iframe src='" + frameSource +
                 "/frame-caller'></iframe></body></html>";
    return reply;
  });
  server.route("GET", "/frame-caller", [](const tools::LoopbackServer::Request&) {
    tools::LoopbackServer::Reply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = std::string("<!DOCTYPE html><html><head><script>") + tools::StageBridgeScript::text() +
                 "</script></head><body onload=\"sendToStage('setToken', ['from-frame'])\"></body></html>";
    return reply;
  });
  struct Case {
    std::string frameSource;
    bool taken;
  };
  const std::vector<Case> cases = {{other, false}, {server.baseUrl(), true}};
  auto screen = showScreen(std::make_shared<BaseScreen>(), *stageRoot);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameSource);
    SecurityManager::resetInstance();
    frameSource = c.frameSource;
    int heard = 0;
    auto listener = platform::callable_fn<void(platform::Event&)>(owner.get(), [&](platform::Event& e) {
      if (static_cast<ane::LocationChangeEvent&>(e).location.find("[SWVData]") != std::string::npos) ++heard;
    });
    screen->webView()->webView()->addEventListener(ane::LocationChangeEvent::LOCATION_CHANGING, listener);
    ASSERT_TRUE(loadAndWait(screen->webView(), url("/framed"), "framed"));
    EXPECT_TRUE(pump([&] { return heard > 0; }, 10s)) << "the frame's message never came";
    screen->webView()->webView()->removeEventListener(ane::LocationChangeEvent::LOCATION_CHANGING, listener);
    EXPECT_EQ(SecurityManager::instance().getToken().value_or(""), c.taken ? "from-frame" : "");
  }
}

TEST_F(StageWebViewTest, ThePublishPageOverTheStageHandsTheVideoToTheNativeShare) {
  tarvine::ConfigInfo::instance()->communityPublishUrl = url("/pages/publish.html?scriptId=");
  // The top screen of the stage, a holder, the navigator and the publish screen.
  auto top = std::make_shared<platform::Sprite>();
  auto holder = std::make_shared<platform::Sprite>();
  auto navigator = std::make_shared<platform::ui::StackScreenNavigator>();
  stageRoot->addChild(top);
  top->addChild(holder);
  holder->addChild(navigator);
  std::vector<std::string> order;
  // The stage's main class hands a share result to the native shell.
  top->addEventListener("complete", platform::callable_fn<void(platform::Event&)>(owner.get(), [&](platform::Event& e) {
    order.push_back("top");
    const Value r = e.data();
    if (r.isMap() && r.get("isShare").truthy())
      NativeBridge::interactive()->share(r.get("weiboId").toString(), r.get("token").toString(),
                                         r.get("videoPath").toString());
  }));
  int cleared = 0;
  auto screen = std::make_shared<PublishScreen>();
  Value context = Value::map();
  context.set("scriptId", Value("900000000000000000001"));
  context.set("videoPath", Value("/tmp/film.mp4"));
  context.set("token", Value("tok-7"));
  context.set("clear", Value::function([&](const platform::ValueList&) { ++cleared; return Value(); }));
  screen->setContext(context);
  screen->setOwner(navigator);
  screen->addEventListener("complete", platform::callable_fn<void(platform::Event&)>(owner.get(), [&](platform::Event& e) {
    order.push_back(e.data().isNullish() ? "screen" : "screen with data");
  }));
  showScreen(screen, *navigator);
  ASSERT_TRUE(waitForTitle("发布作品"));
  EXPECT_EQ(page()->url(), url("/pages/publish.html?scriptId=900000000000000000001"));
  EXPECT_EQ(BackManager::instance().length(), 1u);

  // The picture of the publish page over the stage.
  stageView->present(*graph->snapshot());
  presenter->update();
  auto picture = pn::Snapshot::render(*window, presenter->scale());
  std::string why;
  EXPECT_TRUE(platform::matchesReference(*picture, std::string(ANIMORA_SOURCE_DIR) +
                                                       "/bridge/stage/display-tests/reference/publish-over-stage.png",
                                         std::string(ANIMORA_TEST_OUTPUT_DIR) + "/publish-over-stage.png", 2, 0.001,
                                         &why))
      << why;
  // The page engine draws the page itself where the web view lies.
  EXPECT_EQ(script("getComputedStyle(document.body).backgroundColor"), "rgb(255, 255, 255)");

  send(screen->webView(), "publish()");
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(BackManager::instance().length(), 0u);
  EXPECT_EQ(order, (std::vector<std::string>{"top", "screen"}));
  ASSERT_FALSE(host->calls.empty());
  EXPECT_EQ(host->calls.back().rfind("share w-900000000000000000001,tok-7,/tmp/film.mp4", 0), 0u) << host->calls.back();
}

}  // namespace
}  // namespace kestrova::app
