/*
 * Runs the home screen: the tab bar calls tag, doubleTag and ToAir, which show, load or reload a
 * tab's web page, or open the login screen or the editor. networkDo ties a page's web view to this
 * object, and the start, finish and fail callbacks then swap the page, loading and no-network
 * views of the container that containerOf finds. webViewDict_ holds the containers made so far,
 * and Mytag_ is the tab that the retry button reloads. logout drops the containers and opens tab 0
 * afresh.
 */
#include "shell/home/KSVHomeViewController.h"

#include "shell/account/AccountSignIn.h"

#include "bridge/native/InteractiveContext.h"
#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"
#include "platform/native/NavigationController.h"
#include "platform/native/Screen.h"
#include "platform/native/StatusBar.h"
#include "platform/native/URLCache.h"
#include "platform/native/UserDefaults.h"
#include "shell/account/AccountSignIn.h"
#include "shell/account/KSVArchiverTool.h"
#include "shell/app/BundleImage.h"
#include "shell/app/HttpExchange.h"
#include "shell/app/KVQJsonKit.h"
#include "shell/app/WRTRequestManager.h"
#include "shell/home/HomeSettings.h"
#include "shell/web/KSVTool.h"
#include "shell/web/KSVWebView.h"
#include "shell/web/KSVWebViewSuperView.h"

