#pragma once
// Shared set-up of the asset tests: a manual run-loop clock, the persistent
// cache in this test's own folder, switched on and empty, the application
// active, and a loopback server the test fills.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "engine/assets/NetworkManager.h"
#include "engine/assets/StorageManager.h"
#include "engine/foundation/Properties.h"
#include "engine/foundation/Ticker.h"
#include "engine/model/ConfigInfo.h"
#include "platform/core/RunLoop.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/runtime/HttpClient.h"
#include "platform/runtime/NativeApplication.h"
#include "platform/runtime/SharedObject.h"
#include "platform/runtime/URLRequest.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/classic/Stage.h"
#include "tools/samplegen/SampleMaterials.h"
#include "tools/server/LoopbackServer.h"
#include "platform/runtime/tests/AdvanceUntil.h"

namespace assets_test {

// Keeps the request limits as they were and puts them back when it goes. A
// test shortens a limit only for the requests it makes while one is alive,
// and only for a server that really stalls: the limits are real time, and a
// busy machine must never make a healthy request trip one.
class RequestLimits {
 public:
  using D = platform::URLRequestDefaults;
  RequestLimits()
      : saved_{D::connectTimeout, D::idleTimeout,  D::totalTimeout,
               D::minTransferRate, D::rateWindow, D::maxReplySize} {}
  ~RequestLimits() {
    D::connectTimeout = saved_[0];
    D::idleTimeout = saved_[1];
    D::totalTimeout = saved_[2];
    D::minTransferRate = saved_[3];
    D::rateWindow = saved_[4];
    D::maxReplySize = saved_[5];
  }
  RequestLimits(const RequestLimits&) = delete;
  RequestLimits& operator=(const RequestLimits&) = delete;

 private:
  double saved_[6];
};

inline std::string testName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}

class ServerFixture : public platform::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    tarvine::Properties::setValue("logger.level", platform::Value("Warn"));
    // The first test of a process picks the folder; later ones share it, emptied.
    platform::SharedObject::setStorageDirectory(std::string(ANIMORA_TEST_OUTPUT_DIR) + "/store-" +
                                                testName());
    auto& storage = tarvine::StorageManager::instance();
    storage.setEnabled(true);
    storage.clear();
    // Log and trace lines are shown only when the test fails.
    // The sink keeps its lines alive itself; the fixture reads them.
    previousSink_ = platform::setTraceSink([lines = traced](const std::string& line) { lines->push_back(line); });
    server.start();
  }
  void TearDown() override {
    platform::setTraceSink(previousSink_);
    if (HasFailure())
      for (const auto& line : *traced) std::fprintf(stderr, "%s\n", line.c_str());
    tarvine::NetworkManager::instance().cancel();
    server.stop();
    TestWorld::TearDown();
  }
  // Runs the loop (I/O and posts; the manual clock stays) until pred holds;
  // ms of real time is only a guard against a hang.
  static bool waitFor(const std::function<bool()>& pred, double ms = 60000) {
    return platform::RunLoop::main().runUntil(pred, ms);
  }
  // Moves the manual clock in 10 ms steps, serving I/O in between, until
  // pred holds (exact timings are checked with advance() itself). maxMs of
  // manual time may pass while no HTTP transfer is in flight; time spent
  // waiting for the network does not count (a busy machine only makes the
  // wait longer), and a minute of real time ends a hang.
  static bool advanceUntil(const std::function<bool()>& pred, int maxMs = 3000) {
    return platform::test::advanceUntil(pred, maxMs);
  }
  std::string url(const std::string& path) const { return server.baseUrl() + path; }

  RequestLimits limits;  // whatever a test changes is put back
  tools::LoopbackServer server;
  std::shared_ptr<std::vector<std::string>> traced = std::make_shared<std::vector<std::string>>();

 private:
  platform::TraceSink previousSink_;
};

// The sample material tree served under /material, a current scene graph,
// the configuration pointing at the server, and the engine ticker running.
class MaterialFixture : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    server.serveDirectory("/material", samplegen::materialRoot());
    auto nativeStage = std::make_shared<platform::classic::Stage>(750, 1334);
    sceneGraph = std::make_shared<platform::SceneGraph>(nativeStage, platform::Rectangle(0, 0, 750, 1334));
    sceneGraph->makeCurrent();
    tarvine::ConfigInfo::resetInstance();
    auto config = tarvine::ConfigInfo::instance();
    config->loadMaterialUrl = url("/material");
    config->imagePixel = samplegen::IMAGE_PIXEL;
    tarvine::Ticker::init();
    assets = std::make_shared<tarvine::AssetManager>();
  }
  void TearDown() override {
    if (assets) assets->dispose();
    assets.reset();
    ServerFixture::TearDown();
    sceneGraph.reset();
    tarvine::ConfigInfo::resetInstance();
  }
  // Loads through a loader call taking a progress callback; true once it reported 1.
  bool loadAll(const std::function<void(const tarvine::AssetManager::ProgressFn&)>& start,
               std::vector<double>* reports = nullptr) {
    auto done = std::make_shared<bool>(false);
    auto seen = std::make_shared<std::vector<double>>();
    start([done, seen](double r) {
      seen->push_back(r);
      if (r == 1) *done = true;
    });
    bool ok = advanceUntil([&] { return *done; }, 5000);
    if (reports) *reports = *seen;
    return ok;
  }

  std::shared_ptr<platform::SceneGraph> sceneGraph;
  tarvine::AssetManagerRef assets;
};

}  // namespace assets_test
