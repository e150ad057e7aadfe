#pragma once
// The comment page under the native video player: the community site's
// comment page for the video in a page container (tag 4) at a rectangle in
// whole points. make() builds the container and, by the network state,
// shows its no-network view (offline) or its loading view; the page view's
// events come here, and the page's address is loaded at once. A "qor" page
// call goes to the main dispatcher, acting on the player screen; other
// addresses load. A load that starts offline, or fails for real, shows the
// no-network view; a finished load shows the page, hides the loading view
// and sets the page engine's smallest cache model. The retry button shows
// the toast "网络异常！请点击重新加载。" while offline, else shows the
// loading view again and reloads. An empty address loads nothing (the
// loading view stays). States: Offline, Loading, Loaded, Failed. Main
// thread only.

#include <memory>
#include <string>

#include "platform/core/Object.h"
#include "platform/native/WebView.h"
#include "shell/web/KSVTool.h"
#include "shell/web/KSVWebViewSuperView.h"

namespace kestrova::shell {

class PlayerCommentPage : public std::enable_shared_from_this<PlayerCommentPage> {
 public:
  enum class State { Offline, Loading, Loaded, Failed };
  static constexpr int kContainerTag = 4;
  static constexpr const char* kNoNetworkToast = "网络异常！请点击重新加载。";

  // screen: the player screen the page's calls act on (held weakly).
  static std::shared_ptr<PlayerCommentPage> make(const platform::native::Rect& frame, const std::string& url,
                                                 const platform::ObjectRef& screen);

  const std::shared_ptr<KSVWebViewSuperView>& container() const { return container_; }
  State state() const { return state_; }
  void retry();

 private:
  void build(const platform::native::Rect& frame);
  void load();
  void showError();
  platform::native::NavigationPolicy shouldStartLoad(platform::native::WebView& view,
                                                     const platform::native::NavigationRequest& request);
  void didStartLoad(platform::native::WebView& view);
  void didFinishLoad(platform::native::WebView& view);
  void didFailLoad(platform::native::WebView& view, const platform::native::LoadError& error);
  void reveal();
  bool offline();

  std::string url_;
  std::weak_ptr<platform::Object> screen_;
  KSVTool tool_;
  std::shared_ptr<KSVWebViewSuperView> container_;
  State state_ = State::Loading;
};

}  // namespace kestrova::shell
