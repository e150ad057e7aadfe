/*
 * Builds the web page screen and swaps two children, the page view and the reload view, as loads
 * fail and succeed. An error detaches the page view and shows the reload view; a tap on its button
 * starts the load again and attaches a "complete" listener, whose handler puts the page view back.
 * The handlers share the flag, which tells them which button has to leave the reload view.
 */
#include "bridge/stage/BaseScreen.h"

#include "app/shell/Common.h"
#include "app/shell/QorMobileTheme.h"
#include "app/shell/SecurityManager.h"
#include "platform/core/RunLoop.h"
#include "platform/scene/Image.h"
#include "platform/scene/Quad.h"
#include "platform/scene/TextureAtlas.h"
#include "platform/ui/AnchorLayout.h"
#include "platform/ui/AnchorLayoutData.h"

namespace kestrova::app {

namespace {

using platform::Value;

std::shared_ptr<platform::ui::AnchorLayoutData> fill() {
  return std::make_shared<platform::ui::AnchorLayoutData>(0, 0, 0, 0);
}

}  // namespace

const platform::ClassInfo& BaseScreen::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<BaseScreen>("BaseScreen", &platform::ui::PanelScreen::staticClassInfo()).build();
  return info;
}

BaseScreen::BaseScreen() = default;
BaseScreen::~BaseScreen() = default;

platform::DisplayObjectRef BaseScreen::atlasImage(const std::string& name) {
  try {
    if (auto atlas = Common::instance().getUITextureAtlas())
      if (auto texture = atlas->getTexture(name)) return std::make_shared<platform::Image>(texture);
  } catch (const std::exception&) {
    // No configuration or UI atlas yet: the button stays without a skin.
  }
  return nullptr;
}

void BaseScreen::initialize() {
  PanelScreen::initialize();
  setLayout(std::make_shared<platform::ui::AnchorLayout>());
  setLayoutData(fill());
  setHorizontalScrollPolicy("off");
  setVerticalScrollPolicy("off");
  mWebView = WebViewBridge::create();
  mWebView->setLayoutData(fill());
  // Only the error listener is attached for good. A "complete" listener here would run
  // onCompleteHandle() after a first successful load, when mContainer has not been built yet.
  mWebView->addEventListener("error", platform::callable_mp(this, &BaseScreen::onErrorHandler));
  mWebView->addCallback("setToken", platform::callable_mp(this, &BaseScreen::setToken));
  mWebView->addCallback("clearToken", platform::callable_mp(this, &BaseScreen::clearToken));
  mWebView->addCallback("showToastText", platform::callable_mp(this, &BaseScreen::showToastText));
  addChild(mWebView);
}

Value BaseScreen::setToken(const platform::ValueList& args) {
  // A call without an argument, or with a nullish one, leaves the stored token as it is.
  if (!args.empty() && !args[0].isNullish()) SecurityManager::instance().setToken(args[0].toString());
  return Value();
}

Value BaseScreen::clearToken(const platform::ValueList&) {
  mWebView->clearHistory();
  SecurityManager::instance().clearToken();
  return Value();
}

Value BaseScreen::showToastText(const platform::ValueList& args) {
  const std::string text = args.empty() ? std::string() : args[0].get("text").toString();
  (void)text;
  return Value();
}

std::shared_ptr<platform::ui::Button> BaseScreen::reloadButton(const std::string& image) {
  auto button = std::make_shared<platform::ui::Button>();
  button->setStyleName(QorMobileTheme::KSV_TOP_BUTTON);
  if (auto skin = atlasImage(image)) button->setDefaultSkin(skin);
  button->addEventListener(platform::ui::Button::TRIGGERED, platform::callable_mp(this, &BaseScreen::onReloadHandler));
  return button;
}

void BaseScreen::buildReloadView() {
  mContainer = std::make_shared<platform::ui::LayoutGroup>();
  mContainer->setLayoutData(fill());
  mContainer->setBackgroundSkin(std::make_shared<platform::Quad>(100, 100, 0xFFFFFF));
  auto layout = std::make_shared<platform::ui::AnchorLayout>();
  mContainer->setLayout(layout);
  mLoading = reloadButton("loadingPage");
  m404 = reloadButton("404");
  // Centred in the reload view.
  for (const auto& b : {mLoading, m404}) {
    auto centre = std::make_shared<platform::ui::AnchorLayoutData>();
    centre->horizontalCenter = 0;
    centre->verticalCenter = 0;
    b->setLayoutData(centre);
  }
}

void BaseScreen::onErrorHandler(platform::Event&) {
  // A failed retry still has its "complete" listener attached. Left in place, it would let a later
  // "complete" event bring the page view back over the failure.
  mWebView->removeEventListener("complete", platform::callable_mp(this, &BaseScreen::onCompleteHandle));
  if (!mContainer) buildReloadView();
  // When a retry fails, flag is kLoading (2), so the loading button goes, the "404" button comes
  // and flag becomes kFailed (1). On a second error in a row nothing is removed, and the parent
  // checks keep the button and the container from being added twice.
  if (flag == kLoading) mContainer->removeChild(mLoading);
  if (!m404->parent()) mContainer->addChild(m404);
  flag = kFailed;
  if (mWebView->parent()) removeChild(mWebView);
  if (!mContainer->parent()) addChild(mContainer);
}

void BaseScreen::onReloadHandler(platform::Event&) {
  mWebView->loadURL(mWebView->url());
  // A tap on the loading button finds flag at kLoading and mLoading already attached, so the load
  // starts again while the children stay as they are.
  if (flag == kFailed) mContainer->removeChild(m404);
  if (!mLoading->parent()) mContainer->addChild(mLoading);
  flag = kLoading;
  mWebView->addEventListener("complete", platform::callable_mp(this, &BaseScreen::onCompleteHandle));
}

void BaseScreen::onCompleteHandle(platform::Event&) {
  // The container exists by now, because the listener for this handler is attached by
  // onReloadHandler(), which the buttons of the reload view trigger.
  if (flag == kLoading) mContainer->removeChild(mLoading);
  if (flag == kFailed) mContainer->removeChild(m404);
  flag = kPage;
  removeChild(mContainer);
  addChild(mWebView);
  // The listener serves one retry. Without this removal, each later "complete" of the page would
  // swap the children again.
  mWebView->removeEventListener("complete", platform::callable_mp(this, &BaseScreen::onCompleteHandle));
}

void BaseScreen::dispose() {
  // The page view goes with the screen even while the reload view shows.
  if (mWebView && !mWebView->parent()) mWebView->dispose();
  PanelScreen::dispose();
}

}  // namespace kestrova::app
