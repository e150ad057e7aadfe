#pragma once
// The root sprite of the scene graph: turns the local cache on and installs
// the application theme when it reaches the stage, and routes each start
// request of the native shell to a top screen. Every start first puts the
// request's login token ("token", a non-empty text) into the request as
// "requestHeaders" = {"X-TOKEN-ID": token}, the headers the screens pass to
// the engine's film requests. The editor, player and template screens are
// made once and reused; an export request makes a new export screen every
// time. The screen shown is sized to the back buffer and put on top; the
// others are taken off (not disposed) as the request's row says:
//   editor: player off; player: editor off; export: player and editor off;
//   template: editor and player off.
// When a screen completes, the idle mode goes back to normal and the same
// "complete" event is dispatched on Main, where the main class hears it.
// A request without an object (its text was not JSON) or for a screen that
// cannot be made completes at once with no data. Main's end disposes its
// screens.

#include <memory>

#include "app/shell/TopScreen.h"
#include "app/shell/TopScreens.h"
#include "engine/foundation/Logger.h"
#include "platform/scene/Sprite.h"

namespace kestrova::app {

class Main : public platform::Sprite {
  PLATFORM_OBJECT(Main)
 public:
  static constexpr const char* SCREEN_MAIN = "screen.main";
  static constexpr const char* SCREEN_EDITOR = "screen.animora.editor";
  static constexpr const char* SCREEN_PLAYER = "screen.anmora.player";
  static constexpr const char* TOKEN_HEADER = "X-TOKEN-ID";

  Main();
  ~Main() override;

  void startAnimoraEditor(platform::Value data);
  void startAnimoraPlayer(platform::Value data);
  void startAnimoraExport(platform::Value data);
  void startAnimoraTemplate(platform::Value data);
  void onBack(platform::Event& event);

  const TopScreenRef& editorScreen() const { return editorScreen_; }
  const TopScreenRef& playerScreen() const { return playerScreen_; }
  const TopScreenRef& templateScreen() const { return templateScreen_; }

  // Adds "requestHeaders" for a non-empty "token"; false when data is no object.
  static bool addRequestHeader(platform::Value& data);

 private:
  void onAddedToStage(platform::Event& e);
  // Makes (once) the screen of a field, takes the others off and starts it.
  void show(TopScreenRef& field, TopScreens::Kind kind, std::initializer_list<TopScreenRef*> off,
            platform::Value& data);
  void place(const TopScreenRef& screen);
  void takeOff(const TopScreenRef& screen);
  // Ends a request that opened no screen: "complete" with no data.
  void completeWithout(const char* why);

  tarvine::Logger logger;
  TopScreenRef editorScreen_;
  TopScreenRef playerScreen_;
  TopScreenRef templateScreen_;
  bool themed_ = false;
};

}  // namespace kestrova::app
