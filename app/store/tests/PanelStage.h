#pragma once
// Shared set-up of the store panels' tests: a phone of one of the two
// screen profiles (a native stage of its size with the scene graph over
// all of it), the run loop on its manual clock driving frames and the
// ticker, the loopback stand-in serving the sample materials and the store
// (its hosts put into the application's store settings), an editor layout of
// the tests' own holding the film editor (alias "player", a new film open)
// above a material area with the store panels, touches driven like a
// finger, and the trace output captured.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/store/ActionContentVBox.h"
#include "app/store/CameraContentVBox.h"
#include "app/store/StoreHosts.h"
#include "engine/assets/NetworkManager.h"
#include "engine/assets/StorageManager.h"
#include "engine/editor/Editor.h"
#include "engine/foundation/Properties.h"
#include "engine/foundation/Ticker.h"
#include "engine/layout/Dimen.h"
#include "engine/layout/UITemplate.h"
#include "engine/model/ConfigInfo.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"
#include "engine/widgets/Loading.h"
#include "engine/widgets/Widgets.h"
#include "platform/core/RunLoop.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/runtime/Capabilities.h"
#include "platform/runtime/HttpClient.h"
#include "platform/runtime/NativeApplication.h"
#include "platform/runtime/PNGCodec.h"
#include "platform/scene/TextureAtlas.h"
#include "platform/runtime/SharedObject.h"
#include "platform/scene/ImageCompare.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/TouchDriver.h"
#include "platform/scene/classic/Stage.h"
#include "tools/samplegen/SampleMaterials.h"
#include "tools/server/LoopbackServer.h"
#include "tools/server/StoreService.h"
#include "platform/runtime/tests/AdvanceUntil.h"

namespace panelstest {

namespace sg = samplegen;

struct Profile {
  int w, h;
  const char* name;
};
inline const Profile kProfiles[] = {{750, 1334, "phone"}, {1242, 2208, "plus"}};
inline void PrintTo(const Profile& p, std::ostream* os) { *os << p.name; }

// The tests' editor layout, in design pixels (short side 1080).
inline const char* kLayout = R"(
<store alias="root" backgroundColor="0x2B2B2B">
  <VGroup alias="editorGroup" left="0" top="0" width="100%" height="607">
    <Editor alias="player" width="100%" height="100%"/>
  </VGroup>
  <Group alias="materialArea" left="0" top="717" width="100%" height="840" backgroundColor="0x35333B">
    <ActionContentVBox alias="actionContentBox" left="0" top="0" width="100%" height="100%" exists="false"
        textfieldHeight="40" separationHeight="44" tipFontSize="40" paddingLeft="24" paddingRight="24"
        paddingTop="16" gapWidth="20" gapHeight="20"/>
    <CameraContentVBox alias="cameraContentBox" left="0" top="0" width="100%" height="100%" exists="false"
        textfieldHeight="40" separationHeight="44" tipFontSize="40" paddingLeft="24" paddingRight="24"
        paddingTop="16" gapWidth="20" gapHeight="20"/>
  </Group>
</store>)";

class PanelStage : public platform::test::TestWorld {
 public:
  static void SetUpTestSuite() {
    server_ = std::make_unique<tools::LoopbackServer>();
    server_->serveDirectory("/material", sg::materialRoot());
    store_ = std::make_unique<tools::StoreService>(*server_, sg::samplesDir() + "/store");
    server_->start();
  }
  static void TearDownTestSuite() {
    tarvine::NetworkManager::instance().cancel();
    server_->stop();
    store_.reset();
    server_.reset();
  }

 protected:
  void SetUp() override {
    TestWorld::SetUp();
    tarvine::Properties::setValue("logger.level", platform::Value("Warn"));
    previousSink_ = platform::setTraceSink([this](const std::string& line) { traces.push_back(line); });
    platform::RunLoop::main().setFrameRate(60);
    platform::Capabilities::setDebugger(true);
    platform::SharedObject::setStorageDirectory(std::string(ANIMORA_TEST_OUTPUT_DIR) + "/store-lists-" +
                                                std::to_string(::getpid()));
    tarvine::StorageManager::instance().setEnabled(true);
    tarvine::StorageManager::instance().clear();
    server_->clearFaults();
    server_->releaseHeld();
    server_->clearRequests();
    kestrova::app::StoreHosts::instance().setStoreHost(store_->storeHost());
    kestrova::app::StoreHosts::instance().setFeaturedHost(store_->featuredHost());
    tarvine::ConfigInfo::resetInstance();
    auto config = tarvine::ConfigInfo::instance();
    config->loadMaterialUrl = server_->baseUrl() + "/material";
    config->imagePixel = sg::IMAGE_PIXEL;
    config->currentUser = "store-tests";
    tarvine::MxGlobal::initialization();
    tarvine::MxCamera::resetInstance();
    tarvine::Widgets::registerViews();
    tarvine::UITemplate::registerView<tarvine::Editor>("Editor");
    tarvine::UITemplate::registerView<kestrova::app::ActionContentVBox>("ActionContentVBox");
    tarvine::UITemplate::registerView<kestrova::app::CameraContentVBox>("CameraContentVBox");
  }

  void TearDown() override {
    tarvine::Loading::cancel();
    if (layout) {
      layout->dispose();
      if (layout->parent()) layout->removeFromParent();
    }
    layout.reset();
    tarvine::NetworkManager::instance().cancel();
    platform::RunLoop::main().advance(50);
    driver.reset();
    graph.reset();
    nativeStage.reset();
    platform::setTraceSink(previousSink_);
    TestWorld::TearDown();
  }

