#pragma once
// Shared set-up of the player tests: the main run loop on a manual clock, a
// 375 x 667 phone window, a small MP4 made with the ffmpeg command, a
// stand-in player whose duration, times and states a test sets, and an
// overlay laid over a player in the window.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/core/Object.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/AppDirs.h"
#include "platform/native/Screen.h"
#include "platform/native/StatusBar.h"
#include "platform/native/UIDriver.h"
#include "platform/native/Window.h"
#include "platform/sdk/VideoPlayerView.h"
#include "shell/web/DeviceState.h"
#include "shell/web/SystemVolume.h"
#include "shell/web/VVPlayerMediaControl.h"

namespace kestrova::shell::testing {

// A player that plays nothing: a test sets what it reports and reads what it was told.
class StandInPlayer : public platform::sdk::VideoPlayerView {
 public:
  explicit StandInPlayer(platform::native::Rect frame) : VideoPlayerView(frame, true, false, "", 2, "") {}
  double duration() const override { return total; }
  double currentPlaybackTime() const override { return current; }
  double playableDuration() const override { return buffered; }
  int bufferingProgress() const override { return percent; }
  bool isPlaying() const override { return playing; }
  void play() override {
    playing = true;
    ++plays;
  }
  void pause() override {
    playing = false;
    ++pauses;
  }
  void seekTo(double seconds) override { seeks.push_back(seconds); }

  double total = 0, current = 0, buffered = 0;
  int percent = -1;
  bool playing = false;
  int plays = 0, pauses = 0;
  std::vector<double> seeks;
};

inline std::string makeClip(double seconds = 2) {
  std::string dir = std::string(ANIMORA_TEST_OUTPUT_DIR);
  std::filesystem::create_directories(dir);
  std::string path = dir + "/clip-" + std::to_string(static_cast<int>(seconds * 10)) + ".mp4";
  if (!std::filesystem::exists(path)) {
    // Test processes run side by side: each writes its own file and renames it into place.
    const std::string part = path + "." + std::to_string(::getpid()) + ".mp4";
    char command[1024];
    std::snprintf(command, sizeof command,
                  "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=320x180:rate=25:duration=%g "
                  "-f lavfi -i sine=frequency=440:duration=%g -c:v libx264 -pix_fmt yuv420p -g 12 -c:a aac "
                  "-shortest '%s'",
                  seconds, seconds, part.c_str());
    if (std::system(command) != 0) ADD_FAILURE() << "could not make " << path;
    std::filesystem::rename(part, path);
  }
  return path;
}

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::main().reset();
    platform::RunLoop::main().useManualClock(1000);
    platform::native::Screen::setMain({375, 667}, 2);
    platform::native::StatusBar::reset();
    DeviceState::reset();
    SystemVolume::reset();
    // The application's own pictures (the player's buttons) from the built package;
    // storage and cache of this test's own.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto root = std::filesystem::path(ANIMORA_TEST_OUTPUT_DIR) / "dirs" /
                      (std::string(info->name()) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    platform::AppDirs::setFolders(ANIMORA_APP_DIR, root / "storage", root / "cache");
    window = platform::native::Window::make(platform::native::Screen::mainBounds());
    window->makeKeyAndVisible();
    driver = std::make_unique<platform::native::UIDriver>(window);
  }
  void TearDown() override {
    if (overlay) overlay->endPlay();
    platform::RunLoop::main().reset();
  }
  void advance(double ms) { platform::RunLoop::main().advance(ms); }

  // An overlay over a stand-in player at the portrait video area, in the window.
  void standIn(double total = 200, double current = 100) {
    auto p = std::make_shared<StandInPlayer>(platform::native::Rect{0, 20, 375, 375.0 / 16 * 9});
    p->total = total;
    p->current = current;
    p->buffered = total;
    stand = p;
    attach(p);
  }
  void attach(const std::shared_ptr<platform::sdk::VideoPlayerView>& p) {
    player = p;
    overlay = VVPlayerMediaControl::instanceMediaControl();
    overlay->setFrame(p->bounds());
    overlay->setPlayerView(p);
    p->setControlStyle(1);
    p->setOverlay(overlay, overlay->gestureView());
    window->addSubview(p);
  }
  // The stand-in reports itself ready, as a real player does once loaded.
  void prepared(const std::string& title = "clip") {
    platform::sdk::PlayerNotificationCenter::defaultCenter().post(
        platform::sdk::PlayerNotificationCenter::kPrepared,
        platform::Value::map({{"ShowTitle", title},
                              {"SendFormatArray", platform::Value::array({"normal", "high"})},
                              {"Format", "high"}}));
    overlay->refreshMediaControl();  // the display's first refresh, as 0.1 s later
  }
  PanEvent panAt(PanState state, platform::native::Point translation, platform::native::Point velocity,
                 platform::native::Point inOverlay, int touches = 1) const {
    platform::native::Point origin = overlay->frameInWindow().origin();
    return {state, touches, translation, velocity, {origin.x + inOverlay.x, origin.y + inOverlay.y}};
  }
  void touchDownAt(platform::native::Point inOverlay) {
    platform::native::Point origin = overlay->frameInWindow().origin();
    overlay->touchesBeganAt({origin.x + inOverlay.x, origin.y + inOverlay.y});
  }

  std::shared_ptr<platform::Object> owner = std::make_shared<platform::Object>();
  std::shared_ptr<platform::native::Window> window;
  std::unique_ptr<platform::native::UIDriver> driver;
  std::shared_ptr<platform::sdk::VideoPlayerView> player;
  std::shared_ptr<StandInPlayer> stand;
  std::shared_ptr<VVPlayerMediaControl> overlay;
};

}  // namespace kestrova::shell::testing
