/*
 * Loads one page into a web view and switches between that page, a loading label and a retry view,
 * all held in one container. viewDidLoad builds the container, the build ends by starting the load
 * in networkDo, and the web view's callbacks then reveal the page or bring up the retry view. A
 * retry discards the container and goes through the same build again. The container pointer also
 * serves as the sign that the views exist.
 */
#include "shell/account/KSVServiceAgreementViewController.h"

#include "platform/core/RunLoop.h"
#include "platform/native/ImageView.h"
#include "platform/native/NavigationController.h"
#include "platform/native/NetworkStatus.h"
#include "platform/native/Screen.h"
#include "platform/native/UserDefaults.h"
#include "shell/account/AccountSettings.h"
#include "shell/app/BundleImage.h"
#include "shell/app/KSVViewTool.h"

namespace kestrova::shell {

using namespace platform::native;

bool KSVServiceAgreementViewController::offline() {
  return NetworkStatus::current() == NetworkType::NotReachable;
}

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

// When offline, networkDo has already uncovered the retry view, but it leaves the loading label as
// it was. loadWebViewToError hides that too, and the toast is added here so that networkDo itself
// stays silent.
void KSVServiceAgreementViewController::OpLogViewShouldShow() {
  loadWebViewSuperView();
  if (offline()) {
    loadWebViewToError();
    KSVViewTool::sharedManager()->showToastText(kNoNetworkToast);
  }
}

void KSVServiceAgreementViewController::loadWebViewSuperView() {
  // A second call does nothing while a container exists, so a rebuild has to reset container_
  // first.
  if (container_) return;
  const Rect screen = Screen::mainBounds();
  container_ = std::make_shared<View>(Rect{0, 0, screen.width, screen.height});
  container_->setBackgroundColor(Color::white());
  webView_ = std::make_shared<WebView>(Rect{0, 64, screen.width, screen.height - 64});
  // The page stays hidden until reveal, which leaves the loading label in view meanwhile.
  webView_->setHidden(true);
  container_->addSubview(webView_);
  loadingView_ = std::make_shared<Label>(Rect{0, 64, screen.width, 40});
  loadingView_->setText("加载中...");
  loadingView_->setFont(Font::system(15));
  loadingView_->setTextAlignment(TextAlignment::Center);
  loadingView_->setTextColor(Color::rgb(151, 151, 151));
  container_->addSubview(loadingView_);
  // Added last and opaque, this view covers both the page and the loading label whenever it is not
  // hidden.
  noNetWorkView_ = std::make_shared<View>(Rect{0, 64, screen.width, screen.height - 64});
  noNetWorkView_->setBackgroundColor(Color::white());
  auto retry = std::make_shared<Button>(ButtonType::Custom, Rect{screen.width / 2 - 80, 120, 160, 44});
  retry->setTitle("网络异常，点击重新加载");
  retry->setTitleColor(Color::rgb(151, 151, 151));
  retry->addTarget(platform::callable_mp(this, &KSVServiceAgreementViewController::noNetWorkButton),
                   ControlEvent::TouchUpInside);
  noNetWorkView_->addSubview(retry);
  noNetWorkView_->setHidden(true);
  container_->addSubview(noNetWorkView_);
  // Index 0 keeps the container beneath the bar and the back button, also when a retry inserts it
  // after they are in place.
  view()->insertSubview(container_, 0);
  networkDo();
}

void KSVServiceAgreementViewController::networkDo() {
  if (offline()) {
    noNetWorkView_->setHidden(false);
    return;
  }
  noNetWorkView_->setHidden(true);
  // The handlers are set before loadURL so that they are in place for the first event of the load.
  webView_->setDecisionHandler(platform::callable_mp(this, &KSVServiceAgreementViewController::shouldStartLoad));
  webView_->setDidStartLoad(platform::callable_mp(this, &KSVServiceAgreementViewController::didStartLoad));
  webView_->setDidFinishLoad(platform::callable_mp(this, &KSVServiceAgreementViewController::didFinishLoad));
  webView_->setDidFailLoad(platform::callable_mp(this, &KSVServiceAgreementViewController::didFailLoad));
  const AccountSettings& settings = AccountSettings::current();
  // A non-empty answer from check means the settings cannot be used: the retry view shows and no
  // request goes out.
  if (!settings.check().empty()) return loadWebViewToError();
  webView_->loadURL(settings.routeUrl("user/get-services"));
}

// This may run after didFinishLoad has taken the loading label out of its parent. The pointer is
// still held then, so hiding the label remains valid.
void KSVServiceAgreementViewController::loadWebViewToError() {
  webView_->setHidden(true);
  loadingView_->setHidden(true);
  noNetWorkView_->setHidden(false);
}

// Being offline changes only what is shown. The navigation is allowed in every case.
NavigationPolicy KSVServiceAgreementViewController::shouldStartLoad(WebView& /*view*/,
                                                                    const NavigationRequest& /*request*/) {
  if (offline()) loadWebViewToError();
  return NavigationPolicy::Allow;
}

void KSVServiceAgreementViewController::didStartLoad(WebView& /*view*/) {
  if (offline()) loadWebViewToError();
}

void KSVServiceAgreementViewController::didFinishLoad(WebView& /*view*/) {
  loadingView_->removeFromSuperview();
  // Posting lets this callback return before the page is unhidden.
  platform::RunLoop::main().post(platform::callable_mp(this, &KSVServiceAgreementViewController::reveal));
  UserDefaults::standardUserDefaults().setObject(platform::Value(0), "WebKitCacheModelPreferenceKey");
}

void KSVServiceAgreementViewController::reveal() {
  // The member is read when the posted call runs, not when it was queued, hence the null check.
  if (webView_) webView_->setHidden(false);
}

void KSVServiceAgreementViewController::didFailLoad(WebView& /*view*/, const LoadError& error) {
  // These codes leave the screen as it is. A cancelled load, for one, must not put the retry view
  // over the load that replaced it.
  if (error.code == kCancelledError || error.code == 101 || error.code == 102) return;
  loadWebViewToError();
}

void KSVServiceAgreementViewController::noNetWorkButton() {
  if (offline()) {
    KSVViewTool::sharedManager()->showToastText(kNoNetworkToast);
    return;
  }
  // The old page is replaced with a blank one while its view is still held. The container must
  // then be reset, or loadWebViewSuperView would return at its first line and nothing would load.
  webView_->loadURL("about:blank");
  container_->removeFromSuperview();
  container_.reset();
  webView_.reset();
  loadingView_.reset();
  noNetWorkView_.reset();
  loadWebViewSuperView();
}

void KSVServiceAgreementViewController::backVC() {
  if (auto nav = navigationController()) nav->popViewController(true);
}

}  // namespace kestrova::shell
