#pragma once
// Shared fixture of the rig tests: the run loop on its manual clock, a fresh
// configuration with the scene units read from it, a fresh camera, the trace
// lines written meanwhile, and helpers for matrices and frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/AnimFrameInfo.h"
#include "engine/model/ConfigInfo.h"
#include "engine/rig/MxBasic.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"
#include "platform/core/RunLoop.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/runtime/Capabilities.h"
#include "platform/runtime/Matrix.h"

namespace rigtest {

class RigTest : public platform::test::TestWorld {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  void SetUp() override {
    TestWorld::SetUp();
    tarvine::MxGlobal::initialization();
    previousSink = platform::setTraceSink([this](const std::string& line) { traces.push_back(line); });
  }

  void TearDown() override {
    platform::setTraceSink(previousSink);
    TestWorld::TearDown();
  }

  template <class T, class... A>
  static std::shared_ptr<T> make(A&&... args) {
    return tarvine::MxBasic::create<T>(std::forward<A>(args)...);
  }

  static tarvine::AnimFrameInfoRef frame(const platform::Value& fields) {
    auto f = std::make_shared<tarvine::AnimFrameInfo>();
    f->copyAnim(fields);
    return f;
  }

  static void expectMatrix(const platform::Matrix& m, double a, double b, double c, double d, double tx,
                           double ty, double eps = 1e-9) {
    EXPECT_NEAR(m.a, a, eps);
    EXPECT_NEAR(m.b, b, eps);
    EXPECT_NEAR(m.c, c, eps);
    EXPECT_NEAR(m.d, d, eps);
    EXPECT_NEAR(m.tx, tx, eps);
    EXPECT_NEAR(m.ty, ty, eps);
  }

  bool traced(const std::string& part) const {
    return std::any_of(traces.begin(), traces.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }

  std::vector<std::string> traces;
  platform::TraceSink previousSink;
};

}  // namespace rigtest
