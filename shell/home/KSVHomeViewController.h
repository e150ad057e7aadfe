#pragma once
// The home screen: one for the process (sharedHomeViewController), the
// host on whose navigation controller every other full screen is pushed.
// It shows four pages of the community site, one per tab of the tab bar,
// each in a page container made on the tab's first selection and kept
// (page included) until logout; switching tabs only shows and hides them.
// The tabs' page views share one page process (the first one's).
//
// Containers have the view tag index + 20000 and are kept under that
// number's decimal text; a container's page view gets index + 40000 when it
// loads. A tab is loaded when its page view is hidden and not marked as
// loading, so a page that is shown or loading is never loaded again by a
// selection; a double tap or the retry button loads it again. Offline, the
// container's no-network view and the toast "网络异常！请点击重新加载。" show.
//
// At start-up the stored login is checked with the account service: only a
// reply that has "errorCode" and whose "result" is not an object removes
// the stored record; a failed request or any other reply keeps it. The
// stored login is handed to the pages as cookies right away.
//
// The create button starts the stage's editor with {"isCreate", "token",
// "userId"} (the stored user id, "" when none) when a token id is stored,
// and shows the login screen otherwise. The login screen comes from a maker
// set by whoever provides it (none set: nothing is shown). Main thread only.

#include <map>
#include <memory>
#include <string>

#include "platform/core/Callable.h"
#include "platform/native/View.h"
#include "platform/native/WebView.h"
#include "shell/app/RequestError.h"
#include "shell/app/RootViewController.h"
#include "shell/home/MyTabbar.h"
#include "shell/home/MyTabbarDelegate.h"
#include "shell/share/KSVQiniuProgressView.h"
#include "shell/share/QiniuProgressViewHolder.h"

namespace kestrova::shell {

class KSVTool;
class KSVWebView;
class KSVWebViewSuperView;

class KSVHomeViewController : public RootViewController, public MyTabbarDelegate, public QiniuProgressViewHolder {
 public:
  static constexpr int kTabCount = 4;
  static constexpr int kContainerTagBase = 20000;
  static constexpr int kWebViewTagBase = 40000;
  static constexpr const char* kNoNetworkText = "网络异常！请点击重新加载。";
  static constexpr const char* kTokenCheckRoute = "/sso-api/check-token-id";
  static constexpr const char* kCacheModelKey = "WebKitCacheModelPreferenceKey";
  static constexpr const char* kNotReachable = "notReachable";
  static constexpr const char* kTabPaths[kTabCount] = {"/mobile", "/mobile/friends", "/mobile/discover",
                                                      "/mobile/profile"};

  using ScreenMaker = platform::Callable<platform::native::ViewControllerRef()>;

  static std::shared_ptr<KSVHomeViewController> sharedHomeViewController();
  // The maker of the login screen pushed for tabs that need a login and for
  // the create button without one.
  static void setLoginScreenMaker(ScreenMaker maker);
  // A new login screen from the maker; null when none is set.
  static platform::native::ViewControllerRef makeLoginScreen();

  KSVHomeViewController();
  ~KSVHomeViewController() override;

  const std::shared_ptr<MyTabbar>& tabbar() const { return tabbar_; }
  int Mytag() const { return Mytag_; }
  const std::map<std::string, std::shared_ptr<KSVWebViewSuperView>>& webViewDict() const { return webViewDict_; }
  // The container of a tab, or null.
  std::shared_ptr<KSVWebViewSuperView> container(int index) const;
  // The page address of a tab.
  static std::string tabAddress(int index);

  const platform::native::ViewRef& qiniuProgressView() const { return qiniuProgressView_; }
  // QiniuProgressViewHolder: the share flow's upload strip, kept above the tab pages made later.
  void setQiniuProgressView(const std::shared_ptr<KSVQiniuProgressView>& view) override { qiniuProgressView_ = view; }

  void logout();
  // How many token checks have had their outcome (reply or failure): a probe for tests.
  int tokenChecksAnswered() const { return tokenChecksAnswered_; }

  // MyTabbarDelegate
  void tag(int index) override;
  void doubleTag(int index) override;
  void ToAir() override;

  // The page views' delegate and the containers' retry button.
  platform::native::NavigationPolicy shouldStartLoadWithRequest(platform::native::WebView& webView,
                                                                const platform::native::NavigationRequest& request);
  void webViewDidStartLoad(platform::native::WebView& webView);
  void webViewDidFinishLoad(platform::native::WebView& webView);
  void didFailLoadWithError(platform::native::WebView& webView, const platform::native::LoadError& error);
  void noNetWorkButton();

 protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

 public:
  // The shared URL cache lets go of every response; the tab pages stay.
  void didReceiveMemoryWarning() override;

 private:
  KSVTool& tool();
  void detectionTokenId();
  void tokenChecked(const platform::Value& reply);
  void tokenCheckFailed(const RequestError& error);
  void createNavigationBar();
  void createTabbar();
  void networkDo(const std::shared_ptr<KSVWebViewSuperView>& container, int index);
  void showNoNetworkingAndHideOther(platform::native::WebView& webView);
  void showLoginScreen();
  std::shared_ptr<KSVWebViewSuperView> containerOf(const platform::native::WebView& webView) const;
  static std::string key(int index) { return std::to_string(index + kContainerTagBase); }

  std::shared_ptr<MyTabbar> tabbar_;
  int Mytag_ = 0;
  platform::native::ViewRef qiniuProgressView_;
  std::map<std::string, std::shared_ptr<KSVWebViewSuperView>> webViewDict_;
  std::shared_ptr<KSVTool> tool_;
  int tokenChecksAnswered_ = 0;
};

}  // namespace kestrova::shell
