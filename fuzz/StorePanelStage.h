// The headless stage the store panels' fuzz targets build their panels on:
// a phone-sized scene graph with a grey root, panels placed 600 pixels down
// with the store's text and grid measures, and a panel given a reply as its
// first one. Trace lines are dropped and the run loop runs on a manual clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "app/store/Box.h"
#include "engine/foundation/Json.h"
#include "engine/layout/Group.h"
#include "platform/core/RunLoop.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/classic/Stage.h"

namespace fuzzstage {

struct StorePanelStage {
  // `beforeStart` runs once the scene graph exists and before it starts.
  template <class F>
  explicit StorePanelStage(F beforeStart) {
    platform::setTraceSink([](const std::string&) {});
    platform::RunLoop::main().useManualClock(0);
    native = std::make_shared<platform::classic::Stage>(750, 1334);
    graph = std::make_shared<platform::SceneGraph>(native, platform::Rectangle(0, 40, 750, 1294));
    beforeStart(*graph);
    root = std::make_shared<tarvine::Group>();
    root->setRootView(root);
    root->setBackgroundColor(0x2B2B2B);
    graph->setRoot(root);
    root->setWidth(750);
    root->setHeight(1294);
  }

  // The panel with the common measures, then `configure`'s own, on the stage.
  template <class T, class F>
  std::shared_ptr<T> place(std::shared_ptr<T> panel, const char* alias, F configure) {
    panel->setAlias(alias);
    panel->setRootView(root);
    panel->setY(600);
    panel->setWidth(750);
    panel->setHeight(600);
    panel->textfieldHeight = 25;
    panel->tipFontSize = 28;
    panel->paddingLeft = panel->paddingRight = 9;
    panel->gapWidth = panel->gapHeight = 12;
    configure(*panel);
    root->addChild(panel);
    platform::RunLoop::main().advance(17);
    return panel;
  }

  // The panel built afresh and given the reply as its first one.
  void first(kestrova::app::Box& panel, const platform::Value& reply) {
    panel.disposeScreen();
    panel.show();
    panel.init();
    panel.jsonOBJ = reply;
    panel.useJson();
  }

  platform::classic::StageRef native;
  platform::SceneGraphRef graph;
  std::shared_ptr<tarvine::Group> root;
};

// The input decoded as JSON, or nothing when it is not JSON.
inline std::optional<platform::Value> decodeReply(const uint8_t* data, size_t size) {
  try {
    return tarvine::Json::decode(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace fuzzstage
