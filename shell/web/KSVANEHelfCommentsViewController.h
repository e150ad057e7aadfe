#pragma once
// The half-screen comment page under the stage's film player: one instance
// (sharedManager) that lays its views on the view of the view controller it
// is given, at a rectangle in whole points. Showing (initCreateWebView)
// registers the sub-page agent tag, then:
//   offline      a page container (tag 4) showing its no-network view; the
//                page is not loaded, the view's button retries
//   no login     a white login prompt over the rectangle, its button
//                ("logop_copy", half the rectangle's height, centred) leaves
//                the stage for the native login screen
//   otherwise    the container with its loading view, loading the address
// A container already there is reused and only loads the new address. The
// page's calls go to the main dispatcher, acting on the given view
// controller. A finished load shows the page and sets the page engine's
// smallest cache model; real failures show the no-network view.
// removeCommentView removes the prompt and the page (nothing when nothing
// is shown). States: None, Offline, LoginPrompt, Loading, Loaded, Failed.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Object.h"
#include "platform/native/ViewController.h"
#include "platform/native/WebView.h"
#include "shell/web/KSVHelfScreenCommentsNoToken.h"
#include "shell/web/KSVTool.h"
#include "shell/web/KSVWebViewSuperView.h"

namespace kestrova::shell {

class KSVANEHelfCommentsViewController : public platform::native::ViewController {
 public:
  enum class State { None, Offline, LoginPrompt, Loading, Loaded, Failed };
  static constexpr const char* kNoNetworkToast = "网络异常！请点击重新加载。";
  static constexpr const char* kPromptImage = "logop_copy";

  static const std::shared_ptr<KSVANEHelfCommentsViewController>& sharedManager();
  // A low-memory warning: the shared URL cache lets go of every response.
  void lowMemory();

  std::shared_ptr<KSVWebViewSuperView> webViewSuperView;
  std::shared_ptr<KSVHelfScreenCommentsNoToken> ksvHelfScreenView;
  std::string myUrl;
  platform::ObjectRef viewController;
  int32_t x = 0, y = 0, width = 0, height = 0;

  KSVTool& tool();
  State state() const { return state_; }

  void initCreateWebView(const std::string& url, const platform::ObjectRef& viewController, int32_t x, int32_t y,
                         int32_t width, int32_t height);
  void removeCommentView();

  void NoNetWorkButton();
  void HelfScreenButton();
  void noNetWorkButton(const std::string& url);
  void RunTimeToNoNetrokDoing(platform::native::WebView& webView);
  void loadWebViewToError(platform::native::WebView& webView);

  // Page-view hooks.
  platform::native::NavigationPolicy shouldStartLoad(platform::native::WebView& webView,
                                                     const platform::native::NavigationRequest& request);
  void webViewDidStartLoad(platform::native::WebView& webView);
  void webViewDidFinishLoad(platform::native::WebView& webView);
  void didFailLoadWithError(platform::native::WebView& webView, const platform::native::LoadError& error);

 private:
  void makeContainer();
  void attach();
  void detach();
  platform::native::ViewRef parentView() const;
  bool offline();

  std::shared_ptr<KSVTool> tool_;
  State state_ = State::None;
};

}  // namespace kestrova::shell
