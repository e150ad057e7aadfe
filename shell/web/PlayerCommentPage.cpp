/*
 * Runs a web page inside a container and keeps the page view, the loading view and the no-network
 * view in step with one state. make() stores the address and the screen, then build() creates the
 * container, connects the handlers and starts the load. From there the page view's events drive
 * the state: a finished load leads to reveal(), a failed one to showError(). retry() puts the
 * views back to loading and goes through load() again.
 */
#include "shell/web/PlayerCommentPage.h"

#include <cmath>

#include "platform/core/RunLoop.h"
#include "platform/native/UserDefaults.h"
#include "shell/web/KSVLoading.h"
#include "shell/web/KSVNoNetworkView.h"
#include "shell/web/KSVWebView.h"

namespace kestrova::shell {

using namespace platform::native;

std::shared_ptr<PlayerCommentPage> PlayerCommentPage::make(const Rect& frame, const std::string& url,
                                                           const platform::ObjectRef& screen) {
  // The address and the screen are set before build(), since build() loads at once and the
  // handlers use both.
  auto page = std::make_shared<PlayerCommentPage>();
  page->url_ = url;
  page->screen_ = screen;
  page->build(frame);
  return page;
}

// Asks for the network state anew on each call; an answer other than "notReachable" counts as
// online.
bool PlayerCommentPage::offline() { return tool_.networkingStatesFromStatebar() == "notReachable"; }

void PlayerCommentPage::build(const Rect& frame) {
  // The container takes whole points, so fractions are cut toward zero: 10.7 becomes 10.
  container_ = KSVWebViewSuperView::initWithMyFrame(
      static_cast<int>(std::trunc(frame.x)), static_cast<int>(std::trunc(frame.y)),
      static_cast<int>(std::trunc(frame.width)), static_cast<int>(std::trunc(frame.height)),
      platform::callable_mp(this, &PlayerCommentPage::retry), kContainerTag);
  container_->setBackgroundColor(Color::white());
  const bool off = offline();
  if (container_->loadingView) container_->loadingView->setHidden(off);
  if (container_->noNetWorkView) container_->noNetWorkView->setHidden(!off);
  state_ = off ? State::Offline : State::Loading;
  auto& view = container_->ksvWebView;
  // The handlers are connected before load(), so the first load's events already reach this page.
  view->setDecisionHandler(platform::callable_mp(this, &PlayerCommentPage::shouldStartLoad));
  view->setDidStartLoad(platform::callable_mp(this, &PlayerCommentPage::didStartLoad));
  view->setDidFinishLoad(platform::callable_mp(this, &PlayerCommentPage::didFinishLoad));
  view->setDidFailLoad(platform::callable_mp(this, &PlayerCommentPage::didFailLoad));
  // Loads even when offline: if the load starts and the network is still gone, didStartLoad()
  // moves the state from Offline to Failed.
  load();
}

void PlayerCommentPage::load() {
  if (url_.empty()) return;  // nothing to load: the loading view stays
  container_->ksvWebView->loadUrl(url_);
}

void PlayerCommentPage::retry() {
  // Checked before any view changes, so an offline retry leaves the views and the state as they
  // were.
  if (offline()) {
    tool_.showToastText(kNoNetworkToast);
    return;
  }
  if (container_->loadingView) {
    container_->loadingView->setHidden(false);
    container_->loadingView->transformImageView();
  }
  // The page view stays hidden until reveal(), so a half-loaded page is not seen behind the
  // loading view.
  container_->ksvWebView->setHidden(true);
  if (container_->noNetWorkView) container_->noNetWorkView->setHidden(true);
  state_ = State::Loading;
  load();
}

void PlayerCommentPage::showError() {
  container_->ksvWebView->setHidden(true);
  if (container_->noNetWorkView) container_->noNetWorkView->setHidden(false);
  if (container_->loadingView) container_->loadingView->setHidden(true);
  state_ = State::Failed;
}

NavigationPolicy PlayerCommentPage::shouldStartLoad(WebView&, const NavigationRequest& request) {
  // The tool's answer decides the navigation: true lets the page load the address, false refuses
  // it. The screen is null here once the player screen is gone.
  return tool_.JsToUseiOSMethod(request, container_->ksvWebView, screen_.lock()) ? NavigationPolicy::Allow
                                                                                 : NavigationPolicy::Refuse;
}

void PlayerCommentPage::didStartLoad(WebView&) {
  if (offline()) showError();
}

void PlayerCommentPage::didFinishLoad(WebView&) {
  if (container_->loadingView) container_->loadingView->removeView();  // the ring stops
  // Posted rather than called, so the page is shown and the state becomes Loaded in a later turn
  // of the main run loop, not inside the page view's own callback.
  platform::RunLoop::main().post(platform::callable_mp(this, &PlayerCommentPage::reveal));
  UserDefaults::standardUserDefaults().setObject(platform::Value(0), "WebKitCacheModelPreferenceKey");
}

void PlayerCommentPage::reveal() {
  container_->ksvWebView->setHidden(false);
  if (container_->loadingView) container_->loadingView->setHidden(true);
  state_ = State::Loaded;
}

void PlayerCommentPage::didFailLoad(WebView&, const LoadError& error) {
  if (tool_.ForbiddenError(error)) showError();  // a real failure, not a cancelled or handed-over load
}

}  // namespace kestrova::shell
