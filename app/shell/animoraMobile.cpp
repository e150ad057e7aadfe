/*
 * Moves the stage between asleep and awake in answer to events. create() wires the listeners;
 * being added to a stage, or a later resize, leads to start(), which posts the scene graph's first
 * run. The root's creation then begins the loading, and the final progress report puts the stage
 * to sleep. After that a start request passes through accept(), activate() and the root, and the
 * root's completion ends in onBack() and deactivate(). sceneGraph_ stays null until start() has
 * built it, and root() is the test for whether requests can be served.
 */
#include "app/shell/animoraMobile.h"

#include <exception>
#include <filesystem>

#include "app/shell/ApplicationViews.h"
#include "app/shell/BackManager.h"
#include "app/shell/Common.h"
#include "app/shell/ExportScreen.h"
#include "app/shell/NativeBridge.h"
#include "app/shell/PlayerScreen.h"
#include "app/shell/SplashScreen.h"
#include "app/shell/TopScreens.h"
#include "engine/assets/StorageManager.h"
#include "engine/foundation/Ticker.h"
#include "engine/player/Player.h"
#include "engine/widgets/Loading.h"
#include "engine/widgets/Widgets.h"
#include "platform/runtime/AppDirs.h"
#include "platform/runtime/Capabilities.h"
#include "platform/runtime/NativeApplication.h"
#include "platform/runtime/PNGCodec.h"
#include "platform/scene/classic/Stage.h"

