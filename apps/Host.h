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
//   wait-for <state> [<ms>]            until the state holds (the table in
//                                      HostStates: "asleep", "awake",
//                                      "loaded", "editing", "step-panel",
//                                      ...); fails after ms (60000)
//   snapshot <png>                     writes the stage's picture
//   tap <x> <y>                        a finger taps the native window at
//                                      (x, y) points of the screen as it is
//                                      shown (turned with the interface:
//                                      landscape is 667 wide)
//   pan <x> <y> <x2> <y2>              a finger drags across the native
//                                      window from (x, y) to (x2, y2) points,
//                                      likewise as shown
//   screen-snapshot <png>              writes the native window's picture
//                                      (the views, the stage among them),
//                                      as shown (turned with the interface)
//   window-snapshot <png>              writes what the desktop window shows
//                                      (with a window only)
//   quit                               ends the program (a window too)
// The states are HostStates' table. With reportStates (and a window) every
// change of every state is said on the terminal as it happens (while the
// stage is on screen, once the window was given the stage's frame that
// shows it).
// The native side's screens are views (HostScreens): the stage's screen,
// then the shell's: the new-feature pages on a version's first start, the
// home screen with the stage's screen pushed over it while the stage is
// shown. Headless by default; with a window (one GTK window of
// the phone's size in points) it shows them and keeps running until the
// window closes. Returns the process's exit code: 1 when the host could not
// start (another host holds the data folder, WebKit's sandbox for web pages
// cannot start, ...), 3 when a state was not reached, 4 when an export ended
// without a video (neither finished nor backed out of), 5 when a request's
// text was not JSON (the shell still gets it, as it would).
//
// The terminal shows what a person needs: the log file's path, each request
// as it is sent, the export's progress bar, its video and summary, and clear
// errors. Every log line, the native side's traces, the transcoder's output
// and whatever libraries write to stderr go to "logs/animora.log" in the
// cache folder, made anew each run; with `verbose` they are also shown on
// the terminal.
//
// The application's exporter (VideoHelper) is installed as the export
// screen's recorder. Headless, an export runs on a manual clock that the host
// moves one recorder tick (1000/24 ms) per turn while the exporter records,
// so it takes only as long as rendering and encoding; afterwards the clock
// follows real time again (still moved by the host).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/DataFolderLock.h"
#include "apps/HostShell.h"
#include "apps/HostScreens.h"
#include "apps/HostStates.h"
#include "apps/LogSink.h"
#include "apps/StderrCapture.h"
#include "apps/StandIn.h"
#include "apps/StopSignals.h"
#include "app/shell/animoraMobile.h"
#include "engine/assets/StorageFlusher.h"
#include "engine/foundation/Logger.h"
#include "platform/core/RunLoop.h"
#include "platform/native/UIDriver.h"
#include "platform/native/WindowPresenter.h"
#include "platform/scene/classic/Stage.h"

namespace host {

struct Step {
  std::string kind;  // "send", "back", "wait", "wait-for", "snapshot", "tap", "screen-snapshot", "window-snapshot"
  std::string what;  // request, state or file
  std::string text;  // a request's JSON
  double ms = 0;
  double x = 0, y = 0;  // a tap's point, a pan's start
  double toX = 0, toY = 0;  // a pan's end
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
  bool verbose = false;
  bool reportStates = false;  // each state's changes said on the terminal (with a window)
  std::string standIn;  // the sample material tree to serve; empty: no stand-in
  std::string standInKeep;  // where the stand-in's film service keeps its films; empty: nowhere
  std::vector<Step> steps;
};

class Host : public platform::native::StageView::Input, public std::enable_shared_from_this<Host> {
 public:
  explicit Host(HostOptions options);
  ~Host() override;

  int run();

  // StageView::Input
  void touches(const std::vector<platform::TouchSample>& samples) override;
  void typed(const std::string& text) override;
  void backspace() override;

 private:
  double pixelsPerPoint() const;
  bool setUp();
  bool openLog();
  bool webPagesCanStart();
  void closeLog();
  void say(const Step& request);
  bool requestReadable(const Step& request, const std::string& json);
  void failure(const std::string& line);
  void checkExport();
  void setUpServices();
  void startSteps();
  void nextStep();
  HostParts parts() const;
  // The state's row of the table (HostStates) holds now.
  bool stateReached(const std::string& state) const;
  void reportStates();
  // Takes the marks the input-following states compare with.
  void markInput();
  void finishSteps(int code);
  void onFrame();
  bool pollWindow(int waitMs);
  bool fastForward(int waitMs);
  void followShell();
  // The shell's addresses and accounts follow the service settings; false
  // (start-up refused) when they cannot be used.
  bool configureShellPages();
  bool writePicture(const Step& s);
  void handleStopSignals();

  HostOptions options_;
  std::unique_ptr<DataFolderLock> dataFolderLock_;  // held before the log is opened, released last
  std::unique_ptr<LogSink> logSink_;
  std::unique_ptr<StderrCapture> stderrCapture_;
  tarvine::Logger log_;
  std::shared_ptr<HostShell> shell_;
  std::unique_ptr<StandIn> standIn_;
  std::shared_ptr<platform::classic::Stage> nativeStage_;
  std::shared_ptr<kestrova::app::animoraMobile> app_;
  std::unique_ptr<HostScreens> screens_;
  std::unique_ptr<platform::native::UIDriver> driver_;
  std::unique_ptr<platform::native::WindowPresenter> window_;
  std::shared_ptr<tarvine::StorageFlusher> storageFlusher_;
  std::shared_ptr<StopSignals> stopSignals_;
  size_t step_ = 0;
  bool stepsStarted_ = false;
  bool stepsDone_ = false;
  int exitCode_ = 0;
  double waitUntil_ = 0;
  int stepsAtInput_ = -1;  // the open film's step count at the last tap, pan or request
  int editsAtInput_ = -1;  // and its edit mark
  int stepAtInput_ = -1;   // and its open step
  bool frameDirty_ = true;
  bool wasAwake_ = false;
  uint64_t frameHook_ = 0;
  platform::RunLoop::Id poller_ = 0;
  platform::RunLoop::Id clockPoller_ = 0;
  bool advancing_ = false;
  double lastWallMs_ = 0;
  platform::RunLoop::Id ticker_ = 0;
  bool exportOpen_ = false;    // an export was requested and not closed by the person
  size_t videosBefore_ = 0;    // the shell's shared videos when it was requested
  std::map<std::string, bool> reported_;  // each state as last said (--report-states)
};

}  // namespace host
