#pragma once
// A loopback stand-in, a manual run loop and fresh stores for each test of
// the shell's HTTP wrapper; outcomes of requests are collected in Outcome.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/core/RunLoop.h"
#include "platform/native/CookieStore.h"
#include "platform/runtime/AppDirs.h"
#include "shell/app/HttpExchange.h"
#include "shell/app/WRTRequestManager.h"
#include "tools/server/LoopbackServer.h"

class ShellHttpFixture : public ::testing::Test {
 protected:
  // What one request handed to its callbacks.
  struct Outcome {
    int calls = 0;
    std::optional<platform::Value> value;
    std::optional<kestrova::shell::RequestError> error;
  };

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = std::filesystem::path(ANIMORA_TEST_OUTPUT_DIR) /
           (std::string(info->test_suite_name()) + "." + info->name() + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    platform::AppDirs::setRoot(root);
    platform::native::CookieStore::resetShared();
    kestrova::shell::HttpExchange::resetLimits();
    kestrova::shell::WRTRequestManager::resetDefaultManager();
    platform::RunLoop::main().useManualClock();
    server.start();
  }
  void TearDown() override {
    server.stop();
    platform::RunLoop::main().reset();
    platform::native::CookieStore::resetShared();
    kestrova::shell::HttpExchange::resetLimits();
    kestrova::shell::WRTRequestManager::resetDefaultManager();
  }

  std::string url(const std::string& path) const { return server.baseUrl() + path; }

  kestrova::shell::WRTRequestManager::Success successInto(Outcome& o) {
    return platform::callable_fn(owner, [&o](const platform::Value& v) {
      ++o.calls;
      o.value = v;
    });
  }
  kestrova::shell::WRTRequestManager::Failure failureInto(Outcome& o) {
    return platform::callable_fn(
        owner, [&o](const kestrova::shell::RequestError& e) {
          ++o.calls;
          o.error = e;
        });
  }
  // Runs the loop until the outcome came, then one more turn so that a
  // second (wrong) call would show.
  void waitFor(const Outcome& o) {
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return o.calls > 0; }));
    platform::RunLoop::main().advance(0);
  }

  std::filesystem::path root;
  tools::LoopbackServer server;
  std::shared_ptr<int> owner = std::make_shared<int>(0);
};
