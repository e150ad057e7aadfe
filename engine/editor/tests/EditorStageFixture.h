#pragma once
// Shared set-up of the tests of adding materials and of touch editing: the
// loopback stand-in serving the sample materials, the run loop on its manual
// clock, a scene graph with its stage running (frames, the ticker, touches),
// an editor on the stage with a new film whose step 0 is open, and a log of
// the editor's events.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/assets/AssetManager.h"
#include "engine/assets/NetworkManager.h"
#include "engine/assets/StorageManager.h"
#include "engine/editor/Editor.h"
#include "engine/foundation/MathUtil.h"
#include "engine/foundation/Properties.h"
#include "engine/foundation/Ticker.h"
#include "engine/model/ConfigInfo.h"
#include "engine/player/Movie.h"
#include "engine/player/PlayScriptItem.h"
#include "engine/rig/Image.h"
#include "engine/rig/MxBundle.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"
#include "engine/rig/MxPart.h"
#include "engine/rig/MxScene.h"
#include "engine/widgets/Loading.h"
#include "platform/core/RunLoop.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/runtime/Capabilities.h"
#include "platform/runtime/HttpClient.h"
#include "platform/runtime/NativeApplication.h"
#include "platform/runtime/SharedObject.h"
#include "platform/runtime/tests/AdvanceUntil.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/TouchDriver.h"
#include "platform/scene/classic/Stage.h"
#include "tools/samplegen/SampleMaterials.h"
#include "tools/server/LoopbackServer.h"

namespace editortest {

namespace sg = samplegen;

class EditorStage : public platform::test::TestWorld {
 public:
  static void SetUpTestSuite() {
    server_ = std::make_unique<tools::LoopbackServer>();
    server_->serveDirectory("/material", sg::materialRoot());
    server_->start();
  }
  static void TearDownTestSuite() {
    tarvine::NetworkManager::instance().cancel();
    server_->stop();
    server_.reset();
  }

 protected:
  // The editor view's size: the film (854 x 480 at 600) is drawn at scale 1.
  static constexpr double kWidth = 854, kHeight = 480;

  void SetUp() override {
    TestWorld::SetUp();
    tarvine::Properties::setValue("logger.level", platform::Value("Warn"));
    previousSink_ = platform::setTraceSink([this](const std::string& line) { traces.push_back(line); });
    // One empty store per process: ctest runs cases in parallel processes, and
    // a material cached by an earlier run must not stand in for today's samples.
    platform::SharedObject::setStorageDirectory(std::string(ANIMORA_TEST_OUTPUT_DIR) + "/store-editor-" +
                                                std::to_string(::getpid()));
    tarvine::StorageManager::instance().setEnabled(true);
    tarvine::StorageManager::instance().clear();
    server_->clearFaults();
    server_->releaseHeld();
    tarvine::ConfigInfo::resetInstance();
    auto config = tarvine::ConfigInfo::instance();
    config->loadMaterialUrl = server_->baseUrl() + "/material";
    config->imagePixel = sg::IMAGE_PIXEL;
    config->currentUser = "touch-tests";
    tarvine::MxGlobal::initialization();
    tarvine::MxCamera::resetInstance();
    auto nativeStage = std::make_shared<platform::classic::Stage>(750, 1334);
    sceneGraph = std::make_shared<platform::SceneGraph>(nativeStage, platform::Rectangle(0, 0, 1000, 1000));
    sceneGraph->makeCurrent();
    tarvine::Ticker::init();
    sceneGraph->start();
    owner_ = std::make_shared<platform::EventDispatcher>();
    editor = makeEditor();
    ASSERT_TRUE(openNewFilm(*editor));
  }

  void TearDown() override {
    tarvine::Loading::cancel();
    if (editor) {
      editor->dispose();
      editor->removeFromParent();
    }
    editor.reset();
    server_->releaseHeld();
    tarvine::NetworkManager::instance().cancel();
    platform::RunLoop::main().advance(50);
    sceneGraph.reset();
    owner_.reset();
    platform::setTraceSink(previousSink_);
    TestWorld::TearDown();
  }

