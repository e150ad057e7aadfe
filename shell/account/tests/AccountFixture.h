#pragma once
// The account screens' test world: the phone UI on a manual clock, the
// stand-in's account service on a loopback port (allowed over plain http by
// the test setting), a home screen at the root of a navigation controller in
// the key window, and fresh stores. Cookies written by a sign-in are
// recorded through the sign-in's cookie writer.

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/ProcessWide.h"
#include "platform/native/AlertView.h"
#include "platform/native/CookieStore.h"
#include "platform/native/NavigationController.h"
#include "platform/sdk/WeChatLogin.h"
#include "shell/account/AccountSettings.h"
#include "shell/account/AccountSignIn.h"
#include "shell/account/KSVArchiverTool.h"
#include "shell/app/HttpExchange.h"
#include "shell/app/WRTRequestManager.h"
#include "shell/app/tests/ShellScreenFixture.h"
#include "tools/server/AccountService.h"
#include "tools/server/LoopbackServer.h"

class AccountFixture : public ShellScreenFixture {
 protected:
  using Cookie = std::tuple<std::string, std::string, std::string>;
  static constexpr const char* kAppId = "wx0123456789abcdef";

  void SetUp() override {
    platform::ProcessWide::resetAll();
    ShellScreenFixture::SetUp();
    platform::native::CookieStore::resetShared();
    kestrova::shell::HttpExchange::resetLimits();
    kestrova::shell::WRTRequestManager::resetDefaultManager();
    server.start();
    kestrova::shell::AccountSettings settings;
    settings.accountServiceUrl = accounts.baseUrl();
    settings.allowPlainHttp = true;
    settings.weChatAppId = kAppId;
    kestrova::shell::AccountSettings::setCurrent(settings);
    kestrova::shell::AccountSignIn::setCookieWriter(platform::callable_fn(
        owner, [this](const std::string& id, const std::string& nick, const std::string& token) {
          cookies.emplace_back(id, nick, token);
        }));
    home = std::make_shared<platform::native::ViewController>();
    navigation = platform::native::NavigationController::withRoot(home);
    window->setRootViewController(navigation);
  }
  void TearDown() override {
    server.stop();
    window->setRootViewController(nullptr);
    platform::ProcessWide::resetAll();
    platform::native::CookieStore::resetShared();
    kestrova::shell::WRTRequestManager::resetDefaultManager();
    ShellScreenFixture::TearDown();
  }

  // Shows a screen on top of the stack and lets its appearance finish.
  void push(const platform::native::ViewControllerRef& screen) {
    navigation->pushViewController(screen, false);
    settle();
  }
  // Lets animations and posted work finish on the manual clock.
  void settle() { advance(1000); }
  // Runs until the condition holds (HTTP replies arrive on the loop).
  bool until(const std::function<bool()>& condition) {
    return platform::RunLoop::main().runUntil(condition);
  }

  // A fresh key window and home stack on a phone of the profile's size
  // ("phone" 375 x 667 points, "plus" 414 x 736).
  void useProfile(const std::string& profile) {
    window->setRootViewController(nullptr);
    if (profile == "plus")
      platform::native::Screen::setMain({414, 736}, 3);
    else
      platform::native::Screen::setMain({375, 667}, 2);
    window = platform::native::Window::make(platform::native::Screen::mainBounds());
    window->makeKeyAndVisible();
    driver = std::make_unique<platform::native::UIDriver>(window);
    home = std::make_shared<platform::native::ViewController>();
    navigation = platform::native::NavigationController::withRoot(home);
    window->setRootViewController(navigation);
  }
  // The window's picture at one pixel a point against this folder's reference.
  void expectScreen(const std::string& name) {
    settle();
    auto picture = platform::native::Snapshot::render(*window, {1});
    std::string why;
    EXPECT_TRUE(platform::matchesReference(*picture,
                                           std::string(ANIMORA_SOURCE_DIR) + "/shell/account/tests/reference/" + name,
                                           std::string(ANIMORA_TEST_OUTPUT_DIR) + "/" + name, 8, 0.005, &why))
        << why;
  }

  std::shared_ptr<platform::native::AlertView> alert() { return window->visibleAlert(); }
  std::shared_ptr<kestrova::shell::KSVToken> token() { return kestrova::shell::KSVArchiverTool::Token(); }

  tools::LoopbackServer server;
  tools::AccountService accounts{server};
  std::vector<Cookie> cookies;
  platform::native::ViewControllerRef home;
  std::shared_ptr<platform::native::NavigationController> navigation;
};
