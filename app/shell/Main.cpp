/*
 * Serves a start request by adding the login header, getting a screen, taking the competing
 * screens off, and sizing, adding and starting the new one. Reusable screens live in fields that
 * show() fills on first use; export screens are not kept in a field. A screen's completion and a
 * refused request end alike: the idle mode goes back to normal and Main dispatches "complete".
 */
#include "app/shell/Main.h"

#include "app/shell/Common.h"
#include "app/shell/QorMobileTheme.h"
#include "engine/assets/StorageManager.h"
#include "platform/scene/Stage.h"

namespace kestrova::app {

const platform::ClassInfo& Main::staticClassInfo() {
  static const auto info = platform::ClassBuilder<Main>("Main", &platform::Sprite::staticClassInfo()).build();
  return info;
}

Main::Main() : logger(tarvine::Logger::getLogger("kestrova.app.Main")) {
  // A listener in Main's own table: it cannot outlive Main.
  addOwnListener(platform::scene_event::ADDED_TO_STAGE, &Main::onAddedToStage);
}

// The loop runs backwards so that a child leaving the list while it is disposed does not shift
// those still to come. Screens taken off earlier are reached through their fields, where
// isDisposed() skips those the loop has already handled.
Main::~Main() {
  // A screen's layout holds its screen (the controllers' "external"):
  // disposing the screens, shown or kept, lets both go.
  for (int i = numChildren() - 1; i >= 0; --i) getChildAt(i)->dispose();
  for (const TopScreenRef* kept : {&editorScreen_, &playerScreen_, &templateScreen_})
    if (*kept && !(*kept)->isDisposed()) (*kept)->dispose();
}

void Main::onAddedToStage(platform::Event&) {
  tarvine::StorageManager::instance().setEnabled(true);
  // Main may reach a stage more than once, but the theme is created only the first time.
  if (!themed_) {
    themed_ = true;
    QorMobileTheme::create();
  }
}

bool Main::addRequestHeader(platform::Value& data) {
  if (!data.isMap()) return false;
  // A missing, empty or non-text token still returns true; the request then goes on without added
  // headers.
  platform::Value token = data.get("token");
  if (token.isString() && !token.toString().empty()) {
    platform::Value headers = platform::Value::map();
    headers.set(TOKEN_HEADER, token);
    data.set("requestHeaders", headers);
  }
  return true;
}

void Main::startAnimoraEditor(platform::Value data) {
  show(editorScreen_, TopScreens::Kind::Editor, {&playerScreen_}, data);
}

void Main::startAnimoraPlayer(platform::Value data) {
  show(playerScreen_, TopScreens::Kind::Player, {&editorScreen_}, data);
}

void Main::startAnimoraTemplate(platform::Value data) {
  show(templateScreen_, TopScreens::Kind::Template, {&editorScreen_, &playerScreen_}, data);
}

void Main::startAnimoraExport(platform::Value data) {
  if (!addRequestHeader(data)) return completeWithout("an export request without data");
  TopScreenRef screen = TopScreens::make(TopScreens::Kind::Export);
  if (!screen) return completeWithout("no export screen");
  // The context is set before the screen is sized, added and started.
  screen->setContext(data);
  place(screen);
  screen->addEventListener(TopScreen::COMPLETE, platform::callable_mp(this, &Main::onBack));
  takeOff(playerScreen_);
  takeOff(editorScreen_);
  addChild(screen);
  screen->start(data);
}

void Main::show(TopScreenRef& field, TopScreens::Kind kind, std::initializer_list<TopScreenRef*> off,
                platform::Value& data) {
  if (!addRequestHeader(data)) return completeWithout("a request without data");
  if (!field) {
    field = TopScreens::make(kind);
    // The field stays null on failure, so the next request tries to make the screen again. The
    // other screens have not been touched yet, and what is shown stays.
    if (!field) return completeWithout("no screen for the request");
    // Attached at creation only, since a reused screen keeps its listener.
    field->addEventListener(TopScreen::COMPLETE, platform::callable_mp(this, &Main::onBack));
  }
  for (TopScreenRef* other : off) takeOff(*other);
  place(field);
  addChild(field);  // an existing child moves to the top
  // Started last, when the screen already has its size and its parent.
  field->start(data);
}

void Main::place(const TopScreenRef& screen) {
  // Off the stage there is no back buffer to measure, and the screen keeps its size.
  if (platform::Stage* s = stage()) {
    screen->setWidth(s->backBufferWidth());
    screen->setHeight(s->backBufferHeight());
  }
}

void Main::takeOff(const TopScreenRef& screen) {
  // A screen that is null or not a child of Main is left alone; one that is removed lives on in
  // its field for reuse.
  if (screen && screen->parent() == this) removeChild(screen);
}

void Main::completeWithout(const char* why) {
  logger.warn("request not served", why);
  Common::IdleNormal();
  dispatchEventWith(TopScreen::COMPLETE, false, platform::Value(nullptr));
}

void Main::onBack(platform::Event& event) {
  Common::IdleNormal();
  // The same type and data, passed on from Main (not bubbling).
  dispatchEventWith(event.type(), false, event.data());
}

}  // namespace kestrova::app
