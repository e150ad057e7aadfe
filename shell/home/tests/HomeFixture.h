#pragma once
// The home tests' world: every process-wide instance fresh, the phone UI on
// a manual clock with a key window of the chosen screen profile, an
// application folder holding the resource bundle the build drew, and the
// login record's store in the test's own folder.

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"
#include "platform/native/NetworkStatus.h"
#include "platform/native/Screen.h"
#include "platform/native/Snapshot.h"
#include "platform/native/UIDriver.h"
#include "platform/native/Window.h"
#include "platform/runtime/AppDirs.h"
#include "platform/scene/ImageCompare.h"
#include "shell/account/KSVArchiverTool.h"

namespace home_test {

// The two screen profiles pictures are checked at, in points and pixels a point.
struct Profile {
  double width, height, scale;
  const char* name;
};
inline const Profile kPhone{375, 667, 2, "phone"};
inline const Profile kPlus{414, 736, 3, "plus"};
inline void PrintTo(const Profile& p, std::ostream* os) { *os << p.name; }

class HomeWorld : public ::testing::Test {
 protected:
  void SetUp() override { startWorld(kPhone); }
  void TearDown() override {
    window.reset();
    driver.reset();
    resetWorld();
  }

  static void resetWorld() {
    platform::ProcessWide::resetAll();
    platform::native::NetworkStatus::reset();
    platform::RunLoop::main().reset();
    platform::RunLoop::main().useManualClock(1000);
  }

  // A fresh world on a screen of this profile (tests may call it again).
  void startWorld(const Profile& profile) {
    window.reset();
    driver.reset();
    resetWorld();
    platform::native::Screen::setMain({profile.width, profile.height}, profile.scale);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = std::filesystem::path(ANIMORA_TEST_OUTPUT_DIR) /
           (std::string(info->test_suite_name()) + "." + info->name() + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "app");
    std::filesystem::copy(std::filesystem::path(ANIMORA_APP_DIR) / "KestrovaBundle.bundle",
                          root / "app" / "KestrovaBundle.bundle", std::filesystem::copy_options::recursive);
    platform::AppDirs::setFolders(root / "app", root / "storage", root / "cache");
    platform::native::NetworkStatus::setForced(platform::native::NetworkType::Wifi);
    window = platform::native::Window::make(platform::native::Screen::mainBounds());
    window->makeKeyAndVisible();
    driver = std::make_unique<platform::native::UIDriver>(window);
  }

  void advance(double ms) { platform::RunLoop::main().advance(ms); }

  static void login(const char* tokenId = "tok-1", const char* userId = "42", const char* nick = "小明") {
    kestrova::shell::KSVArchiverTool::saveToken(std::string(tokenId), std::string(userId), std::string(nick));
  }

  // The window's picture at one pixel a point against the reference of that name.
  void expectPicture(const std::string& name) {
    auto picture = platform::native::Snapshot::render(*window, {1});
    std::string why;
    EXPECT_TRUE(platform::matchesReference(*picture,
                                           std::string(ANIMORA_SOURCE_DIR) + "/shell/home/tests/reference/" + name,
                                           std::string(ANIMORA_TEST_OUTPUT_DIR) + "/" + name, 8, 0.005, &why))
        << why;
  }

  std::filesystem::path root;
  std::shared_ptr<platform::native::Window> window;
  std::unique_ptr<platform::native::UIDriver> driver;
  std::shared_ptr<platform::Object> owner = std::make_shared<platform::Object>();
};

}  // namespace home_test
