/*
 * Builds on the base world in steps: the token-check route and the server, the settings that point
 * at it, the extension context with its listener, then the host, the stage and the login screen
 * maker. A test chooses the token reply and the login, calls showHome and moves the manual clock
 * with advance, while waitForTokenCheck runs the loop until the real exchange has answered.
 * TearDown unhooks the shared context and stops the server before the base class resets the world.
 */
#pragma once
// The home screen on the key window inside its navigation controller, the
// account service's token check played by the loopback stand-in, the stage
// behind the interactive context as a plain screen whose status events are
// recorded, and a marked screen standing in for the login screen.

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/native/ExtensionEntry.h"
#include "bridge/native/InteractiveContext.h"
#include "bridge/native/InteractiveHost.h"
#include "platform/core/EventDispatcher.h"
#include "platform/extension/ExtensionContext.h"
#include "platform/extension/StatusEvent.h"
#include "platform/native/CookieStore.h"
#include "platform/native/NavigationController.h"
#include "shell/app/HttpExchange.h"
#include "shell/app/WRTRequestManager.h"
#include "shell/home/HomeSettings.h"
#include "shell/home/KSVChooseRoot.h"
#include "shell/home/KSVHomeViewController.h"
#include "shell/home/ShellNavigation.h"
#include "shell/home/tests/HomeFixture.h"
#include "shell/web/KSVWebView.h"
#include "shell/web/KSVWebViewSuperView.h"
#include "tools/server/LoopbackServer.h"

namespace home_test {

// The interactive context's host on the real navigation stacks.
class NavigationHost : public kestrova::native::InteractiveHost {
 public:
  // Looks up the key window at the time of the call, so a root replaced by featureORHomeToRoot is
  // seen; null when there is no key window.
  platform::ObjectRef rootViewController() override {
    auto window = platform::native::Window::keyWindow();
    return window ? window->rootViewController() : nullptr;
  }
  void featureORHomeToRoot() override { kestrova::shell::KSVChooseRoot::featureORHomeToRoot(); }
  bool pushViewController(const platform::ObjectRef& screen, const platform::ObjectRef& vc) override {
    return kestrova::shell::ShellNavigation::pushViewController(screen, vc);
  }
  bool popViewController(const platform::ObjectRef& vc) override {
    return kestrova::shell::ShellNavigation::popViewController(vc);
  }
  // Sharing, toasts and comment views leave no trace in this host, so tests cannot observe them
  // through it.
  void share(const std::string&, const std::string&, const std::string&, const platform::ObjectRef&) override {}
  void showToastText(const std::string&) override {}
  void createCommentView(const std::string&, const platform::ObjectRef&, int32_t, int32_t, int32_t, int32_t) override {}
  void removeCommentView() override {}
  // Matches the width of kPhone, the profile the base set-up starts with.
  int32_t screenWidth() override { return 375; }
};

class HomeScreenTest : public HomeWorld {
 protected:
  void SetUp() override {
    // Comes first because it resets the process-wide instances that the steps below fill in.
    HomeWorld::SetUp();
    kestrova::shell::HttpExchange::resetLimits();
    server.route("GET", "/sso-api/check-token-id", [this](const tools::LoopbackServer::Request&) {
      // The lock keeps a reply from being built while setTokenReply is changing the string.
      std::lock_guard<std::mutex> lock(replyMutex);
      return tools::LoopbackServer::Reply{200, "application/json", tokenReply, {}};
    });
    server.start();
    auto& settings = kestrova::shell::HomeSettings::shared();
    settings.siteBaseAddress = server.baseUrl();
    settings.accountServiceBaseAddress = server.baseUrl();
    kestrova::native::declareExtension();
    stageContext = platform::ExtensionContext::createExtensionContext(kestrova::native::EXTENSION_ID, "interactive");
    listener = platform::makeListener([this](platform::Event& e) {
      // The cast relies on the listener being added for STATUS alone. An event with level L and
      // code C is kept as "L|C".
      auto& s = static_cast<platform::StatusEvent&>(e);
      stageEvents.push_back(s.level() + "|" + s.code());
    });
    stageContext->addEventListener(platform::StatusEvent::STATUS, listener);
    auto& interactive = kestrova::native::InteractiveContext::sharedManager();
    interactive.setHost(std::make_shared<NavigationHost>());
    stage = std::make_shared<platform::native::ViewController>();
    stage->setTitle("stage");
    interactive.airViewController = stage;
    kestrova::shell::KSVHomeViewController::setLoginScreenMaker(
        platform::Callable<platform::native::ViewControllerRef()>::function([] {
          auto login = std::make_shared<platform::native::ViewController>();
          login->setTitle("login");
          return login;
        }));
  }
  void TearDown() override {
    auto& interactive = kestrova::native::InteractiveContext::sharedManager();
    interactive.setHost(nullptr);
    interactive.airViewController = nullptr;
    interactive.forwardViewCortoller = nullptr;
    home.reset();
    navigation.reset();
    // The route's handler uses replyMutex and tokenReply, which are declared after server and so
    // destroyed before it; stopping here ends the requests while both still exist.
    server.stop();
    kestrova::shell::HttpExchange::resetLimits();
    HomeWorld::TearDown();
  }

  void setTokenReply(const std::string& body) {
    std::lock_guard<std::mutex> lock(replyMutex);
    tokenReply = body;
  }

  // The home screen becomes the window's root, as the root choice makes it.
  void showHome() {
    home = kestrova::shell::KSVHomeViewController::sharedHomeViewController();
    navigation = platform::native::NavigationController::withRoot(home);
    navigation->setSwipeBackEnabled(false);
    window->setRootViewController(navigation);
    // Moves the manual clock by nothing, giving work that is already due a chance to run.
    advance(0);
  }

  std::shared_ptr<kestrova::shell::KSVWebViewSuperView> container(int index) const { return home->container(index); }
  platform::native::Point itemCentre(int tag) const {
    return home->tabbar()->viewWithTag(tag)->frameInWindow().center();
  }
  std::string topTitle() const {
    // Before showHome there is no navigation controller, and the title comes back empty.
    auto top = navigation ? navigation->topViewController() : nullptr;
    return top ? top->title() : "";
  }
  bool toastShows(const std::string& text) const {
    auto texts = driver->visibleTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  // Lets the token check's outcome arrive.
  void waitForTokenCheck(int answers = 1) {
    // Compared with the home screen's running total, so waiting for a second check takes 2, not 1.
    // A failure ends this helper, not the calling test.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return home->tokenChecksAnswered() >= answers; }, 20000));
  }

  tools::LoopbackServer server;
  std::mutex replyMutex;
  std::string tokenReply = "{}";
  std::shared_ptr<platform::ExtensionContext> stageContext;
  platform::Listener listener;
  std::vector<std::string> stageEvents;
  std::shared_ptr<platform::native::ViewController> stage;
  std::shared_ptr<kestrova::shell::KSVHomeViewController> home;
  std::shared_ptr<platform::native::NavigationController> navigation;
};

}  // namespace home_test
