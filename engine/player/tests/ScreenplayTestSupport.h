#pragma once
// Shared set-up of the screenplay tests: a manual run-loop clock, the
// persistent cache in this process's own folder (switched on, emptied), the
// application active, a current scene graph, the loopback stand-in serving
// the sample materials under /material with its film service, and the
// configuration pointing at it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "engine/assets/NetworkManager.h"
#include "engine/assets/StorageManager.h"
#include "engine/foundation/Properties.h"
#include "engine/foundation/Ticker.h"
#include "engine/model/ConfigInfo.h"
#include "engine/player/Screenplay.h"
#include "platform/core/RunLoop.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/runtime/HttpClient.h"
#include "platform/runtime/NativeApplication.h"
#include "platform/runtime/SharedObject.h"
#include "platform/runtime/URLRequest.h"
#include "platform/runtime/tests/AdvanceUntil.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/classic/Stage.h"
#include "tools/samplegen/SampleMaterials.h"
#include "tools/server/FilmService.h"
#include "tools/server/LoopbackServer.h"

namespace screenplay_test {

inline constexpr const char* kToken = "token-7f3a";

// Result codes as they arrive (kept alive by the callback, so a late second
// result can never write into a finished test).
struct Outcomes {
  std::shared_ptr<std::vector<int>> codes = std::make_shared<std::vector<int>>();
  tarvine::Screenplay::ResultFn callback() const {
    auto out = codes;
    return tarvine::Screenplay::ResultFn::function([out](int code) { out->push_back(code); });
  }
};

class ServiceFixture : public platform::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    tarvine::Properties::setValue("logger.level", platform::Value("Warn"));
    // One folder per process; ctest runs cases in parallel processes.
    platform::SharedObject::setStorageDirectory(std::string(ANIMORA_TEST_OUTPUT_DIR) + "/store-" +
                                                std::to_string(::getpid()));
    auto& storage = tarvine::StorageManager::instance();
    storage.setEnabled(true);
    storage.clear();
    previousSink_ = platform::setTraceSink([this](const std::string& line) { traced.push_back(line); });
    server.serveDirectory("/material", samplegen::materialRoot());
    service = std::make_unique<tools::FilmService>(server);
    service->setToken(kToken);
    server.start();
    auto nativeStage = std::make_shared<platform::classic::Stage>(750, 1334);
    sceneGraph = std::make_shared<platform::SceneGraph>(nativeStage, platform::Rectangle(0, 0, 750, 1334));
    sceneGraph->makeCurrent();
    tarvine::ConfigInfo::resetInstance();
    auto config = tarvine::ConfigInfo::instance();
    config->loadMaterialUrl = url("/material");
    config->imagePixel = samplegen::IMAGE_PIXEL;
    config->createScriptUrl = service->createScriptUrl();
    config->previewSaveUrl = service->previewSaveUrl();
    config->scriptSaveUrl = service->scriptSaveUrl();
    config->currentUser = std::string("10086");
    tarvine::Ticker::init();
    assets = std::make_shared<tarvine::AssetManager>();
    assets->setVerbose(false);
  }
  void TearDown() override {
    platform::setTraceSink(previousSink_);
    if (HasFailure())
      for (const auto& line : traced) std::fprintf(stderr, "%s\n", line.c_str());
    tarvine::NetworkManager::instance().cancel();
    server.stop();
    if (assets) assets->dispose();
    assets.reset();
    sceneGraph.reset();
    TestWorld::TearDown();
  }

  // Moves the manual clock in 10 ms steps, serving I/O in between, until
  // pred holds. maxMs of manual time may pass while no HTTP transfer is in
  // flight; time spent waiting for the network does not count (a busy
  // machine only makes the wait longer), and a minute of real time ends a hang.
  static bool advanceUntil(const std::function<bool()>& pred, int maxMs = 5000) {
    return platform::test::advanceUntil(pred, maxMs);
  }
  // Starts a chain of requests (start) of which the one made after `before`
  // replies goes to a stalling server: that request alone waits a short idle
  // time-out, every other one keeps the default limits, so a busy machine
  // cannot make them fail. Until then replies are held (the application in
  // the background) and let through one at a time.
  static void startWithStall(int before, const std::function<void()>& start) {
    auto app = platform::NativeApplication::nativeApplication();
    double idle = platform::URLRequestDefaults::idleTimeout;
    if (before > 0) app->deactivate();
    if (before == 0) platform::URLRequestDefaults::idleTimeout = 400;
    start();
    for (int i = 1; i <= before; ++i) {
      EXPECT_TRUE(advanceUntil([&] { return app->heldCount() > 0; }));
      if (i == before) platform::URLRequestDefaults::idleTimeout = 400;
      app->activate();  // the held reply makes the next request
      if (i < before) app->deactivate();
    }
    platform::URLRequestDefaults::idleTimeout = idle;
  }
  // Lets a while of run-loop time pass (late or second outcomes would show).
  static void settle(int ms = 1000) {
    for (int i = 0; i < ms; i += 10) {
      platform::RunLoop::main().advance(10);
      platform::RunLoop::main().pump(1);
    }
  }
  std::string url(const std::string& path) const { return server.baseUrl() + path; }
  platform::Value tokenHeader() const {
    return platform::Value::map({{"X-TOKEN-ID", platform::Value(kToken)}});
  }

  // A document on the fixture's asset manager.
  tarvine::ScreenplayRef document(const tarvine::Text& id = std::nullopt,
                                  const tarvine::Text& address = std::nullopt) {
    return std::make_shared<tarvine::Screenplay>(id, address, tokenHeader(), assets);
  }
  // Runs a load to its end; the codes it reported (exactly one expected).
  // With stalledAfter >= 0 the request made after that many replies stalls
  // (startWithStall).
  std::vector<int> load(const tarvine::ScreenplayRef& film, bool local, int stalledAfter = -1) {
    Outcomes out;
    auto start = [&] {
      if (local)
        film->loadLocalData(out.callback());
      else
        film->loadRemote(out.callback());
      EXPECT_TRUE(out.codes->empty()) << "an outcome arrived inside the call";
    };
    if (stalledAfter >= 0)
      startWithStall(stalledAfter, start);
    else
      start();
    advanceUntil([&] { return !out.codes->empty(); });
    settle(600);
    return *out.codes;
  }
  std::vector<int> upload(const tarvine::ScreenplayRef& film, int stalledAfter = -1) {
    Outcomes out;
    auto start = [&] {
      film->upload(out.callback());
      EXPECT_TRUE(out.codes->empty()) << "a result arrived inside the call";
    };
    if (stalledAfter >= 0)
      startWithStall(stalledAfter, start);
    else
      start();
    advanceUntil([&] { return !out.codes->empty(); });
    settle(600);
    return *out.codes;
  }

  tools::LoopbackServer server;
  std::unique_ptr<tools::FilmService> service;
  std::shared_ptr<platform::SceneGraph> sceneGraph;
  tarvine::AssetManagerRef assets;
  std::vector<std::string> traced;

 private:
  platform::TraceSink previousSink_;
};

}  // namespace screenplay_test
