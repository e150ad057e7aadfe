#pragma once
// Shared fixture of the widget tests: a scene graph (1080 x 1920 points in a
// viewport of the same size) on a native stage, the run loop on its manual
// clock driving frames, the ticker bound to the stage, a touch driver that
// goes through the native list first, a root view the widgets hang under,
// the trace lines written meanwhile, and a small texture atlas.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/layout/Dimen.h"
#include "engine/layout/Group.h"
#include "engine/foundation/Ticker.h"
#include "platform/core/RunLoop.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/runtime/BitmapData.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/TextureAtlas.h"
#include "platform/scene/TouchDriver.h"
#include "platform/scene/classic/Stage.h"
#include "platform/tween/Juggler.h"

namespace widgettest {

class WidgetStage : public platform::test::TestWorld {
 protected:
  static constexpr double kWidth = 1080, kHeight = 1920;

  void SetUp() override {
    TestWorld::SetUp();
    platform::RunLoop::main().setFrameRate(60);
    tarvine::Dimen::adaptiveScale = 1;
    previousSink = platform::setTraceSink([this](const std::string& line) { traces.push_back(line); });
    nativeStage = std::make_shared<platform::classic::Stage>(kWidth, kHeight, 0x484646);
    graph = std::make_shared<platform::SceneGraph>(nativeStage, platform::Rectangle(0, 0, kWidth, kHeight));
    tarvine::Ticker::init(graph->stage());
    root = std::make_shared<tarvine::Group>();
    root->setRootView(root);
    graph->setRoot(root);
    root->setWidth(kWidth);
    root->setHeight(kHeight);
    driver = std::make_unique<platform::TouchDriver>(graph->touchDriver());
  }

  void TearDown() override {
    platform::Juggler::main().purge();
    driver.reset();
    if (root) root->dispose();
    root.reset();
    graph.reset();
    nativeStage.reset();
    platform::setTraceSink(previousSink);
    TestWorld::TearDown();
  }

  // Puts a widget under the root view (it initialises there) at a place and size.
  template <class T>
  std::shared_ptr<T> place(std::shared_ptr<T> view, double x, double y, double w, double h) {
    view->setRootView(root);
    view->setX(x);
    view->setY(y);
    view->setWidth(w);
    view->setHeight(h);
    root->addChild(view);
    frame();
    return view;
  }

  static void frame(int count = 1) {
    for (int i = 0; i < count; ++i) platform::RunLoop::main().advance(1000.0 / 60);
  }
  static void advance(double ms) { platform::RunLoop::main().advance(ms); }

  bool traced(const std::string& line) const {
    return std::find(traces.begin(), traces.end(), line) != traces.end();
  }

  // An atlas of 20 x 20 solid squares, one per name.
  static platform::TextureAtlasRef makeAtlas(const std::map<std::string, uint32_t>& regions) {
    int n = static_cast<int>(regions.size());
    auto pixels = platform::BitmapData::create(20 * std::max(1, n), 20, true, 0);
    auto texture = platform::Texture::fromBitmapData(*pixels);
    auto atlas = std::make_shared<platform::TextureAtlas>(texture);
    int i = 0;
    for (const auto& [name, color] : regions) {
      pixels->fillRect(platform::Rectangle(20.0 * i, 0, 20, 20), color);
      atlas->addRegion(name, platform::Rectangle(20.0 * i, 0, 20, 20));
      ++i;
    }
    texture->uploadBitmapData(*pixels);
    return atlas;
  }

  std::shared_ptr<platform::classic::Stage> nativeStage;
  std::shared_ptr<platform::SceneGraph> graph;
  std::shared_ptr<tarvine::Group> root;
  std::unique_ptr<platform::TouchDriver> driver;
  std::vector<std::string> traces;
  platform::TraceSink previousSink;
};

}  // namespace widgettest
