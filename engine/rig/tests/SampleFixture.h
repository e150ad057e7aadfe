/*
 * Loads the sample bundles, actions and scene template one after the other from a local server
 * while the run loop is on a manual clock, then stops the server before the first test. The
 * outcome goes into a static flag that SetUp asserts; the asset manager and scene graph are static
 * too, so the tests of a suite share them and the state they leave there. A test builds a
 * character from these assets, steps it through the four film phases and may compare a picture
 * with a stored reference.
 */
#pragma once
// The sample materials (characters, prop, actions, scene template) fetched
// once per test suite from the loopback stand-in into one asset store, and
// helpers to place, step and draw characters on a stage.

#include <memory>
#include <string>

#include "engine/assets/AnimLoadHelper.h"
#include "engine/assets/AssetManager.h"
#include "engine/assets/BundleLoadHelper.h"
#include "engine/assets/NetworkManager.h"
#include "engine/assets/SceneLoadHelper.h"
#include "engine/assets/StorageManager.h"
#include "engine/foundation/Properties.h"
#include "engine/foundation/Ticker.h"
#include "engine/rig/MxBundle.h"
#include "engine/rig/MxScene.h"
#include "engine/rig/tests/RigFixture.h"
#include "platform/runtime/NativeApplication.h"
#include "platform/runtime/SharedObject.h"
#include "platform/runtime/tests/AdvanceUntil.h"
#include "platform/scene/ImageCompare.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/classic/Stage.h"
#include "platform/scene/Stage.h"
#include "tools/samplegen/SampleMaterials.h"
#include "tools/server/LoopbackServer.h"

namespace rigtest {

class SampleTest : public RigTest {
 public:
  static void SetUpTestSuite() {
    tarvine::Properties::setValue("logger.level", platform::Value("Warn"));
    // The sink returned here is the previous one; it is put back at the end of the setup.
    auto quiet = platform::setTraceSink([](const std::string&) {});
    platform::RunLoop::main().reset();
    platform::RunLoop::main().useManualClock(0);
    platform::NativeApplication::nativeApplication()->reset();
    platform::SharedObject::setStorageDirectory(std::string(ANIMORA_TEST_OUTPUT_DIR) + "/store-samples");
    tarvine::StorageManager::instance().setEnabled(false);  // every file comes from the server
    tools::LoopbackServer server;
    server.serveDirectory("/material", samplegen::materialRoot());
    server.start();
    tarvine::ConfigInfo::resetInstance();
    configure(server.baseUrl() + "/material");
    auto nativeStage = std::make_shared<platform::classic::Stage>(750, 1334);
    sceneGraph_ = std::make_shared<platform::SceneGraph>(nativeStage, platform::Rectangle(0, 0, 750, 1334));
    sceneGraph_->makeCurrent();
    tarvine::Ticker::init();
    assets_ = std::make_shared<tarvine::AssetManager>();
    namespace sg = samplegen;
    int pending = 0;
    // Counts an item as loaded at the value 1; other values leave it pending.
    auto done = [&pending](double r) {
      if (r == 1) --pending;
    };
    // Moves the clock until nothing is pending, or gives up at the limit. An item that never
    // reports 1 keeps pending above zero, so loaded_ ends up false.
    auto wait = [&] { platform::test::advanceUntil([&] { return pending == 0; }, 3000); };
    for (const char* id : {sg::CHARACTER_IDS[0], sg::CHARACTER_IDS[1], sg::PROP_ID}) {
      ++pending;
      tarvine::BundleLoadHelper(assets_).load(id, done);
      wait();
    }
    for (const char* id : {sg::LOOPED_ACTION_ID, sg::FINAL_ACTION_ID}) {
      ++pending;
      tarvine::AnimLoadHelper(assets_).load(id, done);
      wait();
    }
    ++pending;
    tarvine::SceneLoadHelper(assets_).load(sg::SCENE_TEMPLATE_ID, done);
    wait();
    loaded_ = pending == 0;
    tarvine::NetworkManager::instance().cancel();
    server.stop();
    platform::RunLoop::main().reset();
    platform::setTraceSink(quiet);
  }
  static void TearDownTestSuite() {
    // The store is disposed while the scene graph still exists.
    if (assets_) assets_->dispose();
    assets_.reset();
    sceneGraph_.reset();
  }

 protected:
  void SetUp() override {
    RigTest::SetUp();
    // Set after RigTest::SetUp, so this directory holds whatever the base fixture chose.
    platform::SharedObject::setStorageDirectory(std::string(ANIMORA_TEST_OUTPUT_DIR) + "/store-samples");
    // The server is gone by now: an empty URL leaves the material address alone, but the scene
    // units are still read again.
    configure("");
    ASSERT_TRUE(loaded_) << "the sample materials did not load";
  }

  // The sample configuration: 600 pixels per unit.
  static void configure(const std::string& materialUrl) {
    auto config = tarvine::ConfigInfo::instance();
    if (!materialUrl.empty()) config->loadMaterialUrl = materialUrl;
    config->imagePixel = samplegen::IMAGE_PIXEL;
    // Runs after imagePixel is set, because the units are read from the configuration.
    tarvine::MxGlobal::initialization();
  }

  std::shared_ptr<tarvine::MxBundle> character(const char* id, int facing, double x = 0, double y = 0) {
    auto b = make<tarvine::MxBundle>(assets_);
    b->setId(tarvine::Text(id));
    b->facing(facing);
    b->setX(x);
    b->setY(y);
    return b;
  }

  // One film frame of the four phases on a root object.
  static void step(tarvine::MxObject& root, double dt = kFrame) {
    root.preUpdate(dt);
    root.update(dt);
    root.postUpdate(dt);
    root.draw(dt);
  }

  // Compares a picture with its reference in tests/reference (written to the
  // test output folder for a look when it differs).
  static void expectPicture(const platform::BitmapData& picture, const std::string& name) {
    std::string why;
    EXPECT_TRUE(platform::matchesReference(
        picture, std::string(ANIMORA_SOURCE_DIR) + "/engine/rig/tests/reference/" + name,
        std::string(ANIMORA_TEST_OUTPUT_DIR) + "/" + name, 16, 0.01, &why))
        << why;
  }

  static std::shared_ptr<tarvine::AssetManager> assets_;
  static std::shared_ptr<platform::SceneGraph> sceneGraph_;
  static bool loaded_;
};

inline std::shared_ptr<tarvine::AssetManager> SampleTest::assets_;
inline std::shared_ptr<platform::SceneGraph> SampleTest::sceneGraph_;
inline bool SampleTest::loaded_ = false;

}  // namespace rigtest
