/*
 * Shows one account-service page and switches between three looks: the turning ring, the page and
 * the no-network view. viewDidLoad builds the container and networkDo wires the page view's hooks
 * and starts the load. The hooks then test the connection again and end in either reveal or
 * loadWebViewToError. A container that came up offline is not repaired: the retry button replaces
 * it and runs the same path again. `webViewSuperView` is the state these steps share, and it may
 * be null or already replaced when a hook or posted call arrives.
 */
#include "shell/web/KSVServiceAgreementViewController.h"

#include "platform/core/RunLoop.h"
#include "platform/native/ImageView.h"
#include "platform/native/NavigationController.h"
#include "platform/native/Screen.h"
#include "platform/native/UserDefaults.h"
#include "shell/account/AccountSettings.h"
#include "shell/app/BundleImage.h"

namespace kestrova::shell {

using namespace platform::native;

KSVTool& KSVServiceAgreementViewController::tool() {
  if (!tool_) tool_ = std::make_shared<KSVTool>();
  return *tool_;
}

// Compares with the exact string KSVTool::networkName gives for code 0, so the two must change
// together.
bool KSVServiceAgreementViewController::offline() { return tool().networkingStatesFromStatebar() == "notReachable"; }

void KSVServiceAgreementViewController::viewDidLoad() {
  RootViewController::viewDidLoad();
  OpLogViewShouldShow();
  const Color red = Color::rgb(255, 94, 96);
  auto strip = std::make_shared<View>(Rect{0, 0, Screen::mainBounds().width, 20});
  strip->setBackgroundColor(red);
  view()->addSubview(strip);
  auto logo = std::make_shared<ImageView>(Rect{0, 0, 100, 100}, BundleImage::imageWithBundleName("toplogo"));
  logo->setContentMode(ContentMode::AspectFit);
  createMyNavigationBarWithBgImageName(std::nullopt, std::nullopt, logo, {}, {}, {}, red, std::nullopt,
                                       Font::boldSystem(15));
  backButton_ = KSVButton::initWithFrame({10, 20, 44, 44}, "back", "返回",
                                         platform::callable_mp(this, &KSVServiceAgreementViewController::backVC));
  view()->addSubview(backButton_);
  view()->setBackgroundColor(Color::white());
}

// networkDo, run inside loadWebViewSuperView, already shows the no-network view when offline; the
// toast on arrival comes only from here.
void KSVServiceAgreementViewController::OpLogViewShouldShow() {
  loadWebViewSuperView();
  if (offline()) {
    if (webViewSuperView->ksvWebView) webViewSuperView->ksvWebView->setHidden(true);
    webViewSuperView->noNetWorkView->setHidden(false);
    tool().showToastText(kNoNetworkToast);
  }
}

// Does nothing while a container exists, so a retry must reset the pointer first. On a retry the
// bar and back button are already in the view, and index 0 keeps the new container from covering
// them.
void KSVServiceAgreementViewController::loadWebViewSuperView() {
  if (webViewSuperView) return;
  const Rect screen = Screen::mainBounds();
  webViewSuperView = KSVWebViewSuperView::initWithMyFrame(
      0, 0, static_cast<int>(screen.width), static_cast<int>(screen.height),
      platform::callable_mp(this, &KSVServiceAgreementViewController::noNetWorkButton), 0);
  // Below the navigation bar and the back button, which come after it.
  view()->insertSubview(webViewSuperView, 0);
  networkDo();
}

// Offline it returns before the hooks are set, leaving this container's page view unwired; the
// retry builds a new one and comes through here again.
void KSVServiceAgreementViewController::networkDo() {
  if (!webViewSuperView) return;
  if (offline()) {
    webViewSuperView->noNetWorkView->setHidden(false);
    return;
  }
  webViewSuperView->noNetWorkView->setHidden(true);
  // The turning ring stands where the page will be until it has loaded.
  if (webViewSuperView->loadingView) webViewSuperView->loadingView->setHidden(false);
  auto& page = webViewSuperView->ksvWebView;
  // The hooks go in before loadUrl so that the first navigation already passes through them.
  page->setDecisionHandler(platform::callable_mp(this, &KSVServiceAgreementViewController::shouldStartLoad));
  page->setDidStartLoad(platform::callable_mp(this, &KSVServiceAgreementViewController::webViewDidStartLoad));
  page->setDidFinishLoad(platform::callable_mp(this, &KSVServiceAgreementViewController::webViewDidFinishLoad));
  page->setDidFailLoad(platform::callable_mp(this, &KSVServiceAgreementViewController::didFailLoadWithError));
  const AccountSettings& settings = AccountSettings::current();
  // A non-empty check result stops here: no tag is registered, nothing loads, and the no-network
  // view replaces the ring.
  if (!settings.check().empty()) return loadWebViewToError();
  // The tag goes in first, so that the page's own load already sends it.
  tool().registerUserAgent(KSVTool::kSubwebTag);
  page->loadUrl(settings.routeUrl(kPageRoute));
}

// Compares addresses, so a late callback from a page view that a retry has replaced does not
// change the new container.
bool KSVServiceAgreementViewController::current(const WebView& webView) const {
  return webViewSuperView && webViewSuperView->ksvWebView.get() == &webView;
}

void KSVServiceAgreementViewController::RunTimeToNoNetrokDoing(WebView& webView) {
  if (current(webView) && offline()) loadWebViewToError();
}

// Both null tests matter: after a finished load removeLoading has dropped the loading view, though
// a later navigation can still end here.
void KSVServiceAgreementViewController::loadWebViewToError() {
  if (!webViewSuperView) return;
  if (webViewSuperView->ksvWebView) webViewSuperView->ksvWebView->setHidden(true);
  if (webViewSuperView->loadingView) webViewSuperView->loadingView->setHidden(true);
  webViewSuperView->noNetWorkView->setHidden(false);
}

// Allows the navigation even when offline; the connection test only changes what is shown.
NavigationPolicy KSVServiceAgreementViewController::shouldStartLoad(WebView& webView, const NavigationRequest&) {
  RunTimeToNoNetrokDoing(webView);
  return NavigationPolicy::Allow;
}

void KSVServiceAgreementViewController::webViewDidStartLoad(WebView& webView) { RunTimeToNoNetrokDoing(webView); }

void KSVServiceAgreementViewController::webViewDidFinishLoad(WebView& webView) {
  if (!current(webView)) return;  // the blanked page of a container taken apart
  webViewSuperView->removeLoading();
  // The page is uncovered on a later turn of the main loop, after this callback has returned.
  platform::RunLoop::main().post(platform::callable_mp(this, &KSVServiceAgreementViewController::reveal));
  UserDefaults::standardUserDefaults().setObject(platform::Value(0), "WebKitCacheModelPreferenceKey");
}

// The container may have been taken apart between the post and this call, hence the tests.
void KSVServiceAgreementViewController::reveal() {
  if (webViewSuperView && webViewSuperView->ksvWebView) webViewSuperView->ksvWebView->setHidden(false);
}

void KSVServiceAgreementViewController::didFailLoadWithError(WebView& webView, const LoadError& error) {
  if (current(webView) && tool().ForbiddenError(error)) loadWebViewToError();
}

// The connection is tested before anything is taken apart, so a failed retry leaves the present
// no-network view and its button in place.
void KSVServiceAgreementViewController::noNetWorkButton() {
  if (offline()) {
    tool().showToastText(kNoNetworkToast);
    return;
  }
  if (webViewSuperView) {
    if (auto& page = webViewSuperView->ksvWebView) page->loadUrl("about:blank");
    webViewSuperView->removeWebViewSuperView();
    webViewSuperView.reset();
  }
  loadWebViewSuperView();
}

void KSVServiceAgreementViewController::backVC() {
  if (auto nav = navigationController()) nav->popViewController(true);
}

}  // namespace kestrova::shell
