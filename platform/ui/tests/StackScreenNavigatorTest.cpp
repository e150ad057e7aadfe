/*
 * Drives a StackScreenNavigator through showing its root, pushing, popping, removing and
 * disposing, on the scene graph that UiStage sets up. The fixture registers two items of different
 * kinds: the root wraps an existing screen instance, the pushed one holds a factory. The tests
 * check what follows from that: the root instance survives being covered and survives the
 * navigator, while a factory screen is disposed when popped. Screens talk to the navigator only
 * through the events "publish" and "complete", which the items map to a push or a pop.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "UiStage.h"
#include "platform/ui/PanelScreen.h"
#include "platform/ui/StackScreenNavigator.h"

namespace {

using platform::Value;
using platform::ui::PanelScreen;
using platform::ui::StackScreenNavigator;
using platform::ui::StackScreenNavigatorItem;

// A screen with a property that the navigator hands over.
class ContextScreen : public PanelScreen {
  PLATFORM_OBJECT(ContextScreen)
 public:
  // Reached through the class info below, under the name "context", so the item can fill it
  // without knowing this type.
  Value context;
  // The counters are static because the navigator creates the screens itself and a test has no
  // instance to ask beforehand.
  static inline int made = 0;
  static inline int disposed = 0;
  ContextScreen() { ++made; }
  void dispose() override {
    ++disposed;
    PanelScreen::dispose();
  }
};

// The field name given here has to match the key set in the item's properties, or the hand-over
// test finds no "scriptId".
const platform::ClassInfo& ContextScreen::staticClassInfo() {
  static const auto info = platform::ClassBuilder<ContextScreen>("ContextScreen", &PanelScreen::staticClassInfo())
                               .field("context", &ContextScreen::context)
                               .build();
  return info;
}

class StackScreenNavigatorTest : public uitest::UiStage {
 protected:
  void SetUp() override {
    UiStage::SetUp();
    // Static counters outlive a single test, so without this the exact counts below would depend
    // on test order.
    ContextScreen::made = ContextScreen::disposed = 0;
    navigator = std::make_shared<StackScreenNavigator>();
    // 1294 is the viewport height the stage leaves: 1334 points less the 40 at the top.
    navigator->setSize(750, 1294);
    root->addChild(navigator);
    rootScreen = std::make_shared<PanelScreen>();
    auto rootItem = std::make_shared<StackScreenNavigatorItem>(rootScreen);
    rootItem->addPopEvent("complete");
    rootItem->setScreenIDForPushEvent("publish", "screen.publish");
    navigator->addScreen("screen.root", rootItem);
    // A factory instead of an instance: each push calls it, and the tests expect the popped screen
    // to be disposed.
    publishItem = std::make_shared<StackScreenNavigatorItem>([] { return std::make_shared<ContextScreen>(); });
    publishItem->addPopEvent("complete");
    navigator->addScreen("screen.publish", publishItem);
  }

  std::shared_ptr<StackScreenNavigator> navigator;
  std::shared_ptr<PanelScreen> rootScreen;
  std::shared_ptr<StackScreenNavigatorItem> publishItem;
};

TEST_F(StackScreenNavigatorTest, RootIsShownAtOnceFillingTheNavigatorAndKnowsItsNavigator) {
  navigator->setRootScreenID("screen.root");
  EXPECT_EQ(navigator->activeScreen(), rootScreen);
  EXPECT_EQ(navigator->activeScreenID(), "screen.root");
  EXPECT_EQ(rootScreen->screenID(), "screen.root");
  EXPECT_EQ(rootScreen->owner(), navigator);
  EXPECT_DOUBLE_EQ(rootScreen->width(), 750);
  EXPECT_DOUBLE_EQ(rootScreen->height(), 1294);
  EXPECT_TRUE(rootScreen->isInitialized());
}

TEST_F(StackScreenNavigatorTest, PushHandsPropertiesToANewScreenAndCompletePopsAndDisposesIt) {
  navigator->setRootScreenID("screen.root");
  Value context = Value::map();
  context.set("scriptId", Value("100000000000000000001"));
  // Set before the push, since the properties are expected on the screen that pushScreen returns.
  publishItem->properties().set("context", context);

  auto shown = std::dynamic_pointer_cast<ContextScreen>(navigator->pushScreen("screen.publish"));
  // The cast gives null for another screen type; ASSERT ends the test here, before shown is
  // dereferenced.
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->context.get("scriptId").toString(), "100000000000000000001");
  // The root counts too: root plus the pushed screen makes 2.
  EXPECT_EQ(navigator->stackCount(), 2u);
  // A covered root is detached from navigator and display tree but stays undisposed, ready to be
  // shown again.
  EXPECT_EQ(rootScreen->owner(), nullptr);
  EXPECT_EQ(rootScreen->parent(), nullptr);
  EXPECT_FALSE(rootScreen->isDisposed());

  shown->dispatchEventWith("complete");
  EXPECT_EQ(navigator->activeScreen(), rootScreen);
  // Only ContextScreen counts its disposals, so 1 means this popped screen, disposed once.
  EXPECT_EQ(ContextScreen::disposed, 1);
  EXPECT_TRUE(shown->isDisposed());
  EXPECT_EQ(shown->owner(), nullptr);

  // A screen from a factory is made anew on every push.
  navigator->pushScreen("screen.publish");
  EXPECT_EQ(ContextScreen::made, 2);
}

TEST_F(StackScreenNavigatorTest, PushEventsShowTheirScreenAndTheRootIsNeverPoppedAway) {
  navigator->setRootScreenID("screen.root");
  rootScreen->dispatchEventWith("publish");
  EXPECT_EQ(navigator->activeScreenID(), "screen.publish");
  // The root's own listeners are gone while it is hidden.
  rootScreen->dispatchEventWith("complete");
  EXPECT_EQ(navigator->activeScreenID(), "screen.publish");
  navigator->popToRootScreen();
  // The same instance returns, and its listeners with it: the next "complete" is heard but has
  // nothing beneath to pop to.
  EXPECT_EQ(navigator->activeScreen(), rootScreen);
  rootScreen->dispatchEventWith("complete");  // pop with only the root: stays
  EXPECT_EQ(navigator->activeScreen(), rootScreen);
  EXPECT_THROW(navigator->pushScreen("screen.none"), std::invalid_argument);
  // The root's item cannot be removed, while "screen.publish", no longer on the stack by now, can.
  EXPECT_FALSE(navigator->removeScreen("screen.root"));
  EXPECT_TRUE(navigator->removeScreen("screen.publish"));
  EXPECT_FALSE(navigator->hasScreen("screen.publish"));
}

TEST_F(StackScreenNavigatorTest, DisposingTheNavigatorLeavesAScreenItDidNotMake) {
  navigator->setRootScreenID("screen.root");
  navigator->dispose();
  EXPECT_FALSE(rootScreen->isDisposed());
  EXPECT_EQ(rootScreen->parent(), nullptr);
}

}  // namespace
