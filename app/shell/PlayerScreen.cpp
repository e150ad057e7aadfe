/*
 * Runs one film request at a time over a layout that outlives the requests. start loads the film,
 * replaces the comment view and puts the screen on the back stack. Back events and the back button
 * both end in onBack, which reports completion first and then lets clear undo what start did.
 * pushes_ ties the two together by counting the stack entries still to be taken back.
 */
#include "app/shell/PlayerScreen.h"

#include <cmath>
#include <exception>

#include "app/shell/BackManager.h"
#include "app/shell/Common.h"
#include "app/shell/NativeBridge.h"
#include "app/shell/PlayerAction.h"
#include "engine/foundation/Logger.h"
#include "engine/foundation/SystemUtil.h"
#include "engine/player/Player.h"

namespace kestrova::app {

namespace {
std::string text(const platform::Value& data, const char* key) {
  platform::Value v = data.get(key);
  // A missing or null entry becomes an empty string instead of whatever text its conversion would
  // give.
  return v.isNullish() ? std::string() : v.toString();
}
}  // namespace

const platform::ClassInfo& PlayerScreen::staticClassInfo() {
  static const auto info = platform::ClassBuilder<PlayerScreen>("PlayerScreen", &TopScreen::staticClassInfo())
                               .method("onBack",
                                       [](PlayerScreen& s, const platform::ValueList&) {
                                         s.onBack(nullptr);
                                         return platform::Value();
                                       })
                               .build();
  return info;
}

PlayerScreen::PlayerScreen() {
  addOwnListener(BackManager::EVENT_BACK, &PlayerScreen::onBackEvent);
  addOwnListener(platform::ui::Control::RESIZE, &PlayerScreen::onResize);
}

PlayerScreen::~PlayerScreen() = default;

// A width of 854 gives 480; 1280 gives 719.4, rounded down to 719.
double PlayerScreen::filmHeight(double width) { return std::floor(width / 854 * 480); }

void PlayerScreen::initialize() {
  TopScreen::initialize();
  fillWithLayout("player", tarvine::UITemplate::InteractionClass::of<PlayerAction>(), filmHeight(width()));
}

void PlayerScreen::resize(double w, double h) {
  // h only has to be positive, as the layout's height follows from the width. A resize that comes
  // before the layout is built is ignored.
  if (w > 0 && h > 0 && _uiTemplate) {
    _uiTemplate->setWidth(w);
    _uiTemplate->setHeight(filmHeight(w));
  }
}

void PlayerScreen::onResize(platform::Event&) { resize(width(), height()); }

void PlayerScreen::start(const platform::Value& data) {
  _context = data;
  if (auto film = player()) film->loadRemote(text(data, "scriptId"), text(data, "scriptUrl"), data.get("requestHeaders"));
  const double h = filmHeight(width());
  // The old view goes, and the pointer is cleared, before the new one is made. If creation throws,
  // no disposed view is left behind for clear to dispose again.
  if (_commentExtension) _commentExtension->dispose();
  _commentExtension = nullptr;
  try {
    // The comments start where the film ends: on a stage of 1280 by 2000 they get y 719 and height
    // 1281. With no accessor installed, the bridge's logic_error is caught below as well.
    _commentExtension = NativeBridge::createCommentView(text(data, "commentUrl"), 0, h, width(), height() - h);
  } catch (const std::exception& e) {
    // The film plays without its comments.
    tarvine::Logger::getLogger("kestrova.app.PlayerScreen").error(0, "comment view not shown", e.what());
  }
  BackManager::instance().push(std::static_pointer_cast<platform::EventDispatcher>(shared_from_this()));
  // Counted only after the push, so clear never pops for a push that threw.
  ++pushes_;
}

void PlayerScreen::onBack(platform::Event* event) {
  // Kept alive through the handlers of "complete".
  auto self = shared_from_this();
  // Dispatched before clear, so the handlers still find the film and the comment view in place.
  dispatchEventWith(COMPLETE, false, event ? event->data() : platform::Value(nullptr));
  clear();
}

void PlayerScreen::clear() {
  if (auto film = player()) film->clear();
  if (_commentExtension) {
    _commentExtension->dispose();
    _commentExtension = nullptr;
  }
  // Only the entries this screen pushed: a clear without a start leaves others' alone.
  if (pushes_ > 0) {
    --pushes_;
    BackManager::instance().pop();
  }
  tarvine::SystemUtil::instance().gc();
}

}  // namespace kestrova::app