  std::shared_ptr<tarvine::Editor> makeEditor() {
    auto e = std::make_shared<tarvine::Editor>();
    e->initialize();
    e->setWidth(kWidth);
    e->setHeight(kHeight);
    sceneGraph->stage()->addChild(e);
    for (const char* type : {"notify", tarvine::Player::EVENT_TYPE_LOAD_SOURCE_BEGIN,
                             tarvine::Player::EVENT_TYPE_LOAD_SOURCE_COMPLETE, tarvine::Editor::EVENT_TYPE_LOAD_SOURCE_ERROR,
                             tarvine::Player::EVENT_TYPE_LOAD_COMPLETE}) {
      e->addEventListener(type, platform::callable_fn(owner_.get(), [this](platform::Event& ev) {
                            events.push_back({ev.type(), ev.data()});
                          }));
    }
    e->addEditListener(platform::Callable<void(const platform::ValueList&)>(
        platform::callable_fn(owner_.get(), [this](const platform::ValueList&) { ++edits; })));
    return e;
  }

  // A new film, loaded and with its first step open.
  bool openNewFilm(tarvine::Editor& e) {
    e.loadNew(platform::Value::map());
    if (!advanceUntil([&] { return count(tarvine::Player::EVENT_TYPE_LOAD_COMPLETE) > 0; })) return false;
    e.gotoStep(0);
    frames(2);
    events.clear();
    edits = 0;
    return e.scene() != nullptr;
  }

  // Runs the loop (HTTP replies and frames) until pred holds.
  static bool advanceUntil(const std::function<bool()>& pred, int maxMs = 10000) {
    return platform::test::advanceUntil(pred, maxMs);
  }
  // The material loads under way have ended.
  bool settle() {
    bool done = advanceUntil([this] { return editor->pendingMaterialLoads() == 0; });
    frames(2);
    return done;
  }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) platform::RunLoop::main().advance(17);
  }

  // Adds a material and waits for every load it started.
  bool add(const std::string& id, const platform::Value& property = platform::Value::map()) {
    editor->addMaterial(id, property);
    return settle();
  }

  size_t count(const std::string& type) const {
    size_t n = 0;
    for (auto& e : events) n += e.type == type ? 1 : 0;
    return n;
  }
  size_t notifies(const std::string& type) const {
    size_t n = 0;
    for (auto& e : events) n += e.type == "notify" && e.data.get("type").toString() == type ? 1 : 0;
    return n;
  }
  platform::Value lastOf(const std::string& type) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->type == type) return it->data;
    return platform::Value();
  }

  // The open step's statements of an object (and function).
  std::vector<tarvine::PlayScriptItemRef> statements(const tarvine::Text& object,
                                                     const tarvine::Text& fun = std::nullopt) const {
    std::vector<tarvine::PlayScriptItemRef> out;
    for (auto& item : *editor->execStackTem().items) {
      if (item->object == object && (!fun || item->fun == fun)) out.push_back(item);
    }
    return out;
  }
  std::shared_ptr<tarvine::StepSceneInfo> openScene() const {
    return editor->execStepItemInfoTem()->getSceneInfoByAlias(editor->scene()->alias());
  }
  std::shared_ptr<tarvine::StepBundleInfo> openRecord(const tarvine::Text& alias) const {
    auto s = openScene();
    return s ? s->getBundleInfoByAlias(alias) : nullptr;
  }
  std::shared_ptr<tarvine::StepBundleInfo> endRecord(const tarvine::Text& alias) const {
    return editor->execStepItemSnapshotInfoTem()->getSnapshotBundleInfoByAlias(editor->scene()->alias(), alias);
  }

  // The character added last (the selected one after adding it).
  std::shared_ptr<tarvine::MxBundle> selectedBundle() const {
    return std::dynamic_pointer_cast<tarvine::MxBundle>(editor->selected());
  }
  // A stage point on a part's picture of the character (the middle of the body).
  static platform::Point partPoint(const tarvine::MxBundle& character, const std::string& part = "body") {
    for (auto& member : character.members) {
      auto p = std::dynamic_pointer_cast<tarvine::MxPart>(member);
      if (!p || p->alias() != tarvine::Text(part)) continue;
      auto bounds = p->image().getBounds(nullptr);
      return platform::Point(bounds.x + bounds.width * 0.5, bounds.y + bounds.height * 0.5);
    }
    ADD_FAILURE() << "no picture of part " << part;
    return platform::Point(0, 0);
  }

  struct Seen {
    std::string type;
    platform::Value data;
  };

  std::shared_ptr<platform::SceneGraph> sceneGraph;
  std::shared_ptr<tarvine::Editor> editor;
  std::vector<Seen> events;
  std::vector<std::string> traces;
  int edits = 0;
  static std::unique_ptr<tools::LoopbackServer> server_;

 private:
  std::shared_ptr<platform::EventDispatcher> owner_;
  platform::TraceSink previousSink_;
};

inline std::unique_ptr<tools::LoopbackServer> EditorStage::server_;

}  // namespace editortest
