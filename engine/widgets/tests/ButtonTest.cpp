/*
 * Checks Button on a simulated stage: its state table, what it builds, its layout, enabling, and
 * gestures. The tests configure a button, place it on the stage with place(), and then change its
 * state directly or through the pointer driver. Most expectations read the skin, icon and caption
 * back, so distinct colours and texture names per state show which setting took effect.
 * fullButton() supplies the richly configured case, and bare buttons cover the settings left out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/widgets/Button.h"
#include "engine/gesture/GestureManager.h"
#include "engine/widgets/tests/WidgetStage.h"

using tarvine::Button;
using tarvine::ButtonRef;
using platform::Value;

namespace {

class ButtonTest : public widgettest::WidgetStage {
 protected:
  void SetUp() override {
    WidgetStage::SetUp();
    // Each icon has its own name, which the tests compare. The layout test relies on the icons
    // being 20 wide and 20 high.
    atlas = makeAtlas({{"i_up", 0xFF0000FF}, {"i_down", 0xFF00FF00}, {"i_hover", 0xFFFF0000}, {"i_off", 0xFF808080}});
  }

  // A button with a colour, an icon and a caption colour for every state but "special".
  ButtonRef fullButton() {
    auto b = std::make_shared<Button>();
    b->setTextureAtlas(atlas);
    b->setDefaultSkinColor(0x111111);
    b->setDownSkinColor(0x222222);
    b->setHoverSkinColor(0x333333);
    b->setDisabledSkinColor(0x444444);
    b->setDefaultName("i_up");
    b->setDownName("i_down");
    b->setHoverName("i_hover");
    b->setDisabledName("i_off");
    // Special shares the icon of "up" and gets no skin colour, so entering it from "up" should
    // leave the picture as it was.
    b->setSpecialName("i_up");
    b->setText("OK");
    b->setDefaultFontColor(0x0000AA);
    b->setDownFontColor(0x00AA00);
    return b;
  }

  platform::TextureAtlasRef atlas;
};

TEST_F(ButtonTest, StateTableRecoloursSkinIconAndCaption) {
  auto b = place(fullButton(), 100, 100, 200, 80);
  struct Case {
    const char* state;
    uint32_t skin;
    const char* icon;
    uint32_t caption;
  };
  // hover and disabled leave the caption colour; special changes nothing.
  const Case cases[] = {
      {"down", 0x222222, "i_down", 0x00AA00},  {"hover", 0x333333, "i_hover", 0x00AA00},
      {"disabled", 0x444444, "i_off", 0x00AA00}, {"up", 0x111111, "i_up", 0x0000AA},
      {"special", 0x111111, "i_up", 0x0000AA},
  };
  // One button goes through the rows in order, so each row also depends on the one before. "down"
  // turns the caption 0x00AA00, "hover" and "disabled" keep that colour, and "up" brings 0x0000AA,
  // which "special" then keeps. Reordering the rows would change the expected captions.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    b->setCurrentState(c.state);
    EXPECT_EQ(b->currentState(), c.state);
    EXPECT_EQ(b->skin()->color(), c.skin);
    EXPECT_EQ(b->icon()->textureName(), c.icon);
    EXPECT_EQ(b->caption()->color(), c.caption);
  }
  EXPECT_THROW(b->setCurrentState("pressed"), std::invalid_argument);
  // The first check covers the exception type; this second attempt reads its message, which
  // includes the refused name.
  try {
    b->setCurrentState("pressed");
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Invalid state: pressed.");
  }
  // A refused name must leave the state as the last table row set it.
  EXPECT_EQ(b->currentState(), "special");
  // Setting the state it already has redraws nothing.
  b->setCurrentState("up");
  // A colour that belongs to no state serves as a marker: if the repeated "up" repainted the skin,
  // 0x111111 would replace it.
  b->skin()->setColor(0xABCDEF);
  b->setCurrentState("up");
  EXPECT_EQ(b->skin()->color(), 0xABCDEFu);
}

TEST_F(ButtonTest, BuildsOnlyWhatItIsGiven) {
  // Nothing named: an invisible but tappable area of the button's size.
  auto bare = place(std::make_shared<Button>(), 0, 0, 120, 60);
  EXPECT_EQ(bare->numChildren(), 0);
  // The area is half open: in a button 120 wide and 60 high, (119, 59) is the last whole point
  // inside, and x = 120 is already outside.
  EXPECT_EQ(bare->hitTest(platform::Point(119, 59), true), bare.get());
  EXPECT_EQ(bare->hitTest(platform::Point(120, 10), true), nullptr);

  // Disabled before it reaches the stage, with a disabled colour: skin in the
  // "up" colour, full alpha, and it stays so while disabled.
  auto b = fullButton();
  // The order matters here: disabling comes before place(), so the skin is first built while the
  // button is already disabled. The icon does follow the disabled state, unlike the skin colour.
  b->setEnabled(false);
  EXPECT_DOUBLE_EQ(b->alpha(), 1.0);
  place(b, 0, 100, 100, 50);
  EXPECT_EQ(b->currentState(), "disabled");
  EXPECT_EQ(b->skin()->color(), 0x111111u);
  b->setCurrentState("disabled");
  EXPECT_EQ(b->skin()->color(), 0x111111u);
  EXPECT_EQ(b->icon()->textureName(), "i_off");

  // Font colour 0 never recolours the caption.
  auto plain = std::make_shared<Button>();
  plain->setText("A");
  plain->setDownFontColor(0);
  place(plain, 0, 200, 100, 50);
  // The caption is coloured directly, so a recolouring by either of the two state changes below
  // would overwrite 0x123456 and be noticed.
  plain->caption()->setColor(0x123456);
  plain->setCurrentState("down");
  plain->setCurrentState("up");
  EXPECT_EQ(plain->caption()->color(), 0x123456u);
  EXPECT_EQ(plain->caption()->fontName(), "黑体");
  EXPECT_EQ(plain->caption()->fontSize(), 20);
}

TEST_F(ButtonTest, LayoutOfIconCaptionAndMark) {
  auto iconOnly = std::make_shared<Button>();
  iconOnly->setTextureAtlas(atlas);
  iconOnly->setDefaultName("i_up");
  place(iconOnly, 0, 0, 100, 60);
  // With a 20 by 20 icon in a 100 by 60 button, x is (100 - 20) / 2 = 40 and y is (60 - 20) / 2 =
  // 20.
  EXPECT_DOUBLE_EQ(iconOnly->icon()->x(), 40);  // centred
  EXPECT_DOUBLE_EQ(iconOnly->icon()->y(), 20);
  // Afterwards the button takes the icon's width, 20 instead of 100.
  iconOnly->sizeBaseOnIcon();
  EXPECT_EQ(iconOnly->width(), 20);

  auto both = place(fullButton(), 0, 100, 200, 80);
  // Next to a caption the icon is not centred but starts at 8% of the width, here 16, while the
  // caption still spans the full 200.
  EXPECT_DOUBLE_EQ(both->icon()->x(), 200 * 0.08);
  EXPECT_DOUBLE_EQ(both->caption()->width(), 200);

  auto fitted = std::make_shared<Button>();
  fitted->setTextureAtlas(atlas);
  fitted->setDefaultName("i_up");
  fitted->setIconFitSize(true);
  place(fitted, 0, 300, 100, 60);
  EXPECT_DOUBLE_EQ(fitted->icon()->x(), 0);  // the second layout pass puts it at the origin
  EXPECT_DOUBLE_EQ(fitted->icon()->width(), 100);
  EXPECT_DOUBLE_EQ(fitted->icon()->height(), 60);

  auto marked = std::make_shared<Button>();
  marked->setText("M");
  marked->setNeedMark(true);
  marked->setMarkColor(0xFF0000);
  place(marked, 0, 400, 200, 50);
  ASSERT_TRUE(marked->mark());
  EXPECT_EQ(marked->getChildIndex(marked->mark().get()), 0);  // below the caption
  EXPECT_FALSE(marked->mark()->visible());
  // The mark takes 80% of each side, 160 by 40, and is centred across: (200 - 160) / 2 = 20.
  EXPECT_NEAR(marked->mark()->width(), 200 * 0.8, 1e-6);
  EXPECT_NEAR(marked->mark()->height(), 50 * 0.8, 1e-6);
  EXPECT_NEAR(marked->mark()->x(), 20, 1e-6);
  // The mark shows in "down" and is hidden again by "hover", not just by a return to "up".
  marked->setCurrentState("down");
  EXPECT_TRUE(marked->mark()->visible());
  marked->setCurrentState("hover");
  EXPECT_FALSE(marked->mark()->visible());
}

TEST_F(ButtonTest, EnablingFadesOnlyWithoutADisabledColour) {
  auto faded = std::make_shared<Button>();
  // The alias is what the trace line starts with when enabling changes.
  faded->setAlias("play");
  place(faded, 0, 0, 100, 50);
  faded->setEnabled(false);
  EXPECT_DOUBLE_EQ(faded->alpha(), 0.3);
  EXPECT_EQ(faded->currentState(), "disabled");
  EXPECT_FALSE(faded->touchable());
  EXPECT_TRUE(traced("play false"));
  faded->setEnabled(true);
  EXPECT_DOUBLE_EQ(faded->alpha(), 1.0);
  EXPECT_EQ(faded->currentState(), "up");
  EXPECT_TRUE(traced("play true"));

  auto coloured = place(fullButton(), 0, 100, 100, 50);
  // With a disabled colour the skin changes instead of the alpha. This button was placed while
  // enabled, so 0x444444 does appear, unlike when it is disabled before placing.
  coloured->setEnabled(false);
  EXPECT_DOUBLE_EQ(coloured->alpha(), 1.0);
  EXPECT_EQ(coloured->skin()->color(), 0x444444u);
}

TEST_F(ButtonTest, TapsAndHoversDriveStatesAndHandlers) {
  auto b = place(fullButton(), 100, 100, 200, 80);
  int functionCalls = 0, scriptCalls = 0;
  Value context = Value::map();
  // The script text "onPlay" is looked up in this map, and the function found must receive exactly
  // one argument.
  context.set("onPlay", Value::function([&](const platform::ValueList& args) {
                ++scriptCalls;
                EXPECT_EQ(args.size(), 1u);
                return Value();
              }));
  b->setContext(context);
  Value handler = Value::function([&](const platform::ValueList&) {
    ++functionCalls;
    return Value();
  });
  // The function and the script text are separate handlers: the second assignment does not replace
  // the first, so one tap must raise both counters.
  b->setOnTap(handler);
  b->setConstraintValue("onTap", Value("onPlay"));  // script text, as a layout gives it
  EXPECT_EQ(vornGesture::GestureManager::managersOf(b.get()).size(), 2u);  // hover and tap, once

  // The button covers x from 100 to 300 and y from 100 to 180, so (150, 120) is inside.
  driver->down(0, 150, 120);
  EXPECT_EQ(b->currentState(), "down");
  advance(50);
  driver->up(0, 150, 120);
  EXPECT_EQ(b->currentState(), "up");
  EXPECT_EQ(functionCalls, 1);
  EXPECT_EQ(scriptCalls, 1);

  // A finger that slides far away is no longer a tap and shows "up" again.
  driver->down(0, 150, 120);
  // y = 400 is 220 below the button's lower edge. The state returns to "up" during the move,
  // before the finger is lifted.
  driver->move(0, 150, 400);
  EXPECT_EQ(b->currentState(), "up");
  driver->up(0, 150, 400);
  EXPECT_EQ(functionCalls, 1);

  // Hover samples close together begin a hover; one outside ends it.
  driver->hover(150, 120);
  advance(30);
  driver->hover(152, 121);
  EXPECT_EQ(b->currentState(), "hover");
  advance(30);
  driver->hover(900, 1500);
  EXPECT_EQ(b->currentState(), "up");

  b->setEnabled(false);
  // The counter stays at the 1 left by the first tap, and the attempt must not move the state out
  // of "disabled".
  driver->tap(150, 120);
  EXPECT_EQ(functionCalls, 1);
  EXPECT_EQ(b->currentState(), "disabled");
}

}  // namespace
