/*
 * Drives one reusable comment page through showing, retrying and removal. initCreateWebView first
 * stores its arguments in the fields, because the container, the parent lookup and a later retry
 * read them back; it then picks a branch and records it in state_. The container's page hooks
 * point back at this object, so attach follows makeContainer and detach runs before a container is
 * let go. Load events later move state_ on to Loaded or Failed.
 */
#include "shell/web/KSVANEHelfCommentsViewController.h"

#include <cmath>

#include "bridge/native/InteractiveContext.h"
#include "platform/core/RunLoop.h"
#include "platform/native/MemoryWarning.h"
#include "platform/native/NavigationController.h"
#include "platform/native/URLCache.h"
#include "platform/native/UserDefaults.h"
#include "platform/native/Window.h"
#include "shell/account/AccountSignIn.h"
#include "shell/account/KSVArchiverTool.h"
#include "shell/web/qorWindow.h"

namespace kestrova::shell {

using namespace platform::native;

// Built on first use and kept for the life of the process, so the warning handler is registered
// just once, inside the initializer.
const std::shared_ptr<KSVANEHelfCommentsViewController>& KSVANEHelfCommentsViewController::sharedManager() {
  static const auto shared = [] {
    auto made = std::make_shared<KSVANEHelfCommentsViewController>();
    // Its own view is never in a window: it hears the warnings as a handler.
    MemoryWarning::addHandler(platform::callable_mp(made.get(), &KSVANEHelfCommentsViewController::lowMemory));
    return made;
  }();
  return shared;
}

void KSVANEHelfCommentsViewController::lowMemory() { URLCache::sharedURLCache().removeAllCachedResponses(); }

KSVTool& KSVANEHelfCommentsViewController::tool() {
  if (!tool_) tool_ = std::make_shared<KSVTool>();
  return *tool_;
}

bool KSVANEHelfCommentsViewController::offline() { return tool().networkingStatesFromStatebar() == "notReachable"; }

// Null when viewController is unset or holds something other than a ViewController; the views are
// then built but placed nowhere.
ViewRef KSVANEHelfCommentsViewController::parentView() const {
  auto controller = std::dynamic_pointer_cast<ViewController>(viewController);
  return controller ? controller->view() : nullptr;
}

void KSVANEHelfCommentsViewController::makeContainer() {
  webViewSuperView = KSVWebViewSuperView::initWithMyFrame(
      x, y, width, height, platform::callable_mp(this, &KSVANEHelfCommentsViewController::NoNetWorkButton), 4);
}

// Needs a container whose ksvWebView exists; neither is tested here.
void KSVANEHelfCommentsViewController::attach() {
  auto& page = webViewSuperView->ksvWebView;
  page->setDecisionHandler(platform::callable_mp(this, &KSVANEHelfCommentsViewController::shouldStartLoad));
  page->setDidStartLoad(platform::callable_mp(this, &KSVANEHelfCommentsViewController::webViewDidStartLoad));
  page->setDidFinishLoad(platform::callable_mp(this, &KSVANEHelfCommentsViewController::webViewDidFinishLoad));
  page->setDidFailLoad(platform::callable_mp(this, &KSVANEHelfCommentsViewController::didFailLoadWithError));
}

// With empty handlers the blank load that the callers start next cannot reach webViewDidFinishLoad
// and set the state to Loaded.
void KSVANEHelfCommentsViewController::detach() {
  if (!webViewSuperView || !webViewSuperView->ksvWebView) return;
  auto& page = webViewSuperView->ksvWebView;
  page->setDecisionHandler({});
  page->setDidStartLoad({});
  page->setDidFinishLoad({});
  page->setDidFailLoad({});
}

void KSVANEHelfCommentsViewController::initCreateWebView(const std::string& url, const platform::ObjectRef& controller,
                                                         int32_t px, int32_t py, int32_t pwidth, int32_t pheight) {
  tool().registerUserAgent(KSVTool::kSubwebTag);
  viewController = controller;
  myUrl = url;
  x = px, y = py, width = pwidth, height = pheight;
  auto parent = parentView();
  // The network is tested before the login, so a signed-out user without a network gets the
  // no-network view, not the prompt. A missing token and one whose tokenId tests false both count
  // as no login.
  if (offline()) {
    if (!webViewSuperView) {
      makeContainer();
      webViewSuperView->noNetWorkView->setHidden(false);
      attach();
    }
    if (parent) parent->addSubview(webViewSuperView);
    state_ = State::Offline;
  } else if (auto token = KSVArchiverTool::Token(); !token || !token->tokenId) {
    // One prompt at a time: the one a show before made leaves with it.
    if (ksvHelfScreenView) ksvHelfScreenView->removeFromSuperview();
    // The button takes half the height in whole points: a height of 201 gives trunc(100.5) = 100.
    ksvHelfScreenView = KSVHelfScreenCommentsNoToken::initWithFrame(
        Rect{double(x), double(y), double(width), double(height)}, Rect{0, 0, double(width), std::trunc(height / 2.0)},
        kPromptImage, "", platform::callable_mp(this, &KSVANEHelfCommentsViewController::HelfScreenButton));
    if (parent) parent->addSubview(ksvHelfScreenView);
    state_ = State::LoginPrompt;
  } else {
    if (!webViewSuperView) {
      makeContainer();
      attach();
      if (webViewSuperView->loadingView) webViewSuperView->loadingView->setHidden(false);
      if (parent) parent->addSubview(webViewSuperView);
    }
    // Set before the load starts, so that a start hook finding the network gone can still turn it
    // into Failed without being overwritten.
    state_ = State::Loading;
    noNetWorkButton(myUrl);
  }
  // The prompt branch can get here without a container.
  if (webViewSuperView) webViewSuperView->setBackgroundColor(Color::white());
}

// Differs from NoNetWorkButton only in the case of its first letter: this one loads an address
// into the present page, that one rebuilds the container.
void KSVANEHelfCommentsViewController::noNetWorkButton(const std::string& url) {
  if (webViewSuperView && webViewSuperView->ksvWebView) webViewSuperView->ksvWebView->loadUrl(url);
}

// Hooks come off first, then the page is blanked and the container dropped. myUrl, viewController
// and the rectangle keep their last values.
void KSVANEHelfCommentsViewController::removeCommentView() {
  if (ksvHelfScreenView) {
    ksvHelfScreenView->removeFromSuperview();
    ksvHelfScreenView.reset();
  }
  if (webViewSuperView) {
    detach();
    if (webViewSuperView->ksvWebView) webViewSuperView->ksvWebView->loadHTMLString("", "");
    webViewSuperView->removeLoading();
    webViewSuperView->removeWebViewSuperView();
    webViewSuperView.reset();
  }
  state_ = State::None;
}

// The retry action. Once the network is back, the old container is thrown away so that
// initCreateWebView builds a new one instead of reusing the one that shows the no-network view.
// The login is tested again on the way, so a retry can also end at the prompt.
void KSVANEHelfCommentsViewController::NoNetWorkButton() {
  if (offline()) {
    tool().showToastText(kNoNetworkToast);
    return;
  }
  if (webViewSuperView) {
    detach();
    if (webViewSuperView->ksvWebView) webViewSuperView->ksvWebView->loadHTMLString("", "");
    webViewSuperView->removeWebViewSuperView();
    webViewSuperView.reset();
  }
  initCreateWebView(myUrl, viewController, x, y, width, height);
}

// Finishes the stage activity first, then makes the host's navigation controller the window's
// root. The step back to the film is registered before the login screen is pushed, so it is in
// place whenever signing in completes. Without a host or navigation controller nothing after the
// first call happens.
void KSVANEHelfCommentsViewController::HelfScreenButton() {
  kestrova::native::InteractiveContext::sharedManager().callFinishAirActivity();
  const auto& home = qorWindow::sharedQorWindow()->host();
  auto navigation = home ? home->homeNavigationController() : nullptr;
  if (!navigation) return;
  if (auto window = Window::keyWindow()) window->setRootViewController(navigation);
  // Signing in is on the way back to this film: its player opens again afterwards.
  AccountSignIn::setAfterSignIn(platform::callable_fn<void()>(qorWindow::sharedQorWindow().get(),
                                                              [] { qorWindow::sharedQorWindow()->reopenAnimoraPlayer(); }));
  if (auto login = home->makeLoginScreen()) navigation->pushViewController(login, true);
}

void KSVANEHelfCommentsViewController::RunTimeToNoNetrokDoing(WebView& webView) {
  if (offline()) loadWebViewToError(webView);
}

// Hides the page and the loading view but keeps the container, whose button leads to the retry.
// The argument is not used: the views changed are those of the current container.
void KSVANEHelfCommentsViewController::loadWebViewToError(WebView&) {
  if (!webViewSuperView) return;
  if (webViewSuperView->ksvWebView) webViewSuperView->ksvWebView->setHidden(true);
  webViewSuperView->noNetWorkView->setHidden(false);
  if (webViewSuperView->loadingView) webViewSuperView->loadingView->setHidden(true);
  state_ = State::Failed;
}

// The dispatcher's answer decides the navigation: true lets it go on, false stops it. With no page
// view left, it is allowed without asking.
NavigationPolicy KSVANEHelfCommentsViewController::shouldStartLoad(WebView&, const NavigationRequest& request) {
  if (!webViewSuperView || !webViewSuperView->ksvWebView) return NavigationPolicy::Allow;
  return tool().JsToUseiOSMethod(request, webViewSuperView->ksvWebView, viewController) ? NavigationPolicy::Allow
                                                                                         : NavigationPolicy::Refuse;
}

void KSVANEHelfCommentsViewController::webViewDidStartLoad(WebView& webView) { RunTimeToNoNetrokDoing(webView); }

void KSVANEHelfCommentsViewController::webViewDidFinishLoad(WebView&) {
  if (webViewSuperView) {
    webViewSuperView->removeLoading();
    // An earlier loadWebViewToError may have hidden the page, so a finished load shows it again.
    if (webViewSuperView->ksvWebView) webViewSuperView->ksvWebView->setHidden(false);
    state_ = State::Loaded;
  }
  UserDefaults::standardUserDefaults().setObject(platform::Value(0), "WebKitCacheModelPreferenceKey");
}

// Errors for which ForbiddenError returns false leave both the views and the state as they were.
void KSVANEHelfCommentsViewController::didFailLoadWithError(WebView& webView, const LoadError& error) {
  if (tool().ForbiddenError(error)) loadWebViewToError(webView);
}

}  // namespace kestrova::shell
