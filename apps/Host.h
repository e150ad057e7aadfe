#pragma once
// The host program's run: it lays out the application's folders, describes
// the phone (screen size and density), starts the native side (the
// extension, the shell stand-in) and the stage side (the main class on the
// runtime's stage), optionally the servers' stand-in and a window, and then
// plays the requests of the command line in order once the stage has
// handed the window to the shell:
//   send player|editor|export <json>   the shell's start request
//   send finish                        the shell asks the stage to finish
//   back                               the open screen's back button
//   wait <ms>                          lets the loop run
//   wait-for <state> [<ms>]            until "asleep", "awake", "closed"
//                                      (the stage screen was closed) or
//                                      "shown"; fails after ms (60000)
//   snapshot <png>                     writes the stage's picture
// Headless by default; with a window it keeps running until the window
// closes. Returns the process's exit code.
//
// The application's exporter (VideoHelper) is installed as the export
// screen's recorder. Headless, an export runs on a manual clock that the host
// moves one recorder tick (1000/24 ms) per turn while the exporter records,
// so it takes only as long as rendering and encoding; afterwards the clock
// follows real time again (still moved by the host).

#include <memory>
#include <string>
#include <vector>

#include "apps/HostShell.h"
#include "apps/StageWindow.h"
#include "apps/StandIn.h"
#include "apps/StopSignals.h"
#include "app/shell/animoraMobile.h"
#include "engine/assets/StorageFlusher.h"
#include "engine/foundation/Logger.h"
#include "platform/core/RunLoop.h"
#include "platform/scene/classic/Stage.h"

namespace host {

struct Step {
  std::string kind;  // "send", "back", "wait", "wait-for", "snapshot"
  std::string what;  // request, state or file
  std::string text;  // a request's JSON
  double ms = 0;
};

struct HostOptions {
  std::string appDir;
  std::string dataDir;
  bool debugger = false;
  double runMs = 0;
  int screenWidth = 750;
  int screenHeight = 1334;
  double screenDPI = 326;
  bool window = false;
  std::string standIn;  // the sample material tree to serve; empty: no stand-in
  std::vector<Step> steps;
};

class Host : public StageWindow::Input, public std::enable_shared_from_this<Host> {
 public:
  explicit Host(HostOptions options);
  ~Host() override;

  int run();

  // StageWindow::Input
  void touches(const std::vector<platform::TouchSample>& samples) override;
  void typed(const std::string& text) override;
  void backspace() override;

 private:
  bool setUp();
  void startSteps();
  void nextStep();
  bool stateReached(const std::string& state) const;
  void finishSteps(int code);
  void onFrame();
  bool pollWindow(int waitMs);
  bool fastForward(int waitMs);
  void handleStopSignals();

  HostOptions options_;
  tarvine::Logger log_;
  std::shared_ptr<HostShell> shell_;
  std::unique_ptr<StandIn> standIn_;
  std::shared_ptr<platform::classic::Stage> nativeStage_;
  std::shared_ptr<kestrova::app::animoraMobile> app_;
  std::unique_ptr<StageWindow> window_;
  std::shared_ptr<tarvine::StorageFlusher> storageFlusher_;
  std::shared_ptr<StopSignals> stopSignals_;
  size_t step_ = 0;
  bool stepsStarted_ = false;
  bool stepsDone_ = false;
  int exitCode_ = 0;
  double waitUntil_ = 0;
  bool frameDirty_ = true;
  bool wasAwake_ = false;
  uint64_t frameHook_ = 0;
  platform::RunLoop::Id poller_ = 0;
  platform::RunLoop::Id clockPoller_ = 0;
  bool advancing_ = false;
  double lastWallMs_ = 0;
  platform::RunLoop::Id ticker_ = 0;
};

}  // namespace host
