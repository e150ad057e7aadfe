#include "apps/Host.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <exception>
#include <filesystem>

#include "app/editing/VoiceRecording.h"
#include "app/shell/BackManager.h"
#include "app/shell/Common.h"
#include "app/shell/ExportAction.h"
#include "app/shell/VideoHelper.h"
#include "app/editing/EditingScreens.h"
#include "app/editing/EditorMainScreen.h"
#include "app/store/MarketScreens.h"
#include "app/store/StoreViews.h"
#include "bridge/stage/PublishScreen.h"
#include "apps/Console.h"
#include "apps/ExportProgress.h"
#include "apps/HeapRelease.h"
#include "apps/HostStates.h"
#include "apps/WebSandbox.h"
#include "bridge/native/ExtensionEntry.h"
#include "bridge/stage/ApplicationBridge.h"
#include "engine/assets/StorageFlusher.h"
#include "engine/widgets/Loading.h"
#include "engine/model/ConfigInfo.h"
#include "platform/runtime/AppDirs.h"
#include "platform/runtime/Capabilities.h"
#include "platform/runtime/NativeApplication.h"
#include "platform/runtime/PNGCodec.h"
#include "platform/native/GtkSupport.h"
#include "platform/native/Snapshot.h"
#include "platform/scene/classic/TextField.h"
#include "shell/share/ANEUtil.h"
#include "shell/share/SDKConfiguration.h"
#include "shell/home/HomePageActions.h"
#include "shell/home/HomeSettings.h"
#include "apps/ShellSettings.h"
#include "shell/account/AccountSignIn.h"
#include "apps/ShellWiring.h"
#include "platform/sdk/ServiceSettings.h"
#include "bridge/native/ANEAppDelegate.h"
#include "platform/native/LaunchHooks.h"
#include "platform/native/MemoryWarning.h"
#include "shell/web/qorWindow.h"

