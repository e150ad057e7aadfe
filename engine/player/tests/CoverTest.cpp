// The loading cover: one at a time, laid over its owner (a panel in the
// root view that takes the touches, a veil on the runtime's stage), gone
// once cancelled.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/layout/Group.h"
#include "engine/player/Cover.h"
#include "platform/core/RunLoop.h"
#include "platform/scene/Quad.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/TouchDriver.h"
#include "platform/scene/TouchEvent.h"
#include "platform/scene/classic/Stage.h"

using tarvine::Cover;
using tarvine::ViewControl;

namespace {

class CoverTest : public ::testing::Test {
 protected:
  // A scene graph of 540 x 960 points shown 40 pixels below the top of the
  // runtime's stage, at `pixels` pixels per point.
  void build(double pixels) {
    nativeStage = std::make_shared<platform::classic::Stage>(540 * pixels, 1000 * pixels, 0x484646);
    graph = std::make_shared<platform::SceneGraph>(
        nativeStage, platform::Rectangle(0, 40 * pixels, 540 * pixels, 960 * pixels), 540, 960);
    root = std::make_shared<tarvine::Group>();
    root->setRootView(root);
    graph->setRoot(root);
    root->setWidth(540);
    root->setHeight(960);
    holder = std::make_shared<tarvine::Group>();
    holder->setRootView(root);
    holder->setX(20);
    holder->setY(100);
    root->addChild(holder);
    owner = std::make_shared<ViewControl>();
    owner->setRootView(root);
    owner->setX(30);
    owner->setY(50);
    owner->setWidth(400);
    owner->setHeight(300);
    holder->addChild(owner);
    // Something touchable under the cover, filling the owner.
    under = std::make_shared<platform::Quad>(400, 300, 0x00FF00);
    owner->addChild(under);
    driver = std::make_unique<platform::TouchDriver>(graph->touchDriver());
  }

  void SetUp() override {
    platform::RunLoop::main().reset();
    platform::RunLoop::main().useManualClock(0);
  }

  void TearDown() override {
    Cover::cancel();
    driver.reset();
    if (root) root->dispose();
    root.reset();
    graph.reset();
    nativeStage.reset();
    platform::RunLoop::main().reset();
  }

  // Counts the touch events that reach obj (as target or on the way up).
  std::shared_ptr<int> touches(platform::DisplayObject& obj) {
    auto count = std::make_shared<int>(0);
    obj.addEventListener(platform::TouchEvent::TOUCH, platform::makeListener([count](platform::Event&) { ++*count; }));
    return count;
  }

  std::shared_ptr<platform::classic::Stage> nativeStage;
  std::shared_ptr<platform::SceneGraph> graph;
  std::shared_ptr<tarvine::Group> root;
  std::shared_ptr<tarvine::Group> holder;
  std::shared_ptr<ViewControl> owner;
  std::shared_ptr<platform::Quad> under;
  std::unique_ptr<platform::TouchDriver> driver;
};

TEST_F(CoverTest, OneCoverAtATime) {
  build(1);
  auto first = Cover::show(owner);
  auto firstVeil = first->background();
  ASSERT_TRUE(firstVeil);
  EXPECT_EQ(firstVeil->stage(), nativeStage.get());
  auto second = Cover::show(owner);
  EXPECT_EQ(Cover::current(), second);
  EXPECT_EQ(first->parent(), nullptr);
  EXPECT_EQ(first->background(), nullptr);  // disposed: shows nothing
  EXPECT_EQ(firstVeil->stage(), nullptr);
  EXPECT_EQ(firstVeil->bitmapData(), nullptr);
  EXPECT_EQ(second->parent(), root.get());  // in the owner's root view, above the screen
  EXPECT_EQ(root->getChildIndex(second.get()), root->numChildren() - 1);
  try {
    Cover direct(owner);
    FAIL() << "a second cover was made";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Single instance class cannot construct!");
  }

  auto veil = second->background();
  Cover::cancel();
  EXPECT_EQ(Cover::current(), nullptr);
  EXPECT_EQ(second->parent(), nullptr);
  EXPECT_EQ(veil->stage(), nullptr);
  EXPECT_EQ(second->background(), nullptr);
  Cover::cancel();  // none shown: nothing happens
}

TEST_F(CoverTest, LiesOverTheOwnerAndTakesItsTouches) {
  for (double pixels : {1.0, 2.0}) {
    SCOPED_TRACE(pixels);
    build(pixels);
    auto underTouches = touches(*under);
    auto cover = Cover::show(owner);
    auto coverTouches = touches(*cover);
    // The owner's corner is (50, 150) on the scene graph's stage.
    EXPECT_DOUBLE_EQ(cover->x(), 50);
    EXPECT_DOUBLE_EQ(cover->y(), 150);
    EXPECT_DOUBLE_EQ(cover->width(), 400);
    EXPECT_DOUBLE_EQ(cover->height(), 300);
    const auto& veil = cover->background();
    EXPECT_NEAR(veil->x(), 50 * pixels, 1e-9);
    EXPECT_NEAR(veil->y(), 40 * pixels + 150 * pixels, 1e-9);
    EXPECT_NEAR(veil->width(), 400 * pixels, 1e-9);
    EXPECT_NEAR(veil->height(), 300 * pixels, 1e-9);
    // The veil: white at opacity 0.3.
    EXPECT_EQ(veil->bitmapData()->getPixel32(50, 50) >> 24, 0x4Cu);
    EXPECT_EQ(veil->bitmapData()->getPixel32(50, 50) & 0xFFFFFF, 0xFFFFFFu);

    // Taps inside the owner's area, at its edges too, stop at the cover.
    for (auto [x, y] : {std::pair{51.0, 151.0}, {250.0, 300.0}, {449.0, 449.0}}) {
      EXPECT_EQ(root->hitTest(platform::Point(x, y), true), cover.get()) << x << "," << y;
      driver->tap(x * pixels, (40 + y) * pixels);
    }
    EXPECT_GT(*coverTouches, 0);
    EXPECT_EQ(*underTouches, 0);
    // Outside it the screen works as before.
    EXPECT_NE(root->hitTest(platform::Point(30, 120), true), cover.get());

    Cover::cancel();
    driver->tap(250 * pixels, (40 + 300) * pixels);
    EXPECT_GT(*underTouches, 0);
    TearDown();
    SetUp();
  }
}

TEST_F(CoverTest, AnOwnerWithoutRootViewHoldsTheCoverItself) {
  build(1);
  auto loose = std::make_shared<ViewControl>();
  loose->setWidth(100);
  loose->setHeight(80);
  root->addChild(loose);
  auto cover = Cover::show(loose);
  EXPECT_EQ(cover->parent(), loose.get());
  EXPECT_DOUBLE_EQ(cover->x(), 0);
  EXPECT_DOUBLE_EQ(cover->y(), 0);
  EXPECT_DOUBLE_EQ(cover->width(), 100);
}

}  // namespace