namespace kestrova::app {

namespace {

using platform::Event;
using platform::Value;

// The cast drops the fraction, so 750.0 logs as "750"; std::to_string on the double itself would
// give "750.000000".
std::string whole(double v) { return std::to_string(static_cast<long long>(v)); }

// A packaged picture of the application folder, or null.
platform::BitmapDataRef packagedPicture(const char* file) {
  auto path = platform::AppDirs::resolve(platform::AppDirs::Folder::Application, file);
  std::error_code ec;
  // The error_code overload reports a file system failure as false instead of throwing, so a
  // missing file and an undecodable one both end as null.
  if (!path || !std::filesystem::is_regular_file(*path, ec)) return nullptr;
  try {
    return platform::PNGCodec::readFile(path->string());
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

const platform::ClassInfo& animoraMobile::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<animoraMobile>("animoraMobile", &platform::classic::Sprite::staticClassInfo()).build();
  return info;
}

std::shared_ptr<animoraMobile> animoraMobile::create() {
  // The player and export screens are this folder's own; a maker provided
  // before (by a test) stays.
  if (!TopScreens::provided(TopScreens::Kind::Player))
    TopScreens::provide(TopScreens::Kind::Player, [] { return std::make_shared<PlayerScreen>(); });
  if (!TopScreens::provided(TopScreens::Kind::Export))
    TopScreens::provide(TopScreens::Kind::Export, [] { return std::make_shared<ExportScreen>(); });
  auto main = std::make_shared<animoraMobile>(Passkey{});
  main->addEventListener("addedToStage", platform::callable_mp(main.get(), &animoraMobile::init));
  auto app = platform::NativeApplication::nativeApplication();
  app->addEventListener(platform::NativeApplication::ACTIVATE,
                        platform::callable_mp(main.get(), &animoraMobile::onHandleActivate));
  app->addEventListener(platform::NativeApplication::DEACTIVATE,
                        platform::callable_mp(main.get(), &animoraMobile::onHandleDeactivate));
  platform::EventDispatcher& requests = NativeBridge::interactive()->requests();
  // Requests are heard from here on, before a root exists; accept() turns away those that come too
  // early.
  requests.addEventListener(EVENT_CALL_STARTANIMORAEDITORACTIVITY,
                            platform::callable_mp(main.get(), &animoraMobile::onStartAnimoraEditor));
  requests.addEventListener(EVENT_CALL_STARTANIMORAPLAYERACTIVITY,
                            platform::callable_mp(main.get(), &animoraMobile::onStartAnimoraPlayer));
  requests.addEventListener(EVENT_CALL_STARTANIMORAEXPORTACTIVITY,
                            platform::callable_mp(main.get(), &animoraMobile::onStartAnimoraExport));
  requests.addEventListener(EVENT_CALL_FINISHAIRACTIVITY,
                            platform::callable_mp(main.get(), &animoraMobile::onFinishAirActivity));
  return main;
}

animoraMobile::animoraMobile(Passkey) : logger(tarvine::Logger::getLogger("kestrova.app.animoraMobile")) {}

animoraMobile::~animoraMobile() = default;

std::shared_ptr<Main> animoraMobile::root() const {
  // Null before start() has built the scene graph, and also while its root is unset or is not a
  // Main.
  return sceneGraph_ ? std::dynamic_pointer_cast<Main>(sceneGraph_->root()) : nullptr;
}

// Both sides must match exactly and in portrait order: 1136 x 640 or 1080 x 1920 gets the last
// picture.
const char* animoraMobile::splashFor(int fw, int fh) {
  if (fw == 640 && fh == 1136) return SplashPNG_Default_568h_2x;
  if (fw == 750 && fh == 1334) return SplashPNG_Default_375w_667h_2x;
  if (fw == 1242 && fh == 2208) return SplashPNG_Default_414w_736h_3x;
  return SplashPNG_Defalult_2x;  // 640 x 960 and every other size
}

void animoraMobile::init(Event&) {
  // Removed first, so that being added to a stage again does not repeat the set-up.
  removeEventListener("addedToStage", platform::callable_mp(this, &animoraMobile::init));
  platform::classic::Stage* s = stage();
  s->setAlign("TL");
  s->setScaleMode("noScale");
  s->setColor(0x484646);
  s->setAutoOrients(false);
  s->setOrientation("portrait");
  if (s->stageWidth() > 0 && s->stageHeight() > 0)
    start();
  else
    s->addEventListener("resize", platform::callable_mp(this, &animoraMobile::onResize));
}

void animoraMobile::onResize(Event&) {
  platform::classic::Stage* s = stage();
  // The sides may arrive in separate events: 750 x 0 returns with the listener still in place, and
  // the next resize is tried again.
  if (!s || s->stageWidth() <= 0 || s->stageHeight() <= 0) return;
  s->removeEventListener("resize", platform::callable_mp(this, &animoraMobile::onResize));
  start();
}

platform::Rectangle animoraMobile::viewPortFor(double width, double height) const {
  // The free rows depend on the screen's width, not on the width passed in. With a 1242 pixel
  // screen, 1242 x 2208 gives y 60 and height 2148.
  const double top = viewportTop(platform::Capabilities::screenResolutionX());
  return platform::Rectangle(0, top, width, height - top);
}

void animoraMobile::start() {
  if (started_) return;
  // Set before loadConfig(), which may throw; a start-up that failed there is not tried again.
  started_ = true;
  Common::instance().loadConfig();  // a missing file stops start-up here
  platform::classic::Stage* s = stage();
  const int fw = platform::Capabilities::screenResolutionX();
  const int fh = platform::Capabilities::screenResolutionY();
  NativeBridge::interactive()->nativeLog("w:=" + whole(s->stageWidth()) + ", h:=" + whole(s->stageHeight()) +
                                         ", fw:=" + std::to_string(fw) + ", fh:=" + std::to_string(fh));
  // Kept in a field because the picture has to be disposed once loading ends, long after this
  // call.
  splashImage = packagedPicture(splashFor(fw, fh));
  // Becomes child 0, which is the index onUIResProgressHandler() removes.
  addChild(std::make_shared<SplashScreen>(splashImage, fw, fh));
  tarvine::Loading::setImages(packagedPicture("assets/loading/logo.png"), packagedPicture("assets/loading/ring.png"));

  const double top = viewportTop(fw);
  auto nativeStage = std::static_pointer_cast<platform::classic::Stage>(s->shared_from_this());
  sceneGraph_ = std::make_shared<platform::SceneGraph>(nativeStage, platform::Rectangle(0, top, fw, fh - top));
  sceneGraph_->stage()->setColor(s->color());  // the scene graph clears with the runtime stage's colour
  sceneGraph_->setHandleLostContext(true);
  // Keeps the scene graph still until the posted turn below starts it and sets the root.
  sceneGraph_->stop();
  // Registered before setRoot() runs in the posted turn, so the event can't be missed.
  sceneGraph_->addEventListener("rootCreated", platform::callable_mp(this, &animoraMobile::onRootCreated));
  // The root is made once the scene graph runs, on the next turn.
  platform::RunLoop::main().post(platform::callable_fn<void()>(this, [this] {
    sceneGraph_->start();
    sceneGraph_->setRoot(std::make_shared<Main>());
  }));
}

void animoraMobile::onRootCreated(Event& e) {
  tarvine::Ticker::init(sceneGraph_->stage());
  platform::Callable<void(double)> progress = platform::callable_mp(this, &animoraMobile::onUIResProgressHandler);
  Common::instance().loadUITextureAtlas([progress](double ratio) { progress(ratio); });
  tarvine::Widgets::registerViews();  // the engine's controls, which every layout uses
  ApplicationViews::provide("Player", [] { return std::make_shared<tarvine::Player>(); });
  for (const std::string& tag : ApplicationViews::registerAll()) logger.debug("layout tag not available", tag);
  stage()->addEventListener("resize", platform::callable_mp(this, &animoraMobile::onStageResize));
  // The event carries the new root as its data; the root's COMPLETE is what later brings a
  // screen's result to onBack().
  if (auto rootObject = e.data().as<platform::EventDispatcher>())
    rootObject->addEventListener(TopScreen::COMPLETE, platform::callable_mp(this, &animoraMobile::onBack));
}

void animoraMobile::onStageResize(Event&) {
  platform::classic::Stage* s = stage();
  if (!s || s->stageWidth() <= 0 || s->stageHeight() <= 0) return;
  // The viewport keeps its top rows free; the scene graph's stage is the viewport's size.
  platform::Rectangle port = viewPortFor(s->stageWidth(), s->stageHeight());
  // Viewport and inner stage change together, which keeps the content unscaled: a 750 x 1334 stage
  // gives a viewport and an inner stage of 750 x 1294.
  sceneGraph_->setViewPort(port);
  sceneGraph_->stage()->setStageWidth(port.width);
  sceneGraph_->stage()->setStageHeight(port.height);
}

void animoraMobile::onUIResProgressHandler(double ratio) {
  // Partial ratios such as 0.5 are ignored, and the flag makes a repeated 1 harmless, so the
  // window is handed over once.
  if (ratio != 1 || uiLoaded_) return;
  uiLoaded_ = true;
  // A missing atlas is logged but does not hold up the hand-over; the shell would otherwise wait
  // for a window that never comes.
  if (!Common::instance().getUITextureAtlas())
    logger.error(0, "UI atlas mainUI could not be read", "the screens' icons and buttons will be missing");
  NativeBridge::interactive()->startMainActivity();
  if (numChildren() > 0) removeChildAt(0);
  // Disposed after its sprite has left the display list, so nothing on the list still shows the
  // freed picture.
  if (splashImage) {
    splashImage->dispose();
    splashImage = nullptr;
  }
  deactivate();
}

// May run while already asleep, as accept() does for unreadable data: the cache is flushed again
// and the stop is repeated.
void animoraMobile::deactivate() {
  tarvine::StorageManager& cache = tarvine::StorageManager::instance();
  if (cache.enabled()) {
    // A failed write is logged and swallowed, because the timers and the scene graph must still be
    // stopped.
    try {
      cache.flush();
    } catch (const std::exception& e) {
      logger.error(0, "local cache not written", e.what());
    }
  }
  NativeBridge::pauseWebViewTimers();
  // Without this a start still pending from activate() would wake the sleeping stage up to a
  // second later.
  if (deferredStart_) {
    platform::RunLoop::main().clearTimer(deferredStart_);
    deferredStart_ = 0;
  }
  if (sceneGraph_) sceneGraph_->stop();
}

void animoraMobile::activate() {
  if (!sceneGraph_ || sceneGraph_->isStarted()) return;
  // True means the start is put off by 1000 ms. An id of 0 stands for no pending timer, so a
  // second request within that second does not queue another.
  if (NativeBridge::resumeWebViewTimers()) {
    if (!deferredStart_)
      deferredStart_ = platform::RunLoop::main().setTimeout(
          1000, platform::callable_mp(this, &animoraMobile::startSceneGraph));
  } else {
    sceneGraph_->start();
  }
}

void animoraMobile::startSceneGraph() {
  // The timer has fired, so its id is cleared before deactivate() could try to cancel it.
  deferredStart_ = 0;
  if (sceneGraph_) sceneGraph_->start();
}

bool animoraMobile::accept(Event& e) {
  if (!root()) {
    logger.warn("request before the stage was ready", e.type());
    // The shell is answered without deactivate(), so a scene graph that is still starting up is
    // left running.
    NativeBridge::interactive()->finishAirActivity();
    return false;
  }
  if (!e.data().isMap()) {
    // The request's text was not a JSON object: no screen can open.
    logger.warn("request without readable data", e.type());
    deactivate();
    NativeBridge::interactive()->finishAirActivity();
    return false;
  }
  // Reached by accepted requests alone; a refused one leaves the previous record in place.
  interactiveEvent = {e.type(), e.data()};
  return true;
}

void animoraMobile::onStartAnimoraEditor(Event& e) {
  if (!accept(e)) return;
  // The start may be deferred here, in which case the root opens the editor while the scene graph
  // is still stopped.
  activate();
  root()->startAnimoraEditor(e.data());
  NativeBridge::interactive()->nativeLog("onStartAnimoraEditor end");
}

void animoraMobile::onStartAnimoraPlayer(Event& e) {
  if (!accept(e)) return;
  activate();
  // Overrides a deferral by activate(). Its timer stays pending and later calls start() on a graph
  // that already runs.
  if (!sceneGraph_->isStarted()) sceneGraph_->start();
  root()->startAnimoraPlayer(e.data());
}

void animoraMobile::onStartAnimoraExport(Event& e) {
  if (!accept(e)) return;
  activate();
  if (!sceneGraph_->isStarted()) sceneGraph_->start();
  root()->startAnimoraExport(e.data());
}

void animoraMobile::startTemplate(const Value& data) {
  if (!root() || !data.isMap()) {
    // No native request is waiting, so the refusal is logged and the shell gets no answer.
    logger.warn("template request without a stage or data");
    return;
  }
  activate();
  if (!sceneGraph_->isStarted()) sceneGraph_->start();
  root()->startAnimoraTemplate(data);
}

void animoraMobile::onFinishAirActivity(Event&) {
  if (BackManager::instance().length() == 0) return;
  try {
    Value data = Value::map();
    data.set("isFinish", Value(true));
    // The flag travels through the open screen and comes back in its result, where onBack() reads
    // it and stays silent.
    BackManager::instance().call(data);
  } catch (const std::exception& ex) {
    logger.error(0, "back handling failed", ex.what());
  }
}

void animoraMobile::onBack(Event& e) {
  // Sleeps before the shell is answered, so the cache is flushed and the graph stopped by the time
  // the shell acts.
  deactivate();
  // A copy: a dispatch from within may reuse the event.
  const Value result = e.data();  // NOLINT(performance-unnecessary-copy-initialization)
  auto text = [&result](const char* key) {
    // A missing or null entry becomes an empty string, so share() gets three texts whatever the
    // result holds.
    Value v = result.get(key);
    return v.isNullish() ? std::string() : v.toString();
  };
  // Tested ahead of "isFinish": a result with both flags is shared.
  if (result.isMap() && result.get("isShare").truthy()) {
    NativeBridge::interactive()->share(text("weiboId"), text("token"), text("videoPath"));
  } else if (result.isMap() && result.get("isFinish").truthy()) {
    // The native shell asked for the finish itself.
  } else {
    NativeBridge::interactive()->finishAirActivity();
  }
}

// Logged and nothing more: sleeping and waking follow the shell's requests, not the application's
// focus.
void animoraMobile::onHandleActivate(Event&) { logger.info("application activated"); }

void animoraMobile::onHandleDeactivate(Event&) { logger.info("application deactivated"); }

}  // namespace kestrova::app
