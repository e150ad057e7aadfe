#pragma once
// The service agreement: the account service's page
// "mobile.php?r=user/get-services" in a page container over the whole
// screen with tag 0 (the page below the 64-point navigation bar), under the
// login screen's navigation bar (red strip, logo, back button). The screen
// is its page view's delegate and keeps a web helper of its own (`tool`,
// made on first use). Without a network on arrival (or at any load) the
// container's no-network view shows, with the toast
// "网络异常！请点击重新加载。" on arrival and on a retry that still finds
// none; a retry once online blanks the old page, takes the container apart
// and builds and loads a new one. Loading the page registers the sub-page
// user-agent tag first, so the page's own load sends it; the tag stays
// registered after the screen is left. A load error the web helper counts
// as a failure shows the no-network view. After a finished load the
// loading view goes, the page view shows on the next turn and the default
// "WebKitCacheModelPreferenceKey" reads 0. Back pops one screen. Nothing
// loads while the account settings fail their check. Main thread only.

#include <memory>

#include "platform/native/WebView.h"
#include "shell/app/KSVButton.h"
#include "shell/app/RootViewController.h"
#include "shell/web/KSVTool.h"
#include "shell/web/KSVWebViewSuperView.h"

namespace kestrova::shell {

class KSVServiceAgreementViewController : public RootViewController {
 public:
  static constexpr const char* kNoNetworkToast = "网络异常！请点击重新加载。";
  static constexpr const char* kPageRoute = "user/get-services";

  std::shared_ptr<KSVWebViewSuperView> webViewSuperView;

  KSVTool& tool();
  const std::shared_ptr<KSVButton>& backButton() const { return backButton_; }

  void backVC();
  void noNetWorkButton();
  void loadWebViewSuperView();
  void networkDo();
  void OpLogViewShouldShow();
  void RunTimeToNoNetrokDoing(platform::native::WebView& webView);
  void loadWebViewToError();

  // Page-view hooks.
  platform::native::NavigationPolicy shouldStartLoad(platform::native::WebView& webView,
                                                     const platform::native::NavigationRequest& request);
  void webViewDidStartLoad(platform::native::WebView& webView);
  void webViewDidFinishLoad(platform::native::WebView& webView);
  void didFailLoadWithError(platform::native::WebView& webView, const platform::native::LoadError& error);

 protected:
  void viewDidLoad() override;

 private:
  bool offline();
  // Whether the hook's page view is the one of the present container.
  bool current(const platform::native::WebView& webView) const;
  void reveal();

  std::shared_ptr<KSVButton> backButton_;
  std::shared_ptr<KSVTool> tool_;
};

}  // namespace kestrova::shell
