#pragma once
// Set-up shared by the headless tests of the shell's web pages: a fresh
// storage folder for the test, the run loop on a manual clock, a phone
// screen, fresh user defaults and cookie store, and community settings for
// the domain "animora.example".

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/RunLoop.h"
#include "platform/native/CookieStore.h"
#include "platform/native/NetworkStatus.h"
#include "platform/native/Screen.h"
#include "platform/native/UserDefaults.h"
#include "platform/runtime/AppDirs.h"
#include "shell/web/CommunitySettings.h"

namespace kestrova::shell::testing {

class WebTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::main().reset();
    platform::RunLoop::main().useManualClock(1000);
    root = std::filesystem::path(ANIMORA_TEST_OUTPUT_DIR) / "web" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(root);
    platform::AppDirs::setFolders(ANIMORA_APP_DIR, root / "storage", root / "cache");
    platform::AppDirs::createWritableFolders();
    platform::native::CookieStore::resetShared();
    platform::native::UserDefaults::resetStandard();
    platform::native::Screen::setMain({375, 667}, 2);
    CommunitySettings::reset();
    auto& s = CommunitySettings::shared();
    s.parentDomain = "animora.example";
    s.siteBaseUrl = "https://www.animora.example";
    s.serviceHosts = {"films.animora-cdn.example"};
  }
  void TearDown() override {
    platform::native::NetworkStatus::reset();
    CommunitySettings::reset();
    platform::native::CookieStore::resetShared();
    platform::native::UserDefaults::resetStandard();
    platform::RunLoop::main().reset();
  }

  std::filesystem::path root;
};

}  // namespace kestrova::shell::testing