namespace host {

namespace {
constexpr double kStartUpLimitMs = 60000;

}  // namespace

double Host::pixelsPerPoint() const { return options_.screenDPI > 400 ? 3 : 2; }

namespace {

double wallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
constexpr double kDefaultWaitLimitMs = 60000;
}  // namespace

Host::Host(HostOptions options) : options_(std::move(options)), log_(tarvine::Logger::getLogger("animora")) {}

Host::~Host() {
  closeLog();
  platform::RunLoop& loop = platform::RunLoop::main();
  if (ticker_) loop.clearTimer(ticker_);
  if (poller_) loop.removePoller(poller_);
  if (clockPoller_) loop.removePoller(clockPoller_);
  if (frameHook_ && app_ && app_->sceneGraph()) app_->sceneGraph()->stage()->removeAfterFrameHook(frameHook_);
}

bool Host::setUp() {
  platform::Capabilities::setDebugger(options_.debugger);
  platform::Capabilities::setScreenResolution(options_.screenWidth, options_.screenHeight);
  platform::Capabilities::setScreenDPI(options_.screenDPI);
  Console::instance().say("starting animora");
  try {
    namespace fs = std::filesystem;
    platform::AppDirs::setFolders(options_.appDir, fs::path(options_.dataDir) / "storage",
                                  fs::path(options_.dataDir) / "cache");
    platform::AppDirs::createWritableFolders();
  } catch (const std::exception& e) {
    log_.error(0, "cannot prepare the data folders", e.what());
    failure(std::string("cannot prepare the data folders: ") + e.what());
    return false;
  }
  // Before the log, the local store or a window: a second host on the same
  // data folder would share them all.
  try {
    dataFolderLock_ = std::make_unique<DataFolderLock>(options_.dataDir);
  } catch (const DataFolderLock::Held& e) {
    failure(std::string(e.what()) + ": close it first, or give this one a data folder of its own with --data-dir");
    return false;
  } catch (const std::exception& e) {
    failure(e.what());
    return false;
  }
  if (!openLog()) return false;
  log_.info("starting", platform::Capabilities::os());
  if (!webPagesCanStart()) return false;
  if (!options_.standIn.empty()) {
    try {
      standIn_ = std::make_unique<StandIn>(options_.standIn, options_.standInKeep);
      log_.info("stand-in serving", standIn_->baseUrl());
    } catch (const std::exception& e) {
      log_.error(0, "stand-in not started", e.what());
      failure(std::string("the stand-in did not start: ") + e.what());
      return false;
    }
  }

  // The native side: the extension, the shell behind its "interactive" context,
  // and the stage's wrappers as the application's way to it.
  kestrova::native::declareExtension();
  const int points = static_cast<int>(options_.screenWidth / pixelsPerPoint());
  shell_ = std::make_shared<HostShell>(points);
  shell_->keepExportsIn(std::filesystem::path(options_.dataDir) / "exports");
  HostShell::install(shell_);
  setUpServices();
  kestrova::ane::ApplicationBridge::install();
  ExportProgress::attach();  // a progress bar on the command line while a film exports
  kestrova::app::ExportAction::setRecorder(
      []() -> std::shared_ptr<tarvine::IVideoHelper> { return kestrova::app::VideoHelper::instance(); });
  kestrova::app::EditingScreens::install();  // the editor's screen, its layout tags and its publish page
  kestrova::app::EditorMainScreen::providePublishScreen(
      [](const platform::Value& context) {
        auto page = std::make_shared<kestrova::app::PublishScreen>();
        page->setContext(context);
        return page;
      });
  kestrova::app::MarketScreens::install();  // the store controller of the editor screen and its pickers

  platform::RunLoop& loop = platform::RunLoop::main();
  loop.useRealClock();
  // The local cache is written when the application is deactivated and at a normal exit.
  storageFlusher_ = tarvine::StorageFlusher::create();
  handleStopSignals();
  nativeStage_ = std::make_shared<platform::classic::Stage>(options_.screenWidth, options_.screenHeight);
  kestrova::app::VoiceRecording::install();  // the record panel and the recorder set-up
  kestrova::app::StoreViews::provide();
  app_ = kestrova::app::animoraMobile::create();
  try {
    nativeStage_->addChild(app_);
  } catch (const std::exception& e) {
    log_.error(0, e.what());
    failure(std::string("the application did not start: ") + e.what());
    return false;
  }
  // Made after the configuration, so "logger.level" applies.
  log_ = tarvine::Logger::getLogger("animora");
  log_.info("configuration loaded", kestrova::app::Common::configPath());
  log_.info("application directory", platform::AppDirs::applicationDirectory().string());
  log_.info("storage directory", platform::AppDirs::storageDirectory().string());
  log_.info("cache directory", platform::AppDirs::cacheDirectory().string());
  if (standIn_) standIn_->patchConfiguration();

  screens_ = std::make_unique<HostScreens>(options_.screenWidth, options_.screenHeight, pixelsPerPoint());
  screens_->setStageInput(std::static_pointer_cast<platform::native::StageView::Input>(shared_from_this()));
  shell_->attachStageScreen(screens_->stageScreen());
  if (!configureShellPages()) return false;
  kestrova::shell::qorWindow::sharedQorWindow()->setHost(std::make_shared<kestrova::shell::HomePageActions>());
  driver_ = std::make_unique<platform::native::UIDriver>(screens_->window());
  if (options_.window) {
    try {
      window_ = platform::native::WindowPresenter::open(screens_->window(), "animora");
      log_.info("window", std::to_string(window_->width()) + "x" + std::to_string(window_->height()));
    } catch (const std::exception& e) {
      log_.error(0, e.what());
      failure(std::string("no window: ") + e.what());
      return false;
    }
    frameHook_ = app_->sceneGraph()->stage()->addAfterFrameHook(
        platform::callable_fn<void()>(this, [this] { frameDirty_ = true; }));
    poller_ = loop.addPoller(platform::callable_mp(this, &Host::pollWindow));
    // The loop sleeps in GLib's main context: GTK's events, the web views'
    // work and the loop's own timers and descriptors all wake it there.
    loop.setWaiter(&platform::native::GtkSupport::waitFor);
  } else {
    clockPoller_ = loop.addPoller(platform::callable_mp(this, &Host::fastForward));
  }
  return true;
}

// With a display the shell makes real web views (the home screen's pages).
// Where WebKit's sandbox cannot start, the first of them would end the
// program; the host says so first and stops. The person alone may turn the
// sandbox off.
bool Host::webPagesCanStart() {
  if (WebSandbox::turnedOff() || !platform::native::GtkSupport::available()) return true;
  const std::string reason = WebSandbox::check();
  if (reason.empty()) return true;
  log_.error(0, "web page sandbox cannot start", reason);
  failure(WebSandbox::advice(reason));
  return false;
}

bool Host::fastForward(int) {
  platform::RunLoop& loop = platform::RunLoop::main();
  if (advancing_) return false;  // the advance below polls again
  const bool recording = kestrova::app::VideoHelper::instance()->isRecording();
  const double wall = wallMs();
  if (!loop.isManual()) {
    if (!recording) return false;
    loop.useManualClock(loop.now());  // the same time line, moved by this host from now on
    lastWallMs_ = wall;
  }
  const double step = recording ? 1000.0 / 24 : std::max(0.0, wall - lastWallMs_);
  lastWallMs_ = wall;
  advancing_ = true;
  loop.advance(step);
  advancing_ = false;
  return recording;
}

bool Host::openLog() {
  try {
    logSink_ = std::make_unique<LogSink>(platform::AppDirs::cacheDirectory() / "logs" / "animora.log",
                                         options_.verbose);
  } catch (const std::exception& e) {
    failure(e.what());
    return false;
  }
  Console::instance().say("log: " + logSink_->path().string());
  try {
    stderrCapture_ = std::make_unique<StderrCapture>();
    Console::instance().setStreams(stdout, stderrCapture_->terminal());
  } catch (const std::exception& e) {
    log_.warn("stderr not captured", e.what());
  }
  return true;
}

void Host::closeLog() {
  if (stderrCapture_) {
    Console::instance().setStreams(stdout, stderr);
    stderrCapture_->stop();  // the last lines written to stderr reach the log
    stderrCapture_.reset();
  }
  logSink_.reset();
}

void Host::failure(const std::string& line) {
  std::string text = "animora: " + line;
  if (logSink_) text += " (details in " + logSink_->path().string() + ")";
  Console::instance().error(text);
}

void Host::say(const Step& request) {
  std::string film;
  try {
    film = platform::Value::fromJson(request.text).get("scriptId").toString();
  } catch (const std::exception&) {
  }
  const std::string what = film.empty() || film == "undefined" ? std::string("a film") : "film " + film;
  if (request.what == "player") Console::instance().say("playing " + what);
  else if (request.what == "editor") Console::instance().say("editing " + what);
  else if (request.what == "export") Console::instance().say("exporting " + what);
  else if (request.what == "template") Console::instance().say("editing template " + what);
}

// A request's text must be JSON; one that is not is still handed to the
// shell (it gets its screen back at once), and the terminal says why.
bool Host::requestReadable(const Step& request, const std::string& json) {
  if (request.what == "finish") return true;
  try {
    platform::Value::fromJson(json);
    return true;
  } catch (const std::exception& e) {
    log_.warn("request is not JSON", request.what, e.what());
    failure("the " + request.what + " request is not JSON: " + e.what());
    return false;
  }
}

void Host::checkExport() {
  if (!exportOpen_ || shell_->sharedVideos().size() > videosBefore_) return;
  exportOpen_ = false;
  failure("the export ended without a video");
  if (exitCode_ == 0) exitCode_ = 4;
}

int Host::run() {
  if (!setUp()) {
    closeLog();
    return 1;
  }
  platform::RunLoop& loop = platform::RunLoop::main();
  const double started = loop.now();
  const double startedWall = wallMs();  // the loop's clock runs fast while an export records
  ticker_ = loop.setInterval(10, platform::callable_fn<void()>(this, [this, started, &loop] {
    if (!stepsStarted_) {
      if (shell_->homeIsRoot() && app_->isUILoaded()) {
        log_.info("start-up complete");
        startSteps();
      } else if (loop.now() - started > kStartUpLimitMs) {
        log_.error(0, "start-up did not complete");
        failure("start-up did not complete");
        exitCode_ = 1;
        loop.stop();
      }
      return;
    }
    followShell();
    if (!stepsDone_) nextStep();
    if (stepsDone_ && !window_ && loop.now() - started >= options_.runMs) loop.stop();
    // With the steps done the window's own turn follows the shell: nothing
    // is left to look at here, and an idle host sleeps.
    if (stepsDone_ && window_ && ticker_) {
      loop.clearTimer(ticker_);
      ticker_ = 0;
    }
  }));
  loop.run();
  log_.info("stopped after ms", std::round(wallMs() - startedWall));
  storageFlusher_->flushAtExit();
  checkExport();
  closeLog();
  return exitCode_;
}

// SIGTERM, SIGINT and SIGHUP stop the loop as a normal end: run() then
// flushes the local cache and the program exits with 128 + the signal's number.
void Host::handleStopSignals() {
  try {
    stopSignals_ = StopSignals::install(platform::callable_fn<void(int)>(this, [this](int signal) {
      log_.info("stopping on signal", StopSignals::name(signal));
      exitCode_ = 128 + signal;
      platform::RunLoop::main().stop();
    }));
  } catch (const std::exception& e) {
    log_.error(0, "stop signals are not handled", e.what());
  }
}

void Host::setUpServices() {
  // The outside services' accounts come from the settings file.
  try {
    kestrova::shell::SDKConfiguration::loadSettings();
  } catch (const std::exception& e) {
    log_.error(0, "service settings not loaded", e.what());
  }
  // The shell's parts are tied together; the outside SDKs are set up through
  // the application delegate's launch hook.
  ShellWiring::install();
  kestrova::native::ANEAppDelegate::load();
  platform::native::LaunchHooks::launch({});
  platform::native::MemoryWarning::startMonitoring();
}

void Host::startSteps() {
  stepsStarted_ = true;
  step_ = 0;
  waitUntil_ = 0;
  nextStep();
}

HostParts Host::parts() const {
  HostParts p{app_.get(), shell_.get(), screens_.get(), driver_.get()};
  p.stepsAtInput = stepsAtInput_;
  p.editsAtInput = editsAtInput_;
  p.stepAtInput = stepAtInput_;
  return p;
}

bool Host::stateReached(const std::string& state) const { return HostStates::reached(state, parts()); }

void Host::markInput() {
  stepsAtInput_ = app_ ? openFilmSteps(*app_) : -1;
  editsAtInput_ = app_ ? openFilmEdits(*app_) : -1;
  stepAtInput_ = app_ ? openFilmStep(*app_) : -1;
}

// Each state's changes, as they happen, on the terminal: "state,NAME,on" /
// "state,NAME,off" (a journey driving the window reads them).
void Host::reportStates() {
  if (!options_.reportStates || !stepsStarted_) return;
  const HostParts now = parts();
  // The changes seen at one moment are said in one write, so a reader
  // takes them in together (never one state new and the next one stale).
  std::string said;
  for (const auto& row : HostStates::table()) {
    const bool on = row.reached(now);
    auto known = reported_.find(row.name);
    if (known != reported_.end() && known->second == on) continue;
    reported_[row.name] = on;
    if (!said.empty()) said += '\n';
    said += std::string("state,") + row.name + (on ? ",on" : ",off");
  }
  if (!said.empty()) Console::instance().say(said);
}

void Host::finishSteps(int code) {
  stepsDone_ = true;
  if (code != 0) {
    exitCode_ = code;
    platform::RunLoop::main().stop();
  }
}

void Host::nextStep() {
  platform::RunLoop& loop = platform::RunLoop::main();
  while (step_ < options_.steps.size()) {
    const Step& s = options_.steps[step_];
    if (s.kind == "wait") {
      if (waitUntil_ == 0) waitUntil_ = loop.now() + s.ms;
      if (loop.now() < waitUntil_) return;
    } else if (s.kind == "wait-for") {
      if (waitUntil_ == 0) waitUntil_ = loop.now() + (s.ms > 0 ? s.ms : kDefaultWaitLimitMs);
      if (!stateReached(s.what)) {
        if (loop.now() < waitUntil_) return;
        log_.error(0, "state not reached", s.what);
        failure("the state \"" + s.what + "\" was not reached in time");
        return finishSteps(3);
      }
      log_.info("state reached", s.what);
    } else if (s.kind == "send") {
      markInput();
      const std::string json = standIn_ ? standIn_->expand(s.text) : s.text;
      log_.info("request", s.what);
      if (!requestReadable(s, json)) {
        if (exitCode_ == 0) exitCode_ = 5;
      } else {
        say(s);
      }
      if (s.what == "export") {
        exportOpen_ = true;
        videosBefore_ = shell_->sharedVideos().size();
      } else if (s.what == "finish") {
        exportOpen_ = false;  // closed by the person
      }
      if (s.what == "player") shell_->startPlayer(json);
      else if (s.what == "editor") shell_->startEditor(json);
      else if (s.what == "export") shell_->startExport(json);
      else if (s.what == "template") {
        shell_->showStage();
        app_->startTemplate(platform::Value::fromJson(json));
      }
      else if (s.what == "finish") shell_->finish();
    } else if (s.kind == "back") {
      log_.info("back button");
      exportOpen_ = false;  // closed by the person
      kestrova::app::BackManager::instance().call();
    } else if (s.kind == "quit") {
      log_.info("quit");
      finishSteps(0);
      loop.stop();
      return;
    } else if (s.kind == "tap") {
      log_.info("tap", std::to_string(s.x) + "," + std::to_string(s.y));
      followShell();
      markInput();
      driver_->tap(screens_->window()->windowPointFromPresented({s.x, s.y}));
    } else if (s.kind == "pan") {
      log_.info("pan", std::to_string(s.x) + "," + std::to_string(s.y) + " to " + std::to_string(s.toX) + "," +
                           std::to_string(s.toY));
      markInput();
      const auto& window = screens_->window();
      driver_->pan(window->windowPointFromPresented({s.x, s.y}), window->windowPointFromPresented({s.toX, s.toY}));
    } else if (s.kind == "screen-snapshot" || s.kind == "window-snapshot") {
      if (!writePicture(s)) return finishSteps(1);
    } else if (s.kind == "snapshot") {
      try {
        platform::PNGCodec::writeFile(*app_->sceneGraph()->snapshot(), s.what);
        log_.info("snapshot", s.what);
        Console::instance().say("snapshot: " + s.what);
      } catch (const std::exception& e) {
        log_.error(0, "snapshot not written", e.what());
        failure(std::string("the snapshot was not written: ") + e.what());
        return finishSteps(1);
      }
    }
    waitUntil_ = 0;
    ++step_;
  }
  finishSteps(0);
}

// The shell's addresses and accounts come from the service settings file
// (the stand-in's addresses once it serves them); plain http is allowed for
// the loopback stand-in only. Settings it refuses stop the start-up.
bool Host::configureShellPages() {
  const std::string refused = ShellSettings::install(platform::sdk::ServiceSettings::shared(), standIn_ != nullptr);
  if (refused.empty()) return true;
  log_.error(0, "service settings refused", refused);
  failure("the service settings are refused: " + refused);
  return false;
}

void Host::followShell() {
  if (screens_ && shell_) screens_->follow(shell_->homeIsRoot(), shell_->stageShown());
}

// Runs GLib's pending work without waiting: the loop sleeps in GLib's
// context itself (its waiter) when nothing is due.
bool Host::pollWindow(int) {
  if (!window_) return false;
  platform::native::GtkSupport::runFor(0);
  if (!window_->isOpen()) {
    platform::RunLoop::main().stop();
    return false;
  }
  followShell();
  const bool awake = app_->isAwake();
  const auto& stageView = screens_->stageView();
  const bool newFrame =
      frameDirty_ || awake != wasAwake_ || (!stageView->picture() && screens_->stageOnScreen());
  if (newFrame) onFrame();
  // The stage's picture is as large as the stage: a sleeping stage no
  // screen shows keeps none (its next frame draws one again).
  if (!awake && !screens_->stageOnScreen()) stageView->releasePicture();
  if (wasAwake_ && !awake) {
    const size_t released = HeapRelease::afterScreensClosed();
    log_.info("memory released after the stage's screens, MB", std::round(static_cast<double>(released) / 1048576));
  }
  wasAwake_ = awake;
  // While the stage is on screen its states are said once its picture
  // shows them (a person taps what they see; a button laid out anew takes
  // taps from its next frame on).
  if (newFrame || !screens_->stageOnScreen()) reportStates();
  window_->update();
  return false;
}

void Host::onFrame() {
  frameDirty_ = false;
  if (!app_->sceneGraph() || !screens_->stageOnScreen()) return;
  screens_->stageView()->presentDrawn([this](platform::BitmapData& picture) { app_->sceneGraph()->render(picture); });
}

bool Host::writePicture(const Step& s) {
  try {
    followShell();
    if (app_->sceneGraph()) screens_->stageView()->present(*app_->sceneGraph()->snapshot());
    if (s.kind == "window-snapshot") {
      if (!window_) throw std::runtime_error("no window");
      // What the window shows once it has drawn the views as they are now.
      const int before = window_->framesDrawn();
      window_->update();
      for (int turn = 0; turn < 200 && window_->framesDrawn() == before; ++turn)
        platform::native::GtkSupport::runFor(10);
      platform::PNGCodec::writeFile(*window_->capture(), s.what);
    } else {
      platform::native::Snapshot::writePNG(*screens_->window(), {pixelsPerPoint()}, s.what);
    }
    log_.info(s.kind, s.what + " (" + screens_->topScreen() + ")");
    return true;
  } catch (const std::exception& e) {
    log_.error(0, "picture not written", e.what());
    return false;
  }
}

void Host::touches(const std::vector<platform::TouchSample>& samples) {
  // A finger put down is an input: the input-following states compare with now.
  for (const auto& sample : samples)
    if (sample.phase == platform::TouchPhase::Began && !sample.leave) {
      markInput();
      reportStates();  // what the marks turned off is said before the touch acts
      break;
    }
  if (app_ && app_->sceneGraph()) app_->sceneGraph()->injectTouches(samples);
}

void Host::typed(const std::string& text) {
  if (auto* field = dynamic_cast<platform::classic::TextField*>(nativeStage_->focus()); field && field->isInput())
    field->simulateTyping(text);
}

void Host::backspace() {
  if (auto* field = dynamic_cast<platform::classic::TextField*>(nativeStage_->focus()); field && field->isInput())
    field->simulateBackspace();
}

}  // namespace host
