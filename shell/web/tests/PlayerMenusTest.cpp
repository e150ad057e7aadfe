// The control overlay's menus on their own, over a recording stand-in of
// the overlay's narrow side: what opening, switching and closing ask of
// the bars, and what each row does.

#include <gtest/gtest.h>

#include "shell/web/PlayerMenus.h"
#include "shell/web/tests/PlayerHostRecorder.h"

namespace kestrova::shell::testing {
namespace {

using Asked = std::vector<std::string>;

class PlayerMenusTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    host = std::make_unique<PlayerHostRecorder>(platform::native::Rect{0, 20, 375, 375.0 / 16 * 9});
    menus = std::make_unique<PlayerMenus>(*host);
    menus->addExpandTableView();
  }
  void TearDown() override {
    menus.reset();
    host.reset();
    PlayerTest::TearDown();
  }
  bool panelShown(int index) const { return !menus->expandViewArray()[static_cast<size_t>(index)]->isHidden(); }

  std::unique_ptr<PlayerHostRecorder> host;
  std::unique_ptr<PlayerMenus> menus;
};

TEST_F(PlayerMenusTest, OpeningHoldsTheBarsSwitchingKeepsThemAndClosingBringsTheirHideBack) {
  host->showing = true;
  menus->showTableView(0);
  EXPECT_FALSE(menus->isExpand()) << "no menu opens while the bars fade";
  EXPECT_EQ(host->take(), Asked{});
  host->showing = false;

  struct Step {
    const char* what;
    int open;
    Asked asked;
    bool expanded;
    int shown;  // the panel shown once the fades have run, or -1
  };
  const Step steps[] = {
      {"open the definitions", 0, {"cancelDelayedHide"}, true, 0},
      {"switch to the sizes", 2, {"cancelDelayedHide"}, true, 2},
      {"the open one again closes it", 2, {"hideControlLater"}, false, -1},
      {"open more", 1, {"cancelDelayedHide"}, true, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    menus->showTableView(s.open);
    EXPECT_EQ(host->take(), s.asked);
    EXPECT_EQ(menus->isExpand(), s.expanded);
    advance(400);
    EXPECT_FALSE(menus->isExpanding());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(panelShown(i), i == s.shown) << i;
  }
  menus->waitAndHideTableView();
  EXPECT_EQ(host->take(), Asked{"hideControlLater"});
  advance(400);
  EXPECT_FALSE(panelShown(1));
}

TEST_F(PlayerMenusTest, EachRowDoesItsOwnThing) {
  menus->updateFormat({"normal", "high"}, "normal");
  EXPECT_EQ(menus->currentFormat(), "normal");
  auto rows = [this](int menu) { return menus->expandViewControllerArray()[static_cast<size_t>(menu)]->rows(); };

  // Gestures off and on again: the pan recognizer follows, the row's name flips.
  menus->rowChosen(1, 0);
  EXPECT_EQ(host->take(), (Asked{"detachPan", "hideControlLater"}));
  EXPECT_TRUE(host->panDisabled);
  EXPECT_EQ(rows(1)[0], "启用手势");
  menus->rowChosen(1, 0);
  EXPECT_EQ(host->take(), (Asked{"attachPan", "hideControlLater"}));
  EXPECT_FALSE(host->panDisabled);
  EXPECT_EQ(rows(1)[0], "禁用手势");

  // The gesture help pauses a playing video under a cover, and plays it
  // again when closed if the user wanted it to play.
  host->video->playing = true;
  menus->rowChosen(1, 1);
  EXPECT_EQ(host->take(), (Asked{"pauseButtonTapped", "hideControlLater"}));
  ASSERT_TRUE(menus->gestureInfoView());
  EXPECT_EQ(menus->gestureInfoView()->frame(), host->overlayBounds());
  EXPECT_EQ(menus->gestureInfoView()->superview(), host->controls().mediaControl);
  host->video->playing = false;
  host->toPlay = true;
  menus->gestureHelpClosed();
  EXPECT_EQ(host->take(), Asked{"readPlaying"});
  EXPECT_FALSE(menus->gestureInfoView());
  EXPECT_EQ(host->video->plays, 1);

  // Screen size and definition reach the video; the same definition again does not.
  menus->rowChosen(2, 1);
  EXPECT_EQ(host->video->screenSize(), 1);
  EXPECT_EQ(menus->currentSize(), 1);
  EXPECT_EQ(host->controls().screenSizeButton->title(), "16:9");
  menus->rowChosen(0, 0);
  EXPECT_EQ(host->video->definition(), 0) << "the definition playing already";
  EXPECT_EQ(host->controls().definitionButton->title(), "normal");
  menus->rowChosen(0, 1);
  EXPECT_EQ(menus->currentFormat(), "high");
  EXPECT_EQ(host->video->definition(), 1);
  EXPECT_EQ(host->controls().definitionButton->title(), "high");
  EXPECT_EQ(host->take(), (Asked{"hideControlLater", "hideControlLater", "hideControlLater"}));
}

}  // namespace
}  // namespace kestrova::shell::testing
