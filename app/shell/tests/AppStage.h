/*
 * Replaces the native side with recorders and lets a test play both the shell and the screens.
 * Bridge::install() puts a new fake shell behind the native bridge; requests enter through its
 * dispatcher and answers end up in its lists. FakeScreen stands where a real screen would, taking
 * part in the back stack and completing on demand. AppStage ties these to a test's lifetime: its
 * SetUp must run before a main class is created, since that class subscribes to the installed
 * shell's dispatcher.
 */
#pragma once
// Shared fixture of the application shell's tests: the packaged application
// folder (built into ANIMORA_APP_DIR) as the application directory, storage
// and cache under this test's output folder, the run loop on its manual
// clock, the trace output captured, a stand-in of the native shell behind
// the application's native bridge, and fresh singletons.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/BackManager.h"
#include "app/shell/Common.h"
#include "app/shell/NativeBridge.h"
#include "app/shell/SecurityManager.h"
#include "app/shell/TopScreen.h"
#include "engine/assets/StorageManager.h"
#include "engine/foundation/Properties.h"
#include "engine/layout/Dimen.h"
#include "engine/layout/DimenManager.h"
#include "engine/model/ConfigInfo.h"
#include "platform/core/RunLoop.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/runtime/AppDirs.h"
#include "platform/runtime/Capabilities.h"
#include "platform/runtime/NativeApplication.h"
#include "platform/ui/Theme.h"

namespace apptest {

// What the native shell was asked, in order ("startMainActivity", "share a,b,c", ...).
class FakeInteractive : public kestrova::app::IInteractive {
 public:
  platform::EventDispatcher& requests() override { return *dispatcher; }
  void startMainActivity() override { calls.push_back("startMainActivity"); }
  void finishAirActivity() override { calls.push_back("finishAirActivity"); }
  void setResultActivity() override { calls.push_back("setResultActivity"); }
  void share(const std::string& w, const std::string& t, const std::string& p) override {
    calls.push_back("share " + w + "," + t + "," + p);
  }
  void showToastText(const std::string& text, int) override { calls.push_back("toast " + text); }
  void nativeLog(const std::string& m) override { logs.push_back(m); }

  // Sends a request the way the extension wrapper does.
  void send(const std::string& type, const platform::Value& data) { dispatcher->dispatchEventWith(type, false, data); }

  // Belongs to this one fake, so installing a new fake also leaves behind the listeners of an
  // earlier test.
  std::shared_ptr<platform::EventDispatcher> dispatcher = std::make_shared<platform::EventDispatcher>();
  std::vector<std::string> calls;
  std::vector<std::string> logs;
};

struct Bridge {
  // Function-local statics hold the state shared by the wrappers and the tests; install() resets
  // them, so nothing carries over between tests.
  static std::shared_ptr<FakeInteractive>& interactive() {
    static std::shared_ptr<FakeInteractive> i;
    return i;
  }
  static bool& webViewExists() {
    static bool exists = false;
    return exists;
  }
  static int& pauses() {
    static int n = 0;
    return n;
  }
  static void install() {
    interactive() = std::make_shared<FakeInteractive>();
    webViewExists() = false;
    pauses() = 0;
    kestrova::app::NativeBridge::Wrappers w;
    // Looks the fake up when called, so the wrapper follows whichever one is current.
    w.interactive = []() -> std::shared_ptr<kestrova::app::IInteractive> { return interactive(); };
    w.pauseWebViewTimers = [] {
      // Counted whether or not a web view exists, which lets a test see that the stage went to
      // sleep.
      ++pauses();
      return webViewExists();
    };
    // Returning true is what makes the main class defer its start by a second.
    w.resumeWebViewTimers = [] { return webViewExists(); };
    kestrova::app::NativeBridge::install(w);
  }
};

// A top screen that records its starts, pushes itself on the back stack and
// completes with the back event's data.
class FakeScreen : public kestrova::app::TopScreen {
  PLATFORM_OBJECT(FakeScreen)
 public:
  void start(const platform::Value& data) override {
    starts.push_back(data);
    // A screen may be started more than once. A second listener would answer one back event twice
    // and pop the stack twice.
    if (!listening) {
      listening = true;
      addEventListener(kestrova::app::BackManager::EVENT_BACK, platform::callable_fn<void(platform::Event&)>(
                                                                  this, [this](platform::Event& e) { back(e.data()); }));
    }
    // Pushed on each start and matched by the pop in back(), so a started screen that has gone
    // back leaves the stack as it was.
    kestrova::app::BackManager::instance().push(std::static_pointer_cast<platform::EventDispatcher>(shared_from_this()));
  }
  void setContext(const platform::Value& data) override { context = data; }
  void back(const platform::Value& data) {
    // Popped before COMPLETE is dispatched, so listeners already see the stack without this
    // screen.
    kestrova::app::BackManager::instance().pop();
    dispatchEventWith(COMPLETE, false, data);
  }
  std::vector<platform::Value> starts;
  platform::Value context;
  bool listening = false;
};

inline const platform::ClassInfo& FakeScreen::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<FakeScreen>("FakeScreen", &kestrova::app::TopScreen::staticClassInfo()).build();
  return info;
}

class AppStage : public platform::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    namespace fs = std::filesystem;
    platform::RunLoop::main().setFrameRate(60);
    // The process id keeps test processes running side by side out of each other's files; the
    // folder is emptied because tests in one process share it.
    data = fs::path(ANIMORA_TEST_OUTPUT_DIR) / ("data-" + std::to_string(::getpid()));
    fs::remove_all(data);
    platform::AppDirs::setFolders(ANIMORA_APP_DIR, data / "storage", data / "cache");
    platform::AppDirs::createWritableFolders();
    // The sink captures this fixture, so the previous one is kept and put back in TearDown().
    previousSink = platform::setTraceSink([this](const std::string& line) { traces.push_back(line); });
    tarvine::Dimen::adaptiveScale = 1;
    // Scale and dimensions are process-wide and would otherwise carry over from a test with
    // another screen size.
    tarvine::DimenManager::instance().setNativeDimen(nullptr);  // chosen again for this test's screen
    Bridge::install();
  }

  void TearDown() override {
    platform::ui::Theme::uninstall();
    // Dropping the singletons makes the next test start with an empty back stack and an unread
    // configuration.
    kestrova::app::BackManager::resetInstance();
    kestrova::app::Common::resetInstance();
    tarvine::StorageManager::instance().setEnabled(false);
    platform::setTraceSink(previousSink);
    TestWorld::TearDown();
  }

  static void advance(double ms) { platform::RunLoop::main().advance(ms); }
  static void frame(int count = 1) {
    // One frame at the 60 per second set in SetUp() is about 16.67 ms, so three frames move the
    // clock by 50 ms.
    for (int i = 0; i < count; ++i) advance(1000.0 / 60);
  }
  bool traced(const std::string& part) const {
    return std::any_of(traces.begin(), traces.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
  FakeInteractive& shell() { return *Bridge::interactive(); }

  std::filesystem::path data;
  std::vector<std::string> traces;
  platform::TraceSink previousSink;
};

}  // namespace apptest
