#pragma once
// The ties between the native shell's parts, made once at start-up by the
// host (and by tests that need the shell whole):
//   sign-in       a successful sign-in writes the login cookies through the
//                 web helper (KSVTool::cookiesQorssod) and returns to the
//                 home screen's stack (the window's root again when the
//                 stage had it), then shows "登录成功"
//   login screen  every place that asks the home screen for a login screen
//                 (the tabs that need one, create without a token, the page
//                 actions, the comment page's prompt) gets the login screen
//   agreement     the agreement links of the login screen and of registration
//                 step 1 open a new service agreement screen
//   delegate      the application delegate's hooks call the share,
//                 analytics and video-player set-ups and WeChat's sign-in
//                 answer handler; the WeChat SDK opens its answer URLs
//                 through the delegate's open-URL hook, as the system would
// The share sheet, the upload strip and the comment page are tied in their
// own classes (HomePageActions, KSVHomeViewController, HostShell). Main
// thread only.

namespace host {

class ShellWiring {
 public:
  ShellWiring() = delete;

  static void install();
};

}  // namespace host