  // A phone of that profile with the layout built and a new film open.
  void open(const Profile& p, const std::string& xml = kLayout,
            tarvine::UITemplate::InteractionClass controller = {}, platform::Value context = platform::Value(nullptr),
            bool loadFilm = true) {
    profile = p;
    nativeStage = std::make_shared<platform::classic::Stage>(p.w, p.h, 0x484646);
    graph = std::make_shared<platform::SceneGraph>(nativeStage, platform::Rectangle(0, 0, p.w, p.h));
    graph->makeCurrent();
    tarvine::Ticker::init(graph->stage());
    graph->start();
    auto dimen = std::make_shared<tarvine::Dimen>();
    dimen->rx = p.w;
    dimen->ry = p.h;
    layout = std::make_shared<tarvine::UITemplate>(dimen, controller, context);
    layout->setLayout(platform::XML::parse(xml));
    layout->setTextureAtlas(uiAtlas(p.name));
    graph->stage()->addChild(layout);
    layout->setWidth(p.w);  // sized once built, as a screen sizes its layout
    layout->setHeight(p.h);
    driver = std::make_unique<platform::TouchDriver>(graph->touchDriver());
    frames(2);
    editor = view<tarvine::Editor>("player");
    ASSERT_TRUE(editor);
    if (loadFilm) loadNewFilm();
  }

  // A new film in the editor, its first step open.
  void loadNewFilm() {
    bool loaded = false;
    // Removed before `loaded` goes: a later load must not reach it.
    auto onLoaded = platform::callable_fn<void(platform::Event&)>(owner_.get(), [&loaded](platform::Event&) { loaded = true; });
    editor->addEventListener(tarvine::Player::EVENT_TYPE_LOAD_COMPLETE, onLoaded);
    editor->loadNew(platform::Value::map());
    const bool done = advanceUntil([&] { return loaded; });
    editor->removeEventListener(tarvine::Player::EVENT_TYPE_LOAD_COMPLETE, onLoaded);
    ASSERT_TRUE(done);
    editor->gotoStep(0);
    frames(2);
  }

  // Shows a panel and lays its group out, so that it has its size before it builds.
  static void showPanel(tarvine::ViewControl& panel) {
    panel.setVisible(true);
    panel.setExists(true);
    if (auto* group = dynamic_cast<tarvine::ViewControl*>(panel.parent())) group->updateDisplayList();
  }

  // The packaged UI atlas of a profile ("phone", "plus").
  static std::shared_ptr<platform::TextureAtlas> uiAtlas(const std::string& profileName) {
    const std::string dir = std::string(ANIMORA_APP_DIR) + "/ui/" + profileName + "/";
    std::ifstream png(dir + "mainUI.png", std::ios::binary), xml(dir + "mainUI.xml");
    std::string bytes((std::istreambuf_iterator<char>(png)), {}), text((std::istreambuf_iterator<char>(xml)), {});
    auto bitmap = platform::PNGCodec::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!bitmap) return nullptr;
    return std::make_shared<platform::TextureAtlas>(platform::Texture::fromBitmapData(*bitmap), text);
  }

  template <class T = tarvine::ViewControl>
  std::shared_ptr<T> view(const std::string& alias) const {
    return std::dynamic_pointer_cast<T>(layout->findViewByAlias(alias));
  }

  // Runs the loop (HTTP replies and frames) until pred holds; time spent
  // waiting for the network does not count.
  static bool advanceUntil(const std::function<bool()>& pred, int maxMs = 10000) {
    return platform::test::advanceUntil(pred, maxMs);
  }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) platform::RunLoop::main().advance(1000.0 / 60);
  }

  // A finger: down at a point, moved in steps (a frame each), up.
  void down(double x, double y) { driver->down(0, x, y); frames(1); }
  void move(double x, double y) { driver->move(0, x, y); frames(1); }
  void up(double x, double y) { driver->up(0, x, y); frames(1); }
  void tap(double x, double y) {
    down(x, y);
    up(x, y);
  }
  void drag(double x0, double y0, double x1, double y1, int steps = 6) {
    down(x0, y0);
    for (int i = 1; i <= steps; ++i) move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    up(x1, y1);
  }

  bool traced(const std::string& part) const {
    for (const auto& l : traces)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  // The whole screen against a reference picture of this profile.
  void expectPicture(const std::string& name) {
    auto shot = graph->snapshot();
    std::string file = name + "-" + profile.name + ".png";
    std::string why;
    EXPECT_TRUE(platform::matchesReference(*shot, std::string(ANIMORA_SOURCE_DIR) + "/app/store/tests/reference/" + file,
                                           std::string(ANIMORA_TEST_OUTPUT_DIR) + "/" + file, 8, 0.01, &why))
        << why;
  }

  static std::unique_ptr<tools::LoopbackServer> server_;
  static std::unique_ptr<tools::StoreService> store_;

  Profile profile{750, 1334, "phone"};
  std::shared_ptr<platform::classic::Stage> nativeStage;
  std::shared_ptr<platform::SceneGraph> graph;
  std::shared_ptr<tarvine::UITemplate> layout;
  std::shared_ptr<tarvine::Editor> editor;
  std::unique_ptr<platform::TouchDriver> driver;
  std::vector<std::string> traces;
  std::shared_ptr<platform::EventDispatcher> owner_ = std::make_shared<platform::EventDispatcher>();

 private:
  platform::TraceSink previousSink_;
};

inline std::unique_ptr<tools::LoopbackServer> PanelStage::server_;
inline std::unique_ptr<tools::StoreService> PanelStage::store_;

}  // namespace panelstest
