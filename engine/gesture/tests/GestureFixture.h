#pragma once
// Shared fixture of the gesture tests: a stage with one square target, a
// touch driver, the run loop on its manual clock, a log of callbacks, the
// steps the recognizers reported to the gesture probe and the trace lines
// written meanwhile.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/gesture/Gesture.h"
#include "engine/gesture/GestureManager.h"
#include "engine/gesture/GestureProbe.h"
#include "engine/gesture/GestureVars.h"
#include "engine/gesture/VornGestureEvent.h"
#include "platform/core/RunLoop.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/scene/Quad.h"
#include "platform/scene/Stage.h"
#include "platform/scene/TouchDriver.h"

namespace gesturetest {

class GestureFixture : public platform::test::TestWorld {
 protected:
  // The target spans (left, top) to (left + size, top + size) on the stage.
  static constexpr double left = 300, top = 300, size = 100;

  void SetUp() override {
    TestWorld::SetUp();
    platform::RunLoop::main().useManualClock(10000);
    previousSink = platform::setTraceSink([this](const std::string& line) { traces.push_back(line); });
    previousProbe = vornGesture::GestureProbe::install([this](const Step& s) { steps.push_back(s); });
    stage = std::make_shared<platform::Stage>(1000, 1000);
    target = std::make_shared<platform::Quad>(size, size);
    target->setPosition(left, top);
    stage->addChild(target);
    driver = std::make_unique<platform::TouchDriver>(*stage);
  }

  void TearDown() override {
    driver.reset();
    target.reset();
    stage.reset();
    vornGesture::GestureProbe::install(previousProbe);
    platform::setTraceSink(previousSink);
    TestWorld::TearDown();
  }

  // A callback logging "name:state" (and the possible flag for "possible").
  vornGesture::GestureCallback record(const std::string& name) {
    return [this, name](vornGesture::VornGestureEvent& e) {
      std::string line = name + ":" + e.state;
      if (e.state == "possible") line += e.possible ? "=true" : "=false";
      log.push_back(line);
      events.push_back(snapshot(e));
    };
  }

  struct Seen {
    std::string state;
    double dx, dy, dScale, rotation, interval;
    bool hasLocation;
    double localX, localY;
  };
  static Seen snapshot(const vornGesture::VornGestureEvent& e) {
    return {e.state,
            e.dx,
            e.dy,
            e.dScale,
            e.rotation,
            e.interval,
            e.localLocation.has_value(),
            e.localLocation ? e.localLocation->x : 0,
            e.localLocation ? e.localLocation->y : 0};
  }

  // Replaces the target by a new one at the same place (its managers go with the old one).
  void freshTarget() {
    target->removeFromParent(true);
    target = std::make_shared<platform::Quad>(size, size);
    target->setPosition(left, top);
    stage->addChild(target);
  }

  std::shared_ptr<vornGesture::GestureManager> attach(const vornGesture::GestureVars& vars,
                                                      bool allowSimultaneous = false) {
    return vornGesture::GestureManager::add(target, vars, allowSimultaneous);
  }

  static void advance(double ms) { platform::RunLoop::main().advance(ms); }
  size_t count(const std::string& line) const { return std::count(log.begin(), log.end(), line); }
  bool traced(const std::string& line) const {
    return std::find(traces.begin(), traces.end(), line) != traces.end();
  }

  using Kind = vornGesture::GestureProbe::Kind;
  using Step = vornGesture::GestureProbe::Step;
  // Whether a recognizer of a type reported a step of a kind on touches in these phases.
  bool probed(const std::string& type, Kind kind, const std::vector<platform::TouchPhase>& phases) const {
    return std::any_of(steps.begin(), steps.end(), [&](const Step& s) {
      return s.gestureType == type && s.kind == kind && s.phases == phases;
    });
  }
  // Whether a check of a type ended with this answer and failed flag.
  bool probedAnswer(const std::string& type, bool answer, bool failed) const {
    return std::any_of(steps.begin(), steps.end(), [&](const Step& s) {
      return s.gestureType == type && s.kind == Kind::CheckEnd && s.answer == answer && s.failed == failed;
    });
  }
  size_t probes(const std::string& type, Kind kind) const {
    return std::count_if(steps.begin(), steps.end(),
                         [&](const Step& s) { return s.gestureType == type && s.kind == kind; });
  }

  std::shared_ptr<platform::Stage> stage;
  std::shared_ptr<platform::Quad> target;
  std::unique_ptr<platform::TouchDriver> driver;
  std::vector<std::string> log;
  std::vector<Seen> events;
  std::vector<Step> steps;
  std::vector<std::string> traces;
  platform::TraceSink previousSink;
  vornGesture::GestureProbe::Observer previousProbe;
};

}  // namespace gesturetest
