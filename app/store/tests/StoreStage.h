#pragma once
// Shared fixture of the store tests: a native stage of 1080 x 1920 pixels
// whose scene graph starts 40 pixels down (as on the phone), the run loop on
// its manual clock, a root group in the layout's background colour, the
// loopback stand-in serving the sample materials and the store with the
// store hosts pointed at it, a band like the controller's, and fingers in
// stage pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/store/Box.h"
#include "app/store/StoreHosts.h"
#include "engine/foundation/Ticker.h"
#include "engine/layout/Dimen.h"
#include "engine/layout/Group.h"
#include "platform/core/RunLoop.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/runtime/HttpClient.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/classic/Stage.h"
#include "tools/samplegen/SampleMaterials.h"
#include "tools/server/LoopbackServer.h"
#include "tools/server/StoreService.h"
#include "platform/runtime/tests/AdvanceUntil.h"

namespace storetest {

// A phone: its screen in pixels and the scene graph's top strip.
struct Screen {
  double width, height, top;
  const char* name;
  // Design sizes (for a short side of 1080) times this.
  double scale() const { return width / 1080; }
};
inline const Screen kDesignScreen = {1080, 1920, 40, "design"};
inline const Screen kProfiles[] = {{750, 1334, 40, "phone"}, {1242, 2208, 60, "plus"}};
inline void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }

class StoreStage : public platform::test::TestWorld {
 protected:
  static constexpr uint32_t kPanelColor = 0x2B2B2B;
  // The panels' place on the GPU stage, in design sizes.
  static constexpr double kPanelY = 600, kPanelHeight = 1000;

  virtual Screen screen() const { return kDesignScreen; }

  void SetUp() override {
    TestWorld::SetUp();
    const Screen s = screen();
    kWidth = s.width;
    kHeight = s.height;
    kTop = s.top;
    scale = s.scale();
    platform::RunLoop::main().setFrameRate(60);
    tarvine::Dimen::adaptiveScale = scale;
    nativeStage = std::make_shared<platform::classic::Stage>(kWidth, kHeight, 0x484646);
    graph = std::make_shared<platform::SceneGraph>(nativeStage, platform::Rectangle(0, kTop, kWidth, kHeight - kTop));
    tarvine::Ticker::init(graph->stage());
    root = std::make_shared<tarvine::Group>();
    root->setRootView(root);
    root->setBackgroundColor(kPanelColor);
    graph->setRoot(root);
    root->setWidth(kWidth);
    root->setHeight(kHeight - kTop);
    server.serveDirectory("/material", samplegen::materialRoot());
    store = std::make_unique<tools::StoreService>(server, samplegen::samplesDir() + "/store");
    server.start();
    kestrova::app::StoreHosts::instance().setStoreHost(store->storeHost());
    kestrova::app::StoreHosts::instance().setFeaturedHost(store->featuredHost());
    band = platform::BitmapData::create(static_cast<int>(kWidth), static_cast<int>(panelHeight() * 4), true,
                                        0xFFFFFFFF);
  }

  void TearDown() override {
    if (root) root->dispose();
    root.reset();
    graph.reset();
    nativeStage.reset();
    server.stop();
    TestWorld::TearDown();
  }

  // Puts a panel under the root at the panels' place, with the usual layout values.
  template <class T>
  std::shared_ptr<T> place(std::shared_ptr<T> panel, const std::string& alias) {
    panel->setAlias(alias);
    panel->setRootView(root);
    panel->setY(std::ceil(kPanelY * scale));
    panel->setWidth(kWidth);
    panel->setHeight(panelHeight());
    // As the layout builder scales the attributes.
    panel->textfieldHeight = std::ceil(36 * scale);
    panel->tipFontSize = std::ceil(40 * scale);
    panel->paddingLeft = panel->paddingRight = std::ceil(12 * scale);
    panel->paddingTop = std::ceil(10 * scale);
    panel->gapWidth = panel->gapHeight = std::ceil(16 * scale);
    panel->setVisible(false);
    panel->setExists(false);
    root->addChild(panel);
    frame();
    return panel;
  }

  static void frame(int count = 1) {
    for (int i = 0; i < count; ++i) platform::RunLoop::main().advance(1000.0 / 60);
  }
  static void advance(double ms) { platform::RunLoop::main().advance(ms); }

  // Runs the loop until pred holds: clock time moves only while no request is on the wire.
  static bool advanceUntil(const std::function<bool()>& pred, int maxMs = 5000) {
    return platform::test::advanceUntil(pred, maxMs);
  }
  // Lets every request on the wire finish and the loop settle.
  static void settle(int ms = 400) {
    advanceUntil([] { return false; }, ms);
  }

  // A finger in stage pixels.
  void touch(platform::TouchPhase phase, double x, double y, int id = 1) {
    graph->injectTouches({{id, phase, x, y}});
  }
  // Down, moved in steps of one frame each, up.
  void drag(double x, double y0, double y1, int steps = 6) {
    touch(platform::TouchPhase::Began, x, y0);
    frame();
    for (int i = 1; i <= steps; ++i) {
      touch(platform::TouchPhase::Moved, x, y0 + (y1 - y0) * i / steps);
      frame();
    }
    touch(platform::TouchPhase::Ended, x, y1);
  }
  void tap(double x, double y) {
    touch(platform::TouchPhase::Began, x, y);
    frame();
    touch(platform::TouchPhase::Ended, x, y);
    frame();
  }
  // The panel's top edge in stage pixels, and its height.
  double panelTop() const { return kTop + std::ceil(kPanelY * scale); }
  double panelHeight() const { return std::ceil(kPanelHeight * scale); }
  // What the screen shows of the panel, in stage pixels.
  platform::BitmapDataRef panelPicture() const {
    auto whole = graph->snapshot();
    auto picture = platform::BitmapData::create(static_cast<int>(kWidth), static_cast<int>(panelHeight()), false);
    picture->copyPixels(*whole, platform::Rectangle(0, panelTop(), kWidth, panelHeight()), platform::Point(0, 0));
    return picture;
  }

  size_t requests(const std::string& pathPrefix) const { return server.countRequests(pathPrefix); }

  double kWidth = 0, kHeight = 0, kTop = 0, scale = 1;
  std::shared_ptr<platform::classic::Stage> nativeStage;
  std::shared_ptr<platform::SceneGraph> graph;
  std::shared_ptr<tarvine::Group> root;
  tools::LoopbackServer server;
  std::unique_ptr<tools::StoreService> store;
  platform::BitmapDataRef band;
};

// Counts the events a panel sends (bubbling to the root).
struct EventLog : std::enable_shared_from_this<EventLog> {
  std::vector<std::string> types;
  std::vector<platform::Value> data;
  void listen(platform::EventDispatcher& target, const std::vector<std::string>& names) {
    for (const auto& name : names)
      target.addEventListener(name, platform::callable_fn<void(platform::Event&)>(this, [this](platform::Event& e) {
                                types.push_back(e.type());
                                data.push_back(e.data());
                              }));
  }
  size_t count(const std::string& type) const { return static_cast<size_t>(std::count(types.begin(), types.end(), type)); }
};

}  // namespace storetest
