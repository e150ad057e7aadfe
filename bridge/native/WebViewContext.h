#pragma once
// The "webview" context: lets the stage lay one page view over itself at a
// rectangle in stage pixels (converted to whole points by ANEUtil, the
// factor asked afresh from the main screen's width on every conversion),
// load pages into it, ask for its address, title and history, and hear back
// through the controller's status events (see UIWebViewController). Its
// table has the 29 functions the stage's web-view wrapper calls; those that
// mean nothing here answer success. Every function but "capturePicture"
// first points the controller's events at the newest stage context.
// Disposing the newest context removes the page view.

#include <memory>

#include "bridge/native/BaseContext.h"
#include "bridge/native/UIWebViewController.h"

namespace kestrova::native {

class WebViewContext : public BaseContext {
 public:
  static WebViewContext& sharedManager();

  UIWebViewController& webViewController() { return UIWebViewController::sharedManager(); }
  void dispose() override;

 private:
  WebViewContext();
};

}  // namespace kestrova::native
