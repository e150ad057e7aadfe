#pragma once
// Test fixture base for layout views: a fresh stage on a manual clock, and
// frame() to deliver one "enterFrame" to everything under it.

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/RunLoop.h"
#include "platform/scene/Stage.h"

class LayoutStage : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::main().reset();
    platform::RunLoop::main().useManualClock(0);
    stage = std::make_shared<platform::Stage>(1080, 1920);
  }
  void TearDown() override {
    stage->stop();
    stage.reset();
    platform::RunLoop::main().reset();
  }
  void frame() { stage->advanceTime(1.0 / 60); }

  std::shared_ptr<platform::Stage> stage;
};
