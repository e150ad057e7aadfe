#pragma once
// The shell's helper for its web pages. Holds no state: sharedManager()
// gives one instance, screens may make their own.
//
// Page calls: JsToUseiOSMethod (main pages) and SubwebJsToUseiOSMethod (the
// sub web screen) take every navigation request of a page view. A URL of
// another scheme than exactly "qor" goes on (true). A "qor" URL is never
// loaded (false); it is acted on only when the page shown in the calling
// view and the documents of all its frames belong to the community site
// (CommunitySettings::mayCall: the page engine does not tell which frame
// navigated, so a frame of another site refuses the page's calls) and it is
// well formed: then the named method runs on the page action object
// (qorWindow) where the dispatcher serves it, and the page's callback is
// answered once (qorWindow::hasFun). Calls from other pages are dropped
// unanswered.
//
// User agent: registerUserAgent / removeUserAgent read the agent a new page
// view reports and register it, with the tag added (after one blank) or with
// every occurrence of the tag deleted, as "UserAgent" in the user defaults'
// registration domain; the shell's page views send it.
//
// Login cookies: cookiesQorssod writes "qor_sso_d" (compact JSON of {"id",
// "nickname"}) and "qor_sso_t" (the token id), Secure (but for the plain
// http loopback stand-in, CommunitySettings::loginCookiesSecure), for "." +
// the site's parent domain, path "/", for 365 days; clearLoginCookies
// removes both.
//
// Also: loading a page into a shell page view with its tag, the home tabs'
// show and hide, the network type's name, the load-error filter (a
// cancelled load, -999 or the page engine's 302, and the codes 101 and 102
// are no failure) and toasts.

#include <map>
#include <memory>
#include <string>

#include "platform/native/NetworkType.h"
#include "platform/native/ViewController.h"
#include "platform/native/WebView.h"

namespace kestrova::shell {

class KSVWebView;
class KSVWebViewSuperView;

class KSVTool {
 public:
  static constexpr const char* kHomeTag = "QorMobileAddr/1.0";
  static constexpr const char* kSubwebTag = "QorMobileAddr/subweb/1.0";
  static constexpr const char* kCookieData = "qor_sso_d";
  static constexpr const char* kCookieToken = "qor_sso_t";
  static constexpr double kCookieSeconds = 31536000;
  static constexpr int kWebViewTagBase = 40000;
  static constexpr int kContainerTagBase = 20000;
  // The page engine's code for a load cancelled by a newer one (the other
  // cancelled code, -999, is the one pages and the site know).
  static constexpr int kEngineCancelledError = 302;

  enum class Dispatcher { Main, Subweb };

  static const std::shared_ptr<KSVTool>& sharedManager();

  bool JsToUseiOSMethod(const platform::native::NavigationRequest& request,
                        const std::shared_ptr<platform::native::WebView>& webView,
                        const platform::ObjectRef& viewController);
  bool SubwebJsToUseiOSMethod(const platform::native::NavigationRequest& request,
                              const std::shared_ptr<platform::native::WebView>& webView,
                              const platform::ObjectRef& viewController);

  void registerUserAgent(const std::string& tag);
  void removeUserAgent(const std::string& tag);

  void cookiesQorssod(const std::string& userId, const std::string& nickname, const std::string& token);
  void clearLoginCookies();

  void loadUrl(const std::string& url, int tag, const std::shared_ptr<KSVWebView>& webView);
  void showAndHide(const std::map<std::string, std::shared_ptr<KSVWebViewSuperView>>& containers, int tab);
  void showAndHideMyNavtigation(platform::native::View& view, int tab);

  std::string networkingStatesFromStatebar();
  static std::string networkName(int code);
  bool ForbiddenError(const platform::native::LoadError& error);
  void showToastText(const std::string& text);

  void deleteCaches();
  void deleteCookies();
  // Asks the device to take an interface orientation (1 to 4; other
  // values ask nothing): the interface, and with it the window, turns.
  void forceLandscape(int orientation);

 private:
  bool dispatch(Dispatcher which, const platform::native::NavigationRequest& request,
                const std::shared_ptr<platform::native::WebView>& webView,
                const platform::ObjectRef& viewController);
  static std::string currentAgent();
  static void registerAgent(const std::string& agent);
};

}  // namespace kestrova::shell
