/*
 * Shows the address in url_ on a full screen, with a retry when the network is missing. Each
 * appearance registers the sub-page agent tag and goes through OpLogViewShouldShow to
 * loadWebViewSuperView, which builds the container once and lets networkDo start the page. The
 * hooks set in attachPage then switch between page, loading view and no-network view, testing the
 * network again as loads begin. The tag is taken out when the screen disappears.
 */
#include "shell/web/KSVOpenScreenViewController.h"

#include "platform/native/URLCache.h"

#include "platform/core/RunLoop.h"
#include "platform/native/NavigationController.h"
#include "platform/native/Screen.h"
#include "platform/native/UserDefaults.h"
#include "shell/web/KSVTool.h"

namespace kestrova::shell {

using namespace platform::native;

const std::shared_ptr<KSVOpenScreenViewController>& KSVOpenScreenViewController::sharedManager() {
  static const auto shared = std::make_shared<KSVOpenScreenViewController>();
  return shared;
}

void KSVOpenScreenViewController::viewDidLoad() {
  RootViewController::viewDidLoad();
  view()->setBackgroundColor(Color::white());
  MyView = View::make(Rect{0, 0, Screen::mainBounds().width, 20});
  MyView->setBackgroundColor(Color::rgb(255, 91, 93));
  view()->addSubview(MyView);
}

void KSVOpenScreenViewController::viewWillAppear(bool animated) {
  RootViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
  // The tag goes in first, so that the page's first load already sends it.
  KSVTool::sharedManager()->registerUserAgent(KSVTool::kSubwebTag);
  OpLogViewShouldShow();
}

void KSVOpenScreenViewController::viewDidDisappear(bool animated) {
  RootViewController::viewDidDisappear(animated);
  KSVTool::sharedManager()->removeUserAgent(KSVTool::kSubwebTag);
}

bool KSVOpenScreenViewController::offline() const {
  return KSVTool::sharedManager()->networkingStatesFromStatebar() == "notReachable";
}

// On a later appearance the container already exists, so the page is not loaded again; the network
// test still runs each time and covers the page when it fails.
void KSVOpenScreenViewController::OpLogViewShouldShow() {
  loadWebViewSuperView();
  if (offline() && webViewSuperView) {
    if (webViewSuperView->ksvWebView) webViewSuperView->ksvWebView->setHidden(true);
    webViewSuperView->noNetWorkView->setHidden(false);
    KSVTool::sharedManager()->showToastText(kNoNetworkToast);
  }
}

void KSVOpenScreenViewController::loadWebViewSuperView() {
  if (webViewSuperView) return;
  const Rect screen = Screen::mainBounds();
  // The casts drop any fraction of a point: a width of 320.5 becomes 320.
  webViewSuperView = KSVWebViewSuperView::initWithMyFrame(
      0, 0, static_cast<int>(screen.width), static_cast<int>(screen.height),
      platform::callable_mp(this, &KSVOpenScreenViewController::noNetWorkButton), 1);
  view()->addSubview(webViewSuperView);
  webViewSuperView->statusBarBackgoundView->setHidden(false);
  // Comes last because networkDo returns at once while webViewSuperView is null.
  networkDo();
}

// The hooks go on before loadUrl, so the first request already passes through shouldStartLoad. A
// retry runs this again and loads url_ afresh. Callers make sure that ksvWebView exists.
void KSVOpenScreenViewController::attachPage() {
  auto& page = webViewSuperView->ksvWebView;
  page->setDecisionHandler(platform::callable_mp(this, &KSVOpenScreenViewController::shouldStartLoad));
  page->setDidStartLoad(platform::callable_mp(this, &KSVOpenScreenViewController::webViewDidStartLoad));
  page->setDidFinishLoad(platform::callable_mp(this, &KSVOpenScreenViewController::webViewDidFinishLoad));
  page->setDidFailLoad(platform::callable_mp(this, &KSVOpenScreenViewController::didFailLoadWithError));
  page->loadUrl(url_);
}

// When offline, the page gets neither hooks nor a load; noNetWorkButton does both once the network
// is back.
void KSVOpenScreenViewController::networkDo() {
  if (!webViewSuperView) return;
  if (offline()) {
    webViewSuperView->noNetWorkView->setHidden(false);
    return;
  }
  webViewSuperView->noNetWorkView->setHidden(true);
  if (webViewSuperView->loadingView) webViewSuperView->loadingView->setHidden(false);
  if (webViewSuperView->ksvWebView) attachPage();
}

// The retry action. It keeps the container and loads the page again in place; the page stays
// hidden until a finished load leads to showPage.
void KSVOpenScreenViewController::noNetWorkButton() {
  if (offline()) {
    KSVTool::sharedManager()->showToastText(kNoNetworkToast);
    return;
  }
  if (!webViewSuperView) return;
  if (auto& loading = webViewSuperView->loadingView) {
    loading->setHidden(false);
    // A finished load calls removeView on the loading view, so it has to be set turning again, not
    // just shown.
    loading->transformImageView();
  }
  if (webViewSuperView->ksvWebView) webViewSuperView->ksvWebView->setHidden(true);
  webViewSuperView->noNetWorkView->setHidden(true);
  if (webViewSuperView->ksvWebView) attachPage();
  loadWebViewSuperView();
}

void KSVOpenScreenViewController::RunTimeToNoNetrokDoing(WebView&) {
  if (offline()) loadWebViewToError();
}

void KSVOpenScreenViewController::loadWebViewToError() {
  if (!webViewSuperView) return;
  if (webViewSuperView->ksvWebView) webViewSuperView->ksvWebView->setHidden(true);
  webViewSuperView->noNetWorkView->setHidden(false);
  if (webViewSuperView->loadingView) webViewSuperView->loadingView->setHidden(true);
}

void KSVOpenScreenViewController::didReceiveMemoryWarning() {
  RootViewController::didReceiveMemoryWarning();
  URLCache::sharedURLCache().removeAllCachedResponses();
}

// The dispatcher's answer is kept before the network is tested, so a lost network changes what is
// on screen but not the policy returned.
NavigationPolicy KSVOpenScreenViewController::shouldStartLoad(WebView& webView, const NavigationRequest& request) {
  if (!webViewSuperView || !webViewSuperView->ksvWebView) return NavigationPolicy::Allow;
  // Needs this object to be owned by a shared_ptr, as the one from sharedManager is.
  auto self = std::static_pointer_cast<KSVOpenScreenViewController>(shared_from_this());
  const bool allow = KSVTool::sharedManager()->SubwebJsToUseiOSMethod(request, webViewSuperView->ksvWebView, self);
  RunTimeToNoNetrokDoing(webView);
  return allow ? NavigationPolicy::Allow : NavigationPolicy::Refuse;
}

void KSVOpenScreenViewController::webViewDidStartLoad(WebView& webView) {
  if (webViewSuperView && webViewSuperView->ksvWebView) RunTimeToNoNetrokDoing(webView);
}

void KSVOpenScreenViewController::webViewDidFinishLoad(WebView&) {
  if (webViewSuperView && webViewSuperView->ksvWebView) {
    if (auto& loading = webViewSuperView->loadingView) {
      loading->setHidden(true);
      loading->removeView();
    }
    // Posted to the main loop instead of called directly, which is why showPage tests the
    // container again: it may have changed by then.
    platform::RunLoop::main().post(platform::callable_mp(this, &KSVOpenScreenViewController::showPage));
  }
  // These settings are written even when there is no page view to show.
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setObject(platform::Value(0), "WebKitCacheModelPreferenceKey");
  defaults.setBool(false, "WebKitDiskImageCacheEnabled");
  defaults.setBool(false, "WebKitOfflineWebApplicationCacheEnabled");
  defaults.synchronize();
}

void KSVOpenScreenViewController::showPage() {
  if (webViewSuperView && webViewSuperView->ksvWebView) webViewSuperView->ksvWebView->setHidden(false);
}

// Only errors for which ForbiddenError returns true replace the page with the no-network view.
void KSVOpenScreenViewController::didFailLoadWithError(WebView&, const LoadError& error) {
  if (!webViewSuperView || !webViewSuperView->ksvWebView) return;
  if (KSVTool::sharedManager()->ForbiddenError(error)) loadWebViewToError();
}

}  // namespace kestrova::shell
