#pragma once
// Test fixture base for layout views: a fresh stage on a manual clock,
// frame() to deliver one "enterFrame" to everything under it, and settings
// by name from a short text.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/layout/ViewControl.h"
#include "platform/core/RunLoop.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/scene/Stage.h"

class LayoutStage : public platform::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    stage = std::make_shared<platform::Stage>(1080, 1920);
  }
  void TearDown() override {
    stage->stop();
    stage.reset();
    TestWorld::TearDown();
  }
  void frame() { stage->advanceTime(1.0 / 60); }

  // Applies "name=value name=value" through setConstraintValue, values as text.
  static void applySettings(tarvine::ViewControl& view, const std::string& settings) {
    for (size_t pos = 0; pos < settings.size();) {
      size_t end = settings.find(' ', pos);
      std::string pair = settings.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
      size_t eq = pair.find('=');
      view.setConstraintValue(pair.substr(0, eq), platform::Value(pair.substr(eq + 1)));
      pos = end == std::string::npos ? settings.size() : end + 1;
    }
  }

  std::shared_ptr<platform::Stage> stage;
};
