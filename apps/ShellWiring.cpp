/*
 * Gives the shell's classes the functions they call for screens, cookies, the way home and opening
 * URLs. install only hands these callables over through static setters and shared objects. The
 * screens behind them are looked up or made when a callable runs, so none is built at start-up.
 */
#include "apps/ShellWiring.h"

#include "bridge/native/ANEAppDelegate.h"
#include "platform/native/Window.h"
#include "platform/sdk/WeChatLogin.h"
#include "shell/account/AccountSignIn.h"
#include "shell/account/KSVLoginViewController.h"
#include "shell/account/KSVWeChatSignIn.h"
#include "shell/account/ServiceAgreementLink.h"
#include "shell/home/KSVHomeViewController.h"
#include "shell/share/SDKConfiguration.h"
#include "shell/web/KSVServiceAgreementViewController.h"
#include "shell/web/KSVTool.h"

namespace host {

namespace {

using kestrova::shell::KSVHomeViewController;
using platform::native::NavigationController;

void writeLoginCookies(const std::string& userId, const std::string& nickname, const std::string& token) {
  kestrova::shell::KSVTool::sharedManager()->cookiesQorssod(userId, nickname, token);
}

// Back to the home screen on its own stack; the comment page's login prompt
// left the stage with the home stack as the window's root, other ways came
// from it.
void returnToHome(NavigationController& from) {
  // The stack is taken from the home controller itself, since a sign-in may have run on another
  // one.
  auto home = KSVHomeViewController::sharedHomeViewController();
  auto homeNavigation = home->navigationController();
  // Home is on no stack here, so the caller's stack is unwound to its own root instead.
  if (!homeNavigation) {
    from.popToRootViewController(true);
    return;
  }
  auto window = platform::native::Window::keyWindow();
  // The root is put right before the pop, so that the pop acts on the stack the window shows. A
  // window that already has this root is left alone.
  if (window && window->rootViewController() != homeNavigation) window->setRootViewController(homeNavigation);
  homeNavigation->popToViewController(home, true);
}

platform::native::ViewControllerRef loginScreen() { return kestrova::shell::KSVLoginViewController::shardManager(); }

// Makes a new screen for each request, while loginScreen passes on what shardManager returns.
platform::native::ViewControllerRef agreementScreen() {
  return std::make_shared<kestrova::shell::KSVServiceAgreementViewController>();
}

void openWithDelegate(const std::string& url) {
  kestrova::native::ANEAppDelegate::hookedApplicationOpenURL(url, {});
}

}  // namespace

void ShellWiring::install() {
  using kestrova::shell::AccountSignIn;
  AccountSignIn::setCookieWriter(AccountSignIn::CookieWriter::function(&writeLoginCookies));
  AccountSignIn::setHomeReturn(AccountSignIn::HomeReturn::function(&returnToHome));
  KSVHomeViewController::setLoginScreenMaker(KSVHomeViewController::ScreenMaker::function(&loginScreen));
  using kestrova::shell::ServiceAgreementLink;
  ServiceAgreementLink::setScreenMaker(ServiceAgreementLink::ScreenMaker::function(&agreementScreen));

  using kestrova::shell::SDKConfiguration;
  // The order of the entries matters: share, analytics, video player, then WeChat's answers. The
  // first three have the same type, so swapping two would still compile. Each call builds its own
  // SDKConfiguration, so nothing kept in that object lasts from one call to the next.
  kestrova::native::ANEAppDelegate::setServices({
      platform::Callable<void()>::function([] { SDKConfiguration().shareSetUp(); }),
      platform::Callable<void()>::function([] { SDKConfiguration().analyticsSetUp(); }),
      platform::Callable<void()>::function([] { SDKConfiguration().videoPlayerAppKey(); }),
      kestrova::shell::KSVWeChatSignIn::answerHandler(),
  });
  platform::sdk::WeChatLogin::shared().setURLOpener(
      platform::sdk::WeChatLogin::URLOpener::function(&openWithDelegate));
}

}  // namespace host
