#pragma once
// The sub web screen: one community page full screen under a status-bar
// strip (`MyView`, FF5B5D), in a page container with tag 1 (page at y 20)
// made on the first appearance and kept while the screen lives, so coming
// back to it does not reload the page. It sends the sub-page user-agent tag
// while shown (registered each time it is about to appear, removed when it
// has disappeared) and hands every navigation of its page to the sub
// dispatcher (which can close this screen but opens no further sub screen).
// Without network it shows the no-network view and the toast
// "网络异常！请点击重新加载。"; the no-network view's button retries. A
// finished load hides the loading view, shows the page on a later turn and
// turns the page engine's cache defaults down. Main thread only.

#include <memory>
#include <string>

#include "platform/native/View.h"
#include "platform/native/WebView.h"
#include "shell/app/RootViewController.h"
#include "shell/web/KSVWebViewSuperView.h"

namespace kestrova::shell {

class KSVOpenScreenViewController : public RootViewController {
 public:
  static constexpr const char* kNoNetworkToast = "网络异常！请点击重新加载。";

  static const std::shared_ptr<KSVOpenScreenViewController>& sharedManager();

  const std::string& url() const { return url_; }
  void setUrl(const std::string& url) { url_ = url; }

  std::shared_ptr<KSVWebViewSuperView> webViewSuperView;
  platform::native::ViewRef MyView;

  void loadWebViewSuperView();
  void networkDo();
  void noNetWorkButton();
  void OpLogViewShouldShow();
  void RunTimeToNoNetrokDoing(platform::native::WebView& webView);
  void loadWebViewToError();
  void didReceiveMemoryWarning() override;

  // Page-view hooks.
  platform::native::NavigationPolicy shouldStartLoad(platform::native::WebView& webView,
                                                     const platform::native::NavigationRequest& request);
  void webViewDidStartLoad(platform::native::WebView& webView);
  void webViewDidFinishLoad(platform::native::WebView& webView);
  void didFailLoadWithError(platform::native::WebView& webView, const platform::native::LoadError& error);

 protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

 private:
  void attachPage();
  void showPage();
  bool offline() const;

  std::string url_;
};

}  // namespace kestrova::shell
