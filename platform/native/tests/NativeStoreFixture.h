#pragma once
// A fresh storage folder for each test, with every process-wide store of
// the native platform closed before and after, so tests share no state.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/native/CookieStore.h"
#include "platform/native/DeviceId.h"
#include "platform/native/NetworkStatus.h"
#include "platform/native/UserDefaults.h"
#include "platform/runtime/AppDirs.h"

class NativeStoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = std::filesystem::path(ANIMORA_TEST_OUTPUT_DIR) /
           (std::string(info->test_suite_name()) + "." + info->name() + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    platform::AppDirs::setRoot(root);
    resetAll();
  }
  void TearDown() override { resetAll(); }
  static void resetAll() {
    platform::native::CookieStore::resetShared();
    platform::native::UserDefaults::resetStandard();
    platform::native::DeviceId::reset();
    platform::native::NetworkStatus::reset();
  }
  static unsigned mode(const std::filesystem::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
  }
  std::filesystem::path root;
};
