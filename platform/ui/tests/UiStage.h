#pragma once
// Shared fixture of the UI component tests: a scene graph of 750 x 1334
// points (viewport 40 points down, as the application lays it out), the
// run loop on its manual clock, and no theme installed unless a test does.

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/RunLoop.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/runtime/Capabilities.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/Sprite.h"
#include "platform/scene/classic/Stage.h"
#include "platform/ui/Theme.h"

namespace uitest {

class UiStage : public platform::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    makeGraph(40);
  }

  void TearDown() override {
    platform::ui::Theme::uninstall();
    root.reset();
    graph.reset();
    nativeStage.reset();
    TestWorld::TearDown();
  }

  void makeGraph(double top) {
    root.reset();
    graph.reset();
    nativeStage = std::make_shared<platform::classic::Stage>(750, 1334, 0x484646);
    graph = std::make_shared<platform::SceneGraph>(nativeStage, platform::Rectangle(0, top, 750, 1334 - top));
    root = std::make_shared<platform::Sprite>();
    graph->setRoot(root);
  }

  static void turn() { platform::RunLoop::main().advance(1); }

  std::shared_ptr<platform::classic::Stage> nativeStage;
  std::shared_ptr<platform::SceneGraph> graph;
  std::shared_ptr<platform::Sprite> root;
};

}  // namespace uitest
