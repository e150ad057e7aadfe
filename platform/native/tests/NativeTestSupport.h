#pragma once
// Shared set-up of the phone UI tests: the main run loop on a manual clock,
// a 375 x 667 key window, and an owner for the tests' callbacks.

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Object.h"
#include "platform/core/RunLoop.h"
#include "platform/native/Screen.h"
#include "platform/native/UIDriver.h"
#include "platform/native/Window.h"

namespace platform::native::testing {

class NativeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::main().reset();
    platform::RunLoop::main().useManualClock(1000);
    Screen::setMain({375, 667}, 2);
    window = Window::make(Screen::mainBounds());
    window->makeKeyAndVisible();
    driver = std::make_unique<UIDriver>(window);
  }
  void TearDown() override { platform::RunLoop::main().reset(); }
  void advance(double ms) { platform::RunLoop::main().advance(ms); }

  std::shared_ptr<platform::Object> owner = std::make_shared<platform::Object>();
  std::shared_ptr<Window> window;
  std::unique_ptr<UIDriver> driver;
};

}  // namespace platform::native::testing
