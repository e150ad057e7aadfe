/*
 * Builds status buttons from a small atlas and two records, drives them by status id, state name
 * and tap, and reads back the icon texture, skin color and stored values. The fixture makes the
 * atlas and records anew for each test, and a button gets both before it goes on stage, where
 * place() sizes it and runs one frame. The last test puts plain buttons in a bar, where selection,
 * the enabled flag and the current state affect one another.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/widgets/ButtonBar.h"
#include "engine/widgets/StatusButton.h"
#include "engine/widgets/tests/WidgetStage.h"

using platform::Value;
using tarvine::Button;
using tarvine::ButtonBar;
using tarvine::StatusButton;

namespace {

class StatusButtonTest : public widgettest::WidgetStage {
 protected:
  void SetUp() override {
    WidgetStage::SetUp();
    atlas = makeAtlas({{"play", 0xFF00FF00},
                       {"play_down", 0xFF008800},
                       {"pause", 0xFFFF0000},
                       {"pause_down", 0xFF880000},
                       {"pause_off", 0xFF444444}});
    // One id is text and the other a number, so lookups meet both types. Only the second record
    // names a disabled texture.
    records = Value::array({
        Value::map({{"statusId", "play"}, {"defaultName", "play"}, {"downName", "play_down"}}),
        Value::map({{"statusId", 2}, {"defaultName", "pause"}, {"downName", "pause_down"}, {"disabledName", "pause_off"}}),
    });
  }

  // The button comes back unplaced, so a test can still set an id before place() builds it.
  std::shared_ptr<StatusButton> make() {
    auto b = std::make_shared<StatusButton>();
    b->setTextureAtlas(atlas);
    b->setDefaultSkinColor(0x101010);
    b->setDownSkinColor(0x202020);
    b->setStatus(records);
    return b;
  }

  platform::TextureAtlasRef atlas;
  Value records;
};

TEST_F(StatusButtonTest, RecordsSupplyTheStateTextures) {
  auto empty = std::make_shared<StatusButton>();
  empty->setRootView(root);
  EXPECT_THROW(empty->initialize(), std::invalid_argument);

  // An id set before the button is built picks its record (compared loosely: "2" == 2).
  auto b = make();
  b->setStatusId(Value("2"));
  place(b, 10, 10, 100, 100);
  EXPECT_EQ(b->icon()->textureName(), "pause");
  // The icon is 20 wide in a button of 100, so its x is (100 - 20) / 2 = 40.
  EXPECT_DOUBLE_EQ(b->icon()->x(), 40);  // centred

  struct Case {
    const char* state;
    const char* texture;
    uint32_t skin;
  };
  // Ending on "up" matters: the redraw check below needs the button already in that state.
  const Case cases[] = {{"down", "pause_down", 0x202020}, {"hover", "pause_down", 0x202020},
                        {"disabled", "pause_off", 0x202020}, {"up", "pause", 0x101010}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    b->setCurrentState(c.state);
    EXPECT_EQ(b->icon()->textureName(), c.texture);  // a record without the name keeps the texture
    EXPECT_EQ(b->skin()->color(), c.skin);
  }
  // The same state again redraws.
  b->skin()->setColor(0xABCDEF);
  b->setCurrentState("up");
  EXPECT_EQ(b->skin()->color(), 0x101010u);
  EXPECT_THROW(b->setCurrentState("bogus"), std::invalid_argument);
}

TEST_F(StatusButtonTest, SwitchingStatusRedrawsInUp) {
  auto b = place(make(), 10, 10, 100, 100);
  EXPECT_EQ(b->icon()->textureName(), "play");  // no id: the first record
  // Leaving "up" first shows that the id change itself resets the state.
  b->setCurrentState("down");
  b->setStatusId(Value(2));
  EXPECT_EQ(b->currentState(), "up");
  EXPECT_EQ(b->icon()->textureName(), "pause");
  // No state uses this color, so finding 0x101010 afterwards proves the skin was drawn again.
  b->skin()->setColor(0xABCDEF);
  b->setStatusId(Value("play"));  // redraws although the state already was "up"
  EXPECT_EQ(b->skin()->color(), 0x101010u);
  EXPECT_EQ(b->icon()->textureName(), "play");

  // An unknown id is stored but keeps the record.
  b->setStatusId(Value("stop"));
  // From here the stored id and the record in use differ; a null id then changes neither the
  // stored "stop".
  EXPECT_EQ(b->statusId().toString(), "stop");
  EXPECT_EQ(b->currentStatus().get("statusId").toString(), "play");
  b->setStatusId(Value(nullptr));
  EXPECT_EQ(b->statusId().toString(), "stop");

  // The same array again, or null, is ignored.
  Value before = b->status();
  b->setStatus(Value(nullptr));
  EXPECT_TRUE(b->status().sameReference(before));
  b->setStatus(before);
  EXPECT_TRUE(b->status().sameReference(before));
}

TEST_F(StatusButtonTest, TapsWhileEnabled) {
  auto b = place(make(), 100, 100, 100, 100);
  int taps = 0;
  // The handler holds taps by reference, so it must not run after the test body ends.
  b->setOnTap(Value::function([&](const platform::ValueList&) {
    ++taps;
    return Value();
  }));
  driver->tap(150, 150);
  EXPECT_EQ(taps, 1);
  b->setEnabled(false);
  EXPECT_DOUBLE_EQ(b->alpha(), 0.3);
  EXPECT_FALSE(b->touchable());
  driver->tap(150, 150);
  EXPECT_EQ(taps, 1);
}

TEST_F(StatusButtonTest, ButtonBarKeepsOneSelected) {
  auto a = place(std::make_shared<Button>(), 0, 0, 50, 50);
  auto b = place(std::make_shared<Button>(), 60, 0, 50, 50);
  auto c = place(std::make_shared<Button>(), 120, 0, 50, 50);
  ButtonBar bar({a, b, c});
  EXPECT_EQ(bar.selectedButton(), nullptr);
  bar.setSelectedButtonState();  // nothing selected: nothing happens

  // Disabled beforehand to show that selecting turns the flag back on, while the selected button
  // still takes no touches.
  a->setEnabled(false);
  bar.setSelectedButton(a);
  EXPECT_TRUE(a->enabled());
  EXPECT_EQ(a->currentState(), "down");
  EXPECT_FALSE(a->touchable());

  b->setEnabled(false);
  a->setEnabled(false);  // the selected one disabled meanwhile
  bar.setSelectedButton(b);
  EXPECT_EQ(a->currentState(), "disabled");  // back to what its flag says
  EXPECT_FALSE(a->touchable());
  EXPECT_EQ(b->currentState(), "down");
  EXPECT_TRUE(b->enabled());

  b->setCurrentState("up");
  bar.setSelectedButtonState();
  EXPECT_EQ(b->currentState(), "down");

  // Selecting null releases b, which selection had enabled, so it returns to "up" and touchable.
  // The bar keeps its three buttons.
  bar.setSelectedButton(nullptr);
  EXPECT_EQ(b->currentState(), "up");
  EXPECT_TRUE(b->touchable());
  EXPECT_EQ(bar.selectedButton(), nullptr);
  EXPECT_EQ(bar.buttons.size(), 3u);
}

}  // namespace
