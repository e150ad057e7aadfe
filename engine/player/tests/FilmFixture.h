#pragma once
// Shared set-up of the film-root, snapshot and cover tests: the run loop on
// its manual clock, a fresh configuration with the scene units read from
// it, a fresh camera, a stage to put film roots on, and helpers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Properties.h"
#include "engine/model/ConfigInfo.h"
#include "engine/player/Movie.h"
#include "engine/rig/MxBasic.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"
#include "platform/core/RunLoop.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/runtime/Capabilities.h"
#include "platform/scene/Stage.h"

namespace filmtest {

class FilmTest : public platform::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    tarvine::Properties::setValue("logger.level", platform::Value("Warn"));
    tarvine::MxGlobal::initialization();
    stage = std::make_shared<platform::Stage>(1280, 720, 0x000000);
    stage->stop();
  }

  void TearDown() override {
    stage.reset();
    TestWorld::TearDown();
  }

  template <class T, class... A>
  static std::shared_ptr<T> make(A&&... args) {
    return tarvine::MxBasic::create<T>(std::forward<A>(args)...);
  }

  // A film root of that size; on the stage (so it has its subtitle and logo
  // as members) unless asked otherwise.
  std::shared_ptr<tarvine::Movie> film(double w, double h, bool onStage = true) {
    auto movie = make<tarvine::Movie>(nullptr);
    movie->setContext(platform::Value::map());
    if (onStage) stage->addChild(movie->display());
    movie->setWidth(w);
    movie->setHeight(h);
    movie->updateDisplayList();
    return movie;
  }

  // Calls the script method registered under name with the arguments.
  static platform::Value call(tarvine::MxObject& object, const std::string& name, platform::ValueList args = {}) {
    platform::Value entry = object.getInterface(name);
    EXPECT_FALSE(entry.isNullish()) << name;
    if (entry.isNullish()) return platform::Value();
    return entry.get("func").call(std::move(args));
  }

  std::shared_ptr<platform::Stage> stage;
};

}  // namespace filmtest
