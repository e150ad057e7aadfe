/*
 * Serves the shell's web screens: it answers calls that pages make through navigations, and
 * manages the user agent, login cookies, tab visibility and stored web files. A navigation enters
 * through one of two dispatchers, which differ only in the calls they serve, and both run the same
 * checks before an action reaches the shared qorWindow object. The user-agent methods work by
 * reading the current agent, editing the text and registering the result. Nothing is kept between
 * calls in the helper itself, so separate instances act on the same process-wide stores.
 */
#include "shell/web/KSVTool.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/native/CookieStore.h"
#include "platform/native/NativeDirs.h"
#include "platform/native/NetworkStatus.h"
#include "platform/native/UserAgent.h"
#include "platform/native/UserDefaults.h"
#include "shell/app/KSVViewTool.h"
#include "shell/web/CommunitySettings.h"
#include "shell/web/DeviceState.h"
#include "shell/web/KSVWebView.h"
#include "shell/web/KSVWebViewSuperView.h"
#include "shell/web/QorCall.h"
#include "shell/web/UserAgentWebview.h"
#include "shell/web/qorWindow.h"

namespace kestrova::shell {

namespace fs = std::filesystem;
using namespace platform::native;

namespace {

// The page calls the native side answers: a call's name, the pages that may
// make it (the home tabs, a sub web screen, or either), and what it does.
// A call not in the table, or from a page that may not make it, does
// nothing but answer its callback.
enum class Where { Either, Main, Subweb };
// `run` is a plain function pointer, so the table's lambdas cannot capture; what an action needs
// has to come through these four parameters.
struct PageCall {
  const char* name;
  Where where;
  void (*run)(qorWindow& actions, const QorCall& call, const std::shared_ptr<WebView>& webView,
              const platform::ObjectRef& viewController);
};
using Page = const std::shared_ptr<WebView>&;
using Controller = const platform::ObjectRef&;
// Names must be unique, because dispatch stops at the first match. Opening a sub screen is kept to
// main pages and closing one to sub screens; the other rows serve both.
const PageCall kPageCalls[] = {
    {"openVideoPlayer", Where::Either,
     [](qorWindow& a, const QorCall& c, Page, Controller) { a.openVideoPlayer(c.argument); }},
    {"showToastText", Where::Either,
     [](qorWindow& a, const QorCall& c, Page page, Controller) { a.showToastText(c.argument, page); }},
    {"feedback", Where::Either, [](qorWindow& a, const QorCall&, Page, Controller) { a.feedback(); }},
    {"setToken", Where::Either, [](qorWindow& a, const QorCall& c, Page, Controller) { a.setToken(c.argument); }},
    {"clearToken", Where::Either, [](qorWindow& a, const QorCall&, Page, Controller) { a.clearToken(); }},
    {"openSubWebScreen", Where::Main,
     [](qorWindow& a, const QorCall& c, Page, Controller) { a.openSubWebScreen(c.argument); }},
    {"openAnimoraEditor", Where::Either,
     [](qorWindow& a, const QorCall& c, Page, Controller vc) { a.openAnimoraEditor(c.argument, vc); }},
    {"closeScreen", Where::Subweb, [](qorWindow& a, const QorCall&, Page, Controller) { a.closeScreen(); }},
    {"openAnimoraPlayer", Where::Either,
     [](qorWindow& a, const QorCall& c, Page, Controller vc) { a.openAnimoraPlayer(c.argument, vc); }},
    {"share", Where::Either, [](qorWindow& a, const QorCall& c, Page, Controller vc) { a.share(c.argument, vc); }},
};

}  // namespace

const std::shared_ptr<KSVTool>& KSVTool::sharedManager() {
  static const auto shared = std::make_shared<KSVTool>();
  return shared;
}

bool KSVTool::JsToUseiOSMethod(const NavigationRequest& request, const std::shared_ptr<WebView>& webView,
                               const platform::ObjectRef& viewController) {
  return dispatch(Dispatcher::Main, request, webView, viewController);
}

bool KSVTool::SubwebJsToUseiOSMethod(const NavigationRequest& request, const std::shared_ptr<WebView>& webView,
                                     const platform::ObjectRef& viewController) {
  return dispatch(Dispatcher::Subweb, request, webView, viewController);
}

// Returns true to let the page view load the URL and false to swallow it. Only a URL that QorCall
// does not parse as a call gives true; refused, malformed and completed calls all give false.
bool KSVTool::dispatch(Dispatcher which, const NavigationRequest& request, const std::shared_ptr<WebView>& webView,
                       const platform::ObjectRef& viewController) {
  auto call = QorCall::parse(request.url);
  if (!call) return true;
  // Without a page view the origin cannot be judged, so the call is refused. This test comes
  // before the form test, and both return before any action or callback runs.
  if (!webView || !CommunitySettings::shared().mayCall(webView->url(), webView->frameOrigins())) {
    platform::trace("page call refused: the page or one of its frames is not of the community site");
    return false;
  }
  if (!call->wellFormed) {
    platform::trace("page call dropped: fewer than three parts");
    return false;
  }
  auto& actions = *qorWindow::sharedQorWindow();
  if (call->method) {
    const bool sub = which == Dispatcher::Subweb;
    for (const PageCall& entry : kPageCalls) {
      if (*call->method != entry.name) continue;
      // For a restricted row, both sides must agree on whether this is a sub screen. "closeScreen"
      // from a main page compares true with false and is skipped; from a sub screen it compares
      // true with true and runs.
      if (entry.where == Where::Either || (entry.where == Where::Subweb) == sub)
        entry.run(actions, *call, webView, viewController);
      break;
    }
  }
  // Reached also when the name is missing, unknown or not served here, so the page still gets its
  // answer.
  actions.hasFun(webView, call->argument, call->callback);
  return false;
}

std::string KSVTool::currentAgent() { return std::make_shared<UserAgentWebview>()->currentAgent(); }

void KSVTool::registerAgent(const std::string& agent) {
  platform::native::UserAgent::registerAgent(agent);
}

// Does not look whether the tag is already there; removeUserAgent deletes repeats.
void KSVTool::registerUserAgent(const std::string& tag) { registerAgent(currentAgent() + " " + tag); }

void KSVTool::removeUserAgent(const std::string& tag) {
  std::string agent = currentAgent();
  // An empty tag would be found at position 0 without end, hence the test. Searching again from
  // `at` also catches a tag directly after the erased one. The home tag is not contained in the
  // sub-page tag, so removing one leaves the other whole.
  if (!tag.empty())
    for (size_t at = agent.find(tag); at != std::string::npos; at = agent.find(tag, at)) agent.erase(at, tag.size());
  registerAgent(agent);
}

void KSVTool::cookiesQorssod(const std::string& userId, const std::string& nickname, const std::string& token) {
  // Compact JSON: a cookie value must not hold line breaks.
  const std::string data = platform::Value::map({{"id", userId}, {"nickname", nickname}}).toJson();
  const std::string domain = "." + CommunitySettings::shared().parentDomain;
  // Taken once, so both cookies expire at the same moment: 365 days of 86400 seconds make
  // 31536000.
  const double expires = CookieStore::nowSeconds() + kCookieSeconds;
  for (const auto& [name, value] : {std::pair<const char*, std::string>{kCookieData, data}, {kCookieToken, token}}) {
    Cookie cookie;
    cookie.name = name;
    cookie.value = value;
    cookie.domain = domain;
    cookie.path = "/";
    cookie.secure = CommunitySettings::shared().loginCookiesSecure();
    cookie.expires = expires;
    CookieStore::shared().setCookie(cookie);
  }
}

// A cookie is identified by name, domain and path, so these must match what cookiesQorssod writes
// or the cookies would stay.
void KSVTool::clearLoginCookies() {
  const std::string domain = "." + CommunitySettings::shared().parentDomain;
  CookieStore::shared().deleteCookie(kCookieData, domain, "/");
  CookieStore::shared().deleteCookie(kCookieToken, domain, "/");
}

// The view tag is the tab's number plus 40000, so tab 2 becomes 40002.
void KSVTool::loadUrl(const std::string& url, int tag, const std::shared_ptr<KSVWebView>& webView) {
  if (!webView) return;
  webView->setTag(tag + kWebViewTagBase);
  webView->loadUrl(url);
}

// Containers are looked up by decimal text, "20000" to "20003"; missing or null ones are skipped.
// A page view that is itself still hidden has not been revealed yet: it is reloaded when its tab
// is chosen and stopped when another is. Pages already revealed keep their content.
void KSVTool::showAndHide(const std::map<std::string, std::shared_ptr<KSVWebViewSuperView>>& containers, int tab) {
  for (int i = 0; i < 4; ++i) {
    auto found = containers.find(std::to_string(kContainerTagBase + i));
    if (found == containers.end() || !found->second) continue;
    const auto& container = found->second;
    const auto& page = container->ksvWebView;
    if (i == tab) {
      container->setHidden(false);
      if (page && page->isHidden()) page->reload();
    } else {
      container->setHidden(true);
      if (page && page->isHidden()) page->stopLoading();
    }
  }
}

void KSVTool::showAndHideMyNavtigation(View& view, int tab) { view.setHidden(tab != 0); }

// Any code outside 0 to 4, negative ones included, reads as "wifi". The screens' offline tests
// depend on the text for 0.
std::string KSVTool::networkName(int code) {
  switch (code) {
    case 0:
      return "notReachable";
    case 1:
      return "2G";
    case 2:
      return "3G";
    case 3:
      return "4G";
    case 4:
      return "LTE";
    default:
      return "wifi";
  }
}

std::string KSVTool::networkingStatesFromStatebar() { return networkName(static_cast<int>(NetworkStatus::current())); }

// True means a real failure that the screen should show: code -999 gives false and leaves the
// screen as it is, while 500 gives true.
bool KSVTool::ForbiddenError(const LoadError& error) {
  return error.code != -999 && error.code != kEngineCancelledError && error.code != 101 && error.code != 102;
}

void KSVTool::showToastText(const std::string& text) { KSVViewTool::sharedManager()->showToastText(text); }

// Paths are collected first, so that deleting does not disturb the directory walk. A missing
// folder sets `ec` and leaves the list empty.
void KSVTool::deleteCaches() {
  const fs::path caches = NativeDirs::libraryDirectory() / "Caches";
  std::error_code ec;
  std::vector<fs::path> entries;
  for (auto it = fs::recursive_directory_iterator(caches, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    entries.push_back(it->path());
  // Also keeps the unsigned subtraction below from wrapping. With 10 entries the loop removes
  // indices 5 down to 1; with 7, indices 2 and 1.
  if (entries.size() <= 6) return;
  // The first entry and the last four stay.
  for (size_t i = entries.size() - 5; i >= 1; --i) fs::remove_all(entries[i], ec);
}

void KSVTool::deleteCookies() {
  const fs::path folder = NativeDirs::libraryDirectory() / "Cookies";
  std::error_code ec;
  std::vector<fs::path> entries;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    entries.push_back(it->path());
  // The walk lists a folder before its contents, so going backwards removes contents first. The
  // Cookies folder itself is not in the list and stays.
  for (auto i = entries.rbegin(); i != entries.rend(); ++i) fs::remove_all(*i, ec);
}

// Despite the name, portrait values pass too; 0 or 5 returns without asking the device.
void KSVTool::forceLandscape(int orientation) {
  // Only the four interface orientations can be asked for.
  if (orientation < static_cast<int>(Orientation::Portrait) || orientation > static_cast<int>(Orientation::LandscapeLeft))
    return;
  DeviceState::forceOrientation(static_cast<Orientation>(orientation));
}

}  // namespace kestrova::shell
