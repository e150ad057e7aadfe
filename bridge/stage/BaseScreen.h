#pragma once
// A panel screen that shows one page of the community site through a
// WebViewBridge filling its content area. It answers the page calls every
// web screen shares: "setToken" (stores the login token), "clearToken"
// (deletes every cookie, then the stored token) and "showToastText" (reads
// the text, shows nothing); none of them answers the page.
//
// A failed load replaces the page with a reload view (white, one centred
// button); `flag` tells what shows: kPage, kFailed (the "404" button) or
// kLoading (the "loadingPage" button, a reload under way). Tapping either
// button loads the last address again; the page comes back when that load
// completes, a new failure shows "404" again. The reload view is built once.

#include <memory>
#include <string>

#include "bridge/stage/WebViewBridge.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/PanelScreen.h"

namespace kestrova::app {

class BaseScreen : public platform::ui::PanelScreen {
  PLATFORM_OBJECT(BaseScreen)
 public:
  enum Flag { kPage = 0, kFailed = 1, kLoading = 2 };

  BaseScreen();
  ~BaseScreen() override;

  const platform::Value& context() const { return mContext; }
  void setContext(const platform::Value& context) { mContext = context; }

  platform::Value setToken(const platform::ValueList& args);
  platform::Value clearToken(const platform::ValueList& args);
  platform::Value showToastText(const platform::ValueList& args);

  void onErrorHandler(platform::Event& e);
  void onReloadHandler(platform::Event& e);
  void onCompleteHandle(platform::Event& e);

  const std::shared_ptr<WebViewBridge>& webView() const { return mWebView; }
  const std::shared_ptr<platform::ui::LayoutGroup>& reloadView() const { return mContainer; }
  const std::shared_ptr<platform::ui::Button>& failureButton() const { return m404; }
  const std::shared_ptr<platform::ui::Button>& loadingButton() const { return mLoading; }
  int flag = kPage;

  void dispose() override;

 protected:
  void initialize() override;
  // The image of the UI atlas, or null when the atlas has none.
  static platform::DisplayObjectRef atlasImage(const std::string& name);

  std::shared_ptr<WebViewBridge> mWebView;
  platform::Value mContext = platform::Value(nullptr);
  std::shared_ptr<platform::ui::LayoutGroup> mContainer;
  std::shared_ptr<platform::ui::Button> m404;
  std::shared_ptr<platform::ui::Button> mLoading;

 private:
  void buildReloadView();
  std::shared_ptr<platform::ui::Button> reloadButton(const std::string& image);
};

}  // namespace kestrova::app