namespace kestrova::shell {

namespace {
using platform::native::Color;
using platform::native::NavigationPolicy;
using platform::native::Rect;
using platform::native::Screen;

std::shared_ptr<KSVHomeViewController>& shared() {
  static std::shared_ptr<KSVHomeViewController> home;
  return home;
}

KSVHomeViewController::ScreenMaker& loginMaker() {
  static KSVHomeViewController::ScreenMaker maker;
  return maker;
}

bool hasText(const std::optional<std::string>& s) { return s && !s->empty(); }
}  // namespace

// The reset is registered once, on the first call. It drops both the screen and the login maker,
// so afterwards the next call makes a new screen and the maker has to be set again.
std::shared_ptr<KSVHomeViewController> KSVHomeViewController::sharedHomeViewController() {
  static const bool registered = platform::ProcessWide::registerReset("KSVHomeViewController", [] {
    shared().reset();
    loginMaker() = {};
  });
  (void)registered;
  auto& home = shared();
  if (!home) home = std::make_shared<KSVHomeViewController>();
  return home;
}

void KSVHomeViewController::setLoginScreenMaker(ScreenMaker maker) { loginMaker() = std::move(maker); }

KSVHomeViewController::KSVHomeViewController() = default;
KSVHomeViewController::~KSVHomeViewController() = default;

KSVTool& KSVHomeViewController::tool() {
  if (!tool_) tool_ = std::make_shared<KSVTool>();
  return *tool_;
}

std::shared_ptr<KSVWebViewSuperView> KSVHomeViewController::container(int index) const {
  auto it = webViewDict_.find(key(index));
  return it == webViewDict_.end() ? nullptr : it->second;
}

// The range check keeps the index inside kTabPaths: 2 gives the base address followed by
// "/mobile/discover", while -1 or 4 gives an empty string.
std::string KSVHomeViewController::tabAddress(int index) {
  if (index < 0 || index >= kTabCount) return {};
  return HomeSettings::shared().siteBaseAddress + kTabPaths[index];
}

// The order matters: createTabbar ends by opening tab 0, so the stored login's cookies are handed
// over before that.
void KSVHomeViewController::viewDidLoad() {
  RootViewController::viewDidLoad();
  detectionTokenId();
  createNavigationBar();
  createTabbar();
}

void KSVHomeViewController::detectionTokenId() {
  auto token = KSVArchiverTool::Token();
  if (!token || !hasText(token->tokenId)) return;
  // The token id is escaped so that no stored text can add to the query.
  const std::string url = HomeSettings::shared().accountServiceBaseAddress + kTokenCheckRoute +
                          "?json=1&tokenId=" + HttpExchange::percentEncode(*token->tokenId);
  WRTRequestManager::getWithJson(url, platform::Value::map(),
                                 platform::callable_mp(this, &KSVHomeViewController::tokenChecked),
                                 platform::callable_mp(this, &KSVHomeViewController::tokenCheckFailed));
  if (hasText(token->nikename) && hasText(token->userId))
    tool().cookiesQorssod(*token->userId, *token->nikename, *token->tokenId);
}

void KSVHomeViewController::tokenCheckFailed(const RequestError&) { ++tokenChecksAnswered_; }

void KSVHomeViewController::tokenChecked(const platform::Value& reply) {
  ++tokenChecksAnswered_;
  // A map with "errorCode" but no object under "result" passes both tests and the record is
  // removed; {"errorCode":0,"result":{}} stops at the second test, and a reply that is no map
  // stops at the first.
  if (!reply.isMap() || !reply.has("errorCode")) return;
  if (reply.get("result").isMap()) return;
  KSVArchiverTool::removeToken();
}

void KSVHomeViewController::createNavigationBar() {
  auto logo = std::make_shared<platform::native::ImageView>(Rect{0, 0, 100, 10000},
                                                            BundleImage::imageWithBundleName("toplogo"));
  createMyNavigationBarWithBgImageName(std::nullopt, std::string(), logo, {}, {}, {}, Color::rgb(255, 94, 96, 1),
                                       std::nullopt, platform::native::Font::boldSystem(15));
}

// The delegate has to be set before buttonClickDelegate(0), which does nothing without one; that
// call comes back to tag(0) and makes the first container. shared_from_this needs this screen to
// be owned by a shared pointer.
void KSVHomeViewController::createTabbar() {
  tabbar_ = MyTabbar::sharedMyTabbar();
  tabbar_->createMyTabbar();
  tabbar_->setDelegate(std::static_pointer_cast<KSVHomeViewController>(shared_from_this()));
  view()->addSubview(tabbar_);
  tabbar_->buttonClickDelegate(0);
}

platform::native::ViewControllerRef KSVHomeViewController::makeLoginScreen() {
  auto& maker = loginMaker();
  return maker ? maker() : nullptr;
}

void KSVHomeViewController::showLoginScreen() {
  auto screen = makeLoginScreen();
  auto navigation = navigationController();
  if (!screen || !navigation) {
    platform::trace("KSVHomeViewController: no login screen to show");
    return;
  }
  navigation->pushViewController(screen, true);
}

// Mytag_ is set before anything is loaded, so the retry button of a page that fails at once
// already aims at this tab. The login index leaves Mytag_ and the visible page as they were.
void KSVHomeViewController::tag(int index) {
  if (index == kLoginIndex) {
    showLoginScreen();
    return;
  }
  if (index < 0 || index >= kTabCount) return;
  if (navigation()) tool().showAndHideMyNavtigation(*navigation(), index);
  Mytag_ = index;
  tool().showAndHide(webViewDict_, index);
  if (!container(index)) {
    const Rect screen = Screen::mainBounds();
    // The tabs are pages of one site: they share one page process.
    const platform::native::WebView* sibling = nullptr;
    for (const auto& [name, other] : webViewDict_)
      if (other && other->ksvWebView) sibling = other->ksvWebView.get();
    auto made = KSVWebViewSuperView::initWithMyFrame(
        0, 0, static_cast<int>(screen.width), static_cast<int>(screen.height - MyTabbar::kHeight),
        platform::callable_mp(this, &KSVHomeViewController::noNetWorkButton), index, sibling);
    view()->addSubview(made);
    // The bar's plus picture lies in this view and not in the bar, so it is added again after each
    // new container to stay in front of it.
    if (tabbar_ && tabbar_->imgaeView()) view()->addSubview(tabbar_->imgaeView());
    // The strip goes back on top only while the share still shows it: a
    // share that ended (or never started) has taken it away for good.
    if (qiniuProgressView_ && qiniuProgressView_->superview() == view()) view()->addSubview(qiniuProgressView_);
    else qiniuProgressView_.reset();
    made->setTag(index + kContainerTagBase);
    webViewDict_[key(index)] = made;
    if (index == 0 && made->statusBarBackgoundView) made->statusBarBackgoundView->setHidden(false);
  }
  auto shown = container(index);
  if (shown->ksvWebView && shown->ksvWebView->isHidden() && !shown->ksvWebView->isLoadingDontLoad)
    networkDo(shown, index);
}

// Offline, this returns before the callbacks are set and the load starts. The page view stays
// hidden and is not marked as loading, so the next selection of the tab tries again.
void KSVHomeViewController::networkDo(const std::shared_ptr<KSVWebViewSuperView>& container, int index) {
  if (tool().networkingStatesFromStatebar() == kNotReachable) {
    container->noNetWorkView->setHidden(false);
    tool().showToastText(kNoNetworkText);
    return;
  }
  container->noNetWorkView->setHidden(true);
  container->loadingView->setHidden(false);
  auto& web = container->ksvWebView;
  web->setDecisionHandler(platform::callable_mp(this, &KSVHomeViewController::shouldStartLoadWithRequest));
  web->setDidStartLoad(platform::callable_mp(this, &KSVHomeViewController::webViewDidStartLoad));
  web->setDidFinishLoad(platform::callable_mp(this, &KSVHomeViewController::webViewDidFinishLoad));
  web->setDidFailLoad(platform::callable_mp(this, &KSVHomeViewController::didFailLoadWithError));
  tool().loadUrl(tabAddress(index), index, web);
}

// Reloads a tab even when its page is showing or marked as loading, which tag would pass over: the
// address is loaded directly and the page is hidden behind the loading view. The closing tag call
// brings the tab forward and, if the page is not marked as loading, also goes through networkDo
// with its network test.
void KSVHomeViewController::doubleTag(int index) {
  if (index == kLoginIndex) {
    showLoginScreen();
    return;
  }
  if (index < 0 || index >= kTabCount) return;
  auto existing = container(index);
  if (!existing) {
    tag(index);
    return;
  }
  existing->ksvWebView->loadUrl(tabAddress(index));
  existing->loadingView->transformImageView();
  existing->loadingView->setHidden(false);
  existing->ksvWebView->setHidden(true);
  tag(index);
}

void KSVHomeViewController::noNetWorkButton() {
  if (tool().networkingStatesFromStatebar() != kNotReachable) doubleTag(Mytag_);
  else tool().showToastText(kNoNetworkText);
}

// The tool's answer decides: true lets the web view load the request, false refuses it. Both the
// web view and this screen must be owned by shared pointers for shared_from_this to work.
NavigationPolicy KSVHomeViewController::shouldStartLoadWithRequest(platform::native::WebView& webView,
                                                                   const platform::native::NavigationRequest& request) {
  auto web = std::static_pointer_cast<platform::native::WebView>(webView.shared_from_this());
  return tool().JsToUseiOSMethod(request, web, std::static_pointer_cast<platform::native::ViewController>(shared_from_this()))
             ? NavigationPolicy::Allow
             : NavigationPolicy::Refuse;
}

// A page view's tag is index + 40000 and a container's key is index + 20000, so taking away 20000
// gives the key: tag 40002 becomes "20002", the container of tab 2. A tag that fits no container
// gives null.
std::shared_ptr<KSVWebViewSuperView> KSVHomeViewController::containerOf(const platform::native::WebView& webView) const {
  auto it = webViewDict_.find(std::to_string(webView.tag() - kContainerTagBase));
  return it == webViewDict_.end() ? nullptr : it->second;
}

// The mark keeps tag from starting a second load while this one runs; webViewDidFinishLoad takes
// it away.
void KSVHomeViewController::webViewDidStartLoad(platform::native::WebView& webView) {
  if (auto* web = dynamic_cast<KSVWebView*>(&webView)) web->isLoadingDontLoad = true;
  if (tool().networkingStatesFromStatebar() == kNotReachable) showNoNetworkingAndHideOther(webView);
}

void KSVHomeViewController::webViewDidFinishLoad(platform::native::WebView& webView) {
  auto shown = containerOf(webView);
  if (shown) {
    if (shown->loadingView) shown->loadingView->removeView();
    if (shown->statusBarBackgoundView) shown->statusBarBackgoundView->setHidden(false);
    // The page and its loading view change places on the next turn.
    std::weak_ptr<KSVWebViewSuperView> later = shown;
    // Only a weak pointer waits for that turn, so nothing happens if logout has dropped the
    // container in between.
    platform::RunLoop::main().post(platform::callable_fn(this, [later] {
      auto c = later.lock();
      if (!c) return;
      if (c->ksvWebView) c->ksvWebView->setHidden(false);
      if (c->loadingView) c->loadingView->setHidden(true);
    }));
  }
  if (auto* web = dynamic_cast<KSVWebView*>(&webView)) web->isLoadingDontLoad = false;
  platform::native::UserDefaults::standardUserDefaults().setObject(platform::Value(0), kCacheModelKey);
}

void KSVHomeViewController::didFailLoadWithError(platform::native::WebView& webView,
                                                 const platform::native::LoadError& error) {
  if (tool().ForbiddenError(error)) showNoNetworkingAndHideOther(webView);
}

void KSVHomeViewController::showNoNetworkingAndHideOther(platform::native::WebView& webView) {
  auto shown = containerOf(webView);
  if (!shown) return;
  webView.setHidden(true);
  if (shown->noNetWorkView) shown->noNetWorkView->setHidden(false);
  if (shown->loadingView) shown->loadingView->setHidden(true);
}

// Without a token id, this method registers itself as the step after sign-in and only then shows
// the login screen, so the step is in place before the user can finish. After sign-in it runs
// again from the top and reads the stored token anew.
void KSVHomeViewController::ToAir() {
  auto token = KSVArchiverTool::Token();
  if (!token || !hasText(token->tokenId)) {
    // Signing in is on the way to the editor: it goes on there afterwards.
    AccountSignIn::setAfterSignIn(platform::callable_mp(this, &KSVHomeViewController::ToAir));
    showLoginScreen();
    return;
  }
  auto request = platform::Value::map();
  request.set("isCreate", platform::Value("true"));
  request.set("token", platform::Value(*token->tokenId));
  request.set("userId", platform::Value(token->userId.value_or("")));
  const std::string text = KVQJsonKit().stringWithJson(request);
  kestrova::native::InteractiveContext::sharedManager().callStartAnimoraEditorViewController(shared_from_this(), text);
}

void KSVHomeViewController::logout() {
  for (int index = 0; index < kTabCount; ++index) {
    auto existing = container(index);
    if (!existing) continue;
    if (auto& web = existing->ksvWebView) {
      // The callbacks are emptied before the blank page is loaded, so that this load does not
      // reach a screen that is dropping the container.
      web->setDecisionHandler({});
      web->setDidStartLoad({});
      web->setDidFinishLoad({});
      web->setDidFailLoad({});
      web->loadHTMLString("", "");
    }
    existing->removeWebViewSuperView();
  }
  // With the map empty, tag(0) finds no container and makes a new one, so pages from before the
  // logout are not shown again. Items count from 1 and tabs from 0, hence selectItemWithIndex(1)
  // beside buttonClickDelegate(0).
  webViewDict_.clear();
  if (tabbar_) {
    tabbar_->selectItemWithIndex(1);
    tabbar_->buttonClickDelegate(0);
  }
}

void KSVHomeViewController::viewWillAppear(bool animated) {
  RootViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  platform::native::StatusBar::setStyle(platform::native::StatusBarStyle::Default);
  view()->setBackgroundColor(Color::white());
  // The home tag enters the user agent when this screen appears and viewDidDisappear takes it out
  // again; the subweb tag is cleared on the way back here.
  tool().registerUserAgent(KSVTool::kHomeTag);
  tool().removeUserAgent(KSVTool::kSubwebTag);
}

void KSVHomeViewController::didReceiveMemoryWarning() {
  RootViewController::didReceiveMemoryWarning();
  platform::native::URLCache::sharedURLCache().removeAllCachedResponses();
}

void KSVHomeViewController::viewDidDisappear(bool animated) {
  RootViewController::viewDidDisappear(animated);
  tool().removeUserAgent(KSVTool::kHomeTag);
}

}  // namespace kestrova::shell
