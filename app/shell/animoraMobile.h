#pragma once
// The stage side's main class: a sprite on the runtime's own display list,
// made once and never torn down (create()).
//
// When added to the runtime stage it sets the stage up (top-left, no
// scaling, colour 0x484646, portrait), reads the configuration (Common),
// shows the launch picture chosen by the screen size and starts the scene
// graph with Main as its root in a viewport that leaves 40 pixels at the top
// (60 on a screen 1242 pixels wide). When the root exists it binds the frame
// ticker, loads the UI files and registers the application's layout tags;
// once they are loaded it hands the window to the native shell
// ("startMainActivity") and sleeps: local cache flushed, web-view timers
// paused, scene graph stopped.
//
// Requests of the native shell (see IInteractive) wake it and let Main open
// the editor, player or export screen; "callFinishAirActivity" makes the
// open screen back out with {"isFinish": true}. When the screen completes
// it sleeps again and answers the shell: "share" for a result with
// "isShare", nothing for "isFinish", otherwise "finishAirActivity". A
// request whose text was not a JSON object opens nothing: the shell gets
// "finishAirActivity" at once and the stage stays asleep.

#include <memory>
#include <string>

#include "app/shell/Main.h"
#include "engine/foundation/Logger.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/BitmapData.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/classic/Sprite.h"

namespace kestrova::app {

class animoraMobile : public platform::classic::Sprite {
  PLATFORM_OBJECT(animoraMobile)
  struct Passkey {};

 public:
  static constexpr const char* EVENT_CALL_STARTANIMORAPLAYERACTIVITY = "callStartAnimoraPlayerActivity";
  static constexpr const char* EVENT_CALL_STARTANIMORAEDITORACTIVITY = "callStartAnimoraEditorActivity";
  static constexpr const char* EVENT_CALL_FINISHAIRACTIVITY = "callFinishAirActivity";
  static constexpr const char* EVENT_CALL_STARTANIMORAEXPORTACTIVITY = "callStartAnimoraExportActivity";

  // The packaged launch pictures (files of the application folder), one per screen class.
  static constexpr const char* SplashPNG_Defalult_2x = "splash/Default@2x.png";                    // 640 x 960
  static constexpr const char* SplashPNG_Default_568h_2x = "splash/Default-568h@2x.png";           // 640 x 1136
  static constexpr const char* SplashPNG_Default_375w_667h_2x = "splash/Default-375w-667h@2x.png"; // 750 x 1334
  static constexpr const char* SplashPNG_Default_414w_736h_3x = "splash/Default-414w-736h@3x.png"; // 1242 x 2208

  // The main class, listening to its stage, the application and the native shell.
  static std::shared_ptr<animoraMobile> create();
  explicit animoraMobile(Passkey);
  ~animoraMobile() override;

  // The launch picture file for a full-screen size.
  static const char* splashFor(int fullWidth, int fullHeight);
  // The rows the viewport leaves free at the top for a full-screen width.
  static double viewportTop(double fullWidth) { return fullWidth == 1242 ? 60 : 40; }

  const platform::SceneGraphRef& sceneGraph() const { return sceneGraph_; }
  std::shared_ptr<Main> root() const;
  // The scene graph runs (a screen is open or the stage is starting).
  bool isAwake() const { return sceneGraph_ && sceneGraph_->isStarted(); }
  bool isUILoaded() const { return uiLoaded_; }
  // Opens the template editing screen with that request data, waking the
  // stage as a native request would (no native request opens it).
  void startTemplate(const platform::Value& data);
  // The type and data of the last start request.
  const std::string& lastRequest() const { return interactiveEvent.type; }
  const platform::Value& lastRequestData() const { return interactiveEvent.data; }

 private:
  struct RequestRecord {
    std::string type;
    platform::Value data;
  };

  void init(platform::Event& e);
  void onResize(platform::Event& e);
  void start();
  void onRootCreated(platform::Event& e);
  void onStageResize(platform::Event& e);
  void onUIResProgressHandler(double ratio);
  void onStartAnimoraEditor(platform::Event& e);
  void onStartAnimoraPlayer(platform::Event& e);
  void onStartAnimoraExport(platform::Event& e);
  void onFinishAirActivity(platform::Event& e);
  void onBack(platform::Event& e);
  void onHandleActivate(platform::Event& e);
  void onHandleDeactivate(platform::Event& e);
  void activate();
  void deactivate();
  void startSceneGraph();
  // Keeps the request; false (answering the shell) when it cannot be served.
  bool accept(platform::Event& e);
  platform::Rectangle viewPortFor(double width, double height) const;

  tarvine::Logger logger;
  platform::SceneGraphRef sceneGraph_;
  RequestRecord interactiveEvent;
  platform::BitmapDataRef splashImage;
  platform::RunLoop::Id deferredStart_ = 0;
  bool started_ = false;
  bool uiLoaded_ = false;
};

}  // namespace kestrova::app
