#pragma once
// The container of every page the shell shows: the page view (`ksvWebView`,
// hidden at first, not bouncing), the loading view laid over it with its
// ring already turning (`loadingView`, hidden), the strip behind the status
// bar (`statusBarBackgoundView`, (0, 0, screen width, 20) in FF5E60, hidden)
// and the no-network view in the page's place (`noNetWorkView`, hidden),
// whose button calls the screen's retry action. The page view's frame
// follows the container's tag (w, h the container's size):
//   0        (0, 64, w, h - 64)   below a navigation bar
//   1, 2, 3  (0, 20, w, h - 20)   below the status bar
//   4        (0, 0, w, h - 20)
//   5 and up no page view
// removeLoading drops the loading view (its timer stopped);
// removeWebViewSuperView takes everything apart and the container out of
// its parent. Main thread only.

#include <memory>
#include <optional>

#include "platform/native/Control.h"
#include "platform/native/View.h"
#include "shell/web/KSVLoading.h"
#include "shell/web/KSVNoNetworkView.h"
#include "shell/web/KSVWebView.h"

namespace kestrova::shell {

class KSVWebViewSuperView : public platform::native::View {
 public:
  static constexpr const char* kCentreImage = "loading_logo";
  static constexpr const char* kRingImage = "loading_ring";

  // sharesProcessWith: a page view whose page process the new page view
  // shares (the home screen's tabs, pages of one site); null: its own.
  static std::shared_ptr<KSVWebViewSuperView> initWithMyFrame(
      int x, int y, int width, int height, platform::native::Control::Action retry, int tag,
      const platform::native::WebView* sharesProcessWith = nullptr);
  // The page view's frame for a container tag and size; none for tags past 4.
  static std::optional<platform::native::Rect> pageFrame(int tag, double width, double height);

  std::shared_ptr<KSVWebView> ksvWebView;
  std::shared_ptr<KSVLoading> loadingView;
  std::shared_ptr<KSVNoNetworkView> noNetWorkView;
  platform::native::ViewRef statusBarBackgoundView;

  void loadViewInWebView(platform::native::Control::Action retry);
  void removeLoading();
  void removeWebViewSuperView();
  void show() { showParts(false); }
  void hide() { showParts(true); }

 private:
  void createLoading();
  void loadStatusBarBackgoundView();
  void createNoNetworkView(platform::native::Control::Action retry);
  void showParts(bool hidden);
  platform::native::Rect pageArea() const;
};

}  // namespace kestrova::shell
