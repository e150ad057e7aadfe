#pragma once
// The service agreement: the account service's page
// "mobile.php?r=user/get-services" in a web view below the navigation bar,
// with a loading view until the page is there and a no-network view with a
// retry button. Without a network on arrival (or at any load) the
// no-network view shows, with the toast "网络异常！请点击重新加载。" on
// arrival and on a retry that still finds none; a retry once online builds
// the page view anew and loads the page. A load error other than a
// cancelled load shows the no-network view. After a finished load the page
// view shows on the next turn and the default "WebKitCacheModelPreferenceKey"
// reads 0. Back pops one screen. Nothing loads while the account settings
// fail their check.

#include <memory>

#include "platform/native/Button.h"
#include "platform/native/Label.h"
#include "platform/native/WebView.h"
#include "shell/app/KSVButton.h"
#include "shell/app/RootViewController.h"

namespace kestrova::shell {

class KSVServiceAgreementViewController : public RootViewController {
 public:
  static constexpr const char* kNoNetworkToast = "网络异常！请点击重新加载。";
  static constexpr int kCancelledError = 302;  // the page engine's network error for a cancelled load

  void backVC();
  void noNetWorkButton();

  const std::shared_ptr<platform::native::WebView>& ksvWebView() const { return webView_; }
  const std::shared_ptr<platform::native::View>& webViewSuperView() const { return container_; }
  const std::shared_ptr<platform::native::Label>& loadingView() const { return loadingView_; }
  const std::shared_ptr<platform::native::View>& noNetWorkView() const { return noNetWorkView_; }

 protected:
  void viewDidLoad() override;

 private:
  void OpLogViewShouldShow();
  void loadWebViewSuperView();
  void networkDo();
  void loadWebViewToError();
  static bool offline();
  platform::native::NavigationPolicy shouldStartLoad(platform::native::WebView& view,
                                                     const platform::native::NavigationRequest& request);
  void didStartLoad(platform::native::WebView& view);
  void didFinishLoad(platform::native::WebView& view);
  void didFailLoad(platform::native::WebView& view, const platform::native::LoadError& error);
  void reveal();

  std::shared_ptr<KSVButton> backButton_;
  std::shared_ptr<platform::native::View> container_;
  std::shared_ptr<platform::native::WebView> webView_;
  std::shared_ptr<platform::native::Label> loadingView_;
  std::shared_ptr<platform::native::View> noNetWorkView_;
};

}  // namespace kestrova::shell
