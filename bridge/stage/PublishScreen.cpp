/*
 * Shows the publish page and brings the screen to one of two endings, with or without a share.
 * initialize() puts the screen on the back stack, and each ending takes it off through end(),
 * whose flag lets the first of close button, back event and page call win. Later ones change
 * nothing.
 */
#include "bridge/stage/PublishScreen.h"

#include "app/shell/BackManager.h"
#include "app/shell/QorMobileTheme.h"
#include "engine/model/ConfigInfo.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Header.h"
#include "platform/ui/StackScreenNavigator.h"

namespace kestrova::app {

namespace {

using platform::Value;

}  // namespace

const platform::ClassInfo& PublishScreen::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<PublishScreen>("PublishScreen", &BaseScreen::staticClassInfo()).build();
  return info;
}

PublishScreen::PublishScreen() { addOwnListener(BackManager::EVENT_BACK, &PublishScreen::onBackEvent); }
PublishScreen::~PublishScreen() = default;

std::string PublishScreen::publishUrl() const {
  auto config = tarvine::ConfigInfo::instance();
  // With a configured address ending in "id=" and a scriptId of 12, the result ends in "id=12". A
  // missing address or id adds an empty string instead.
  const Value id = mContext.isMap() ? mContext.get("scriptId") : Value();
  return (config && config->communityPublishUrl ? *config->communityPublishUrl : std::string()) + (id.isNullish() ? "" : id.toString());
}

void PublishScreen::initialize() {
  // The header is made while the panel sets itself up.
  setHeaderFactory(platform::callable_fn<platform::ui::HeaderRef()>(this, [this] {
    auto header = std::make_shared<platform::ui::Header>();
    header->setStyleName(QorMobileTheme::KSV_HEADER);
    auto close = std::make_shared<platform::ui::Button>();
    close->setStyleName(QorMobileTheme::KSV_TOP_BUTTON);
    if (auto skin = atlasImage("close")) close->setDefaultSkin(skin);
    close->addEventListener(platform::ui::Button::TRIGGERED, platform::callable_mp(this, &PublishScreen::onCloseTriggered));
    header->setLeftItems({close});
    if (auto logo = atlasImage("top_logo")) header->setCenterItems({logo});
    return header;
  }));
  BaseScreen::initialize();
  // mWebView is created by BaseScreen::initialize(), so it cannot be used before that call.
  mWebView->loadURL(publishUrl());
  mWebView->addCallback("published", platform::callable_mp(this, &PublishScreen::onPublished));
  // Balanced by the single pop in end().
  BackManager::instance().push(std::static_pointer_cast<platform::EventDispatcher>(shared_from_this()));
}

bool PublishScreen::end() {
  if (ended_) return false;
  // Set before the pop, so an ending triggered from within it returns at once.
  ended_ = true;
  BackManager::instance().pop();
  return true;
}

void PublishScreen::onBack() {
  if (!end()) return;
  dispatchEventWith("complete", false);
}

Value PublishScreen::onPublished(const platform::ValueList& args) {
  const Value data = args.empty() ? Value(nullptr) : args[0];
  // Without a map argument weiboId stays undefined, and the screen still ends with a share.
  const Value weiboId = data.isMap() ? data.get("weiboId") : Value();
  platform::trace("onPublished " + weiboId.toString());
  // A repeated "published" call, or one arriving after the screen was closed, is traced and then
  // ignored.
  if (ended_) return Value();
  const Value clear = mContext.isMap() ? mContext.get("clear") : Value();
  if (clear.isFunction()) clear.call({});
  end();
  // If a link of the owner chain is missing, the share result is not sent, but the screen still
  // completes below.
  if (auto navigator = owner()) {
    if (auto* parent = navigator->parent()) {
      if (auto* top = parent->parent()) {
        Value result = Value::map();
        result.set("isShare", Value(true));
        result.set("weiboId", weiboId);
        result.set("token", mContext.isMap() ? mContext.get("token") : Value());
        result.set("videoPath", mContext.isMap() ? mContext.get("videoPath") : Value());
        top->dispatchEventWith("complete", false, result);
      }
    }
  }
  dispatchEventWith("complete", false);
  return Value();
}

}  // namespace kestrova::app
