#pragma once
// What the community pages ask of the application through page calls
// (KSVTool dispatches them): the native video player, the stage's film
// player and editor (requests through the interactive context), a sub web
// screen and its closing, toasts, logout, the share of a film; and the one
// answer of every call (hasFun: "cb({"result":n});" with n 1 when the
// argument's "fun" names one of the ten supported methods).
//
// Arguments are JSON object texts; anything else reads as an object without
// keys. Film addresses a page hands over ("url" of the video player,
// "scriptUrl") must be on the service hosts (CommunitySettings), else the
// action is not taken. The export request after the share alert forwards
// only the keys the stage reads ("scriptId", "scriptUrl", "weiboId" from the
// page's "id", and the stored "token"). Logout also removes the login
// cookies. One instance (sharedQorWindow); main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Value.h"
#include "platform/native/AlertView.h"
#include "platform/native/ViewController.h"
#include "platform/native/WebView.h"
#include "shell/web/PageActionHost.h"

namespace kestrova::shell {

class KSVOpenScreenViewController;

class qorWindow : public platform::Object {
 public:
  using Text = std::optional<std::string>;
  static constexpr int kShareAlertTag = 401;

  static const std::shared_ptr<qorWindow>& sharedQorWindow();
  static bool isSupported(const std::string& name);

  void setHost(std::shared_ptr<PageActionHost> host) { host_ = std::move(host); }
  const std::shared_ptr<PageActionHost>& host() const { return host_; }

  std::shared_ptr<KSVOpenScreenViewController> OpenScreen;
  platform::ObjectRef viewController;
  Text myJsonString;

  void openVideoPlayer(const Text& argument);
  void showToastText(const Text& argument, const std::shared_ptr<platform::native::WebView>& webView);
  void feedback() {}
  void setToken(const Text&) {}
  void clearToken();
  void openSubWebScreen(const Text& argument);
  void closeScreen();
  void openAnimoraPlayer(const Text& argument, const platform::ObjectRef& viewController);
  // Opens the film last opened by openAnimoraPlayer again, with the token
  // stored now, from the screen that opened it (after a sign-in started in
  // the film's comments); nothing when no film was opened or that screen is gone.
  void reopenAnimoraPlayer();
  void openAnimoraEditor(const Text& argument, const platform::ObjectRef& viewController);
  void share(const Text& argument, const platform::ObjectRef& viewController);
  void alertView(platform::native::AlertView& alert, int buttonIndex);
  void logout();
  void hasFun(const std::shared_ptr<platform::native::WebView>& webView, const Text& argument, const Text& callBack);

  // The argument as an object (an object without keys when it is none).
  static platform::Value argumentObject(const Text& argument);

 private:
  void onVideoReady(const platform::Value& reply);
  std::shared_ptr<platform::native::NavigationController> homeNavigation() const;
  static std::string storedTokenId();

  std::shared_ptr<PageActionHost> host_;
  Text lastPlayerArgument_;
  std::weak_ptr<platform::Object> lastPlayerOpener_;
};

}  // namespace kestrova::shell
