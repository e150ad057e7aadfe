/*
 * Checks styling, measuring, anchor layout, buttons, headers, panel screens and the mobile theme.
 * Most tests build controls, add them to the root of the UiStage fixture and read sizes and
 * positions back. Reaching the stage styles and measures a control at once, while content changed
 * afterwards is laid out by turn(). The theme test needs no controls: it sets the screen values in
 * Capabilities and reads the numbers the theme derives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UiStage.h"
#include "platform/scene/Quad.h"
#include "platform/scene/TouchDriver.h"
#include "platform/ui/AnchorLayout.h"
#include "platform/ui/AnchorLayoutData.h"
#include "platform/ui/Button.h"
#include "platform/ui/Header.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/MobileTheme.h"
#include "platform/ui/PanelScreen.h"
#include "platform/ui/ToggleButton.h"

namespace {

using platform::ui::AnchorLayout;
using platform::ui::AnchorLayoutData;
using platform::ui::Button;
using platform::ui::Control;
using platform::ui::Header;
using platform::ui::LayoutGroup;
using platform::ui::PanelScreen;

class ControlTest : public uitest::UiStage {};

// A theme with one style per key and per name, recording what it styled.
class RecordingTheme : public platform::ui::Theme {
 public:
  // One entry per style function run, in call order, so both the order and repeats can be checked.
  std::vector<std::string> styled;

 protected:
  // The lambdas keep a pointer to this theme, which holds the providers they are stored in.
  void initializeStyleProviders() override {
    auto& buttons = getStyleProviderFor("Button");
    buttons.setDefaultStyleFunction([this](Control&) { styled.push_back("button default"); });
    buttons.setFunctionForStyleName("a", [this](Control&) { styled.push_back("button a"); });
    buttons.setFunctionForStyleName("b", [this](Control&) { styled.push_back("button b"); });
  }
};

TEST_F(ControlTest, StylesComeFromTheInstalledThemeOnceWhenTheControlFirstReachesTheStage) {
  auto theme = std::make_shared<RecordingTheme>();
  platform::ui::Theme::install(theme);
  auto plain = std::make_shared<Button>();
  auto named = std::make_shared<Button>();
  // Added in the order b, x, a: the expected result follows this list, not the order of
  // registration, and x, which has no function, is passed over.
  named->addStyleName("b");
  named->addStyleName("x");
  named->addStyleName("a");
  auto toggle = std::make_shared<platform::ui::ToggleButton>();  // its own key: nothing registered
  // Neither making a control nor naming its styles runs a style function.
  EXPECT_TRUE(theme->styled.empty());
  root->addChild(plain);
  root->addChild(named);
  root->addChild(toggle);
  EXPECT_EQ(theme->styled, (std::vector<std::string>{"button default", "button b", "button a"}));
  // Leaving the stage and coming back must not style the button again, so the count stays at 3.
  root->removeChild(plain);
  root->addChild(plain);
  EXPECT_EQ(theme->styled.size(), 3u);
  EXPECT_TRUE(plain->isInitialized());
}

TEST_F(ControlTest, ExplicitSizesStayMeasuredSizesRespectMinimumsAndResizeIsDispatched) {
  auto group = std::make_shared<LayoutGroup>();
  int resizes = 0;
  group->on(Control::RESIZE, [&](platform::Event&) { ++resizes; });
  group->setMinWidth(50);
  group->addChild(std::make_shared<platform::Quad>(30, 80));
  root->addChild(group);
  EXPECT_DOUBLE_EQ(group->width(), 50);  // measured 30, raised to the minimum
  EXPECT_DOUBLE_EQ(group->height(), 80);
  // The first measuring counts as one resize, though width and height both change.
  EXPECT_EQ(resizes, 1);
  group->setWidth(200);
  EXPECT_DOUBLE_EQ(group->width(), 200);
  EXPECT_EQ(resizes, 2);
  // Wider than the explicit 200, so a group that took its measured width would grow and dispatch a
  // third resize.
  group->addChild(std::make_shared<platform::Quad>(300, 10));
  turn();  // the new child is laid out on the next turn
  EXPECT_DOUBLE_EQ(group->width(), 200);  // explicit
  EXPECT_EQ(resizes, 2);
}

TEST_F(ControlTest, AnchorLayoutPlacesAndSizesControlsByTheirLayoutData) {
  auto group = std::make_shared<LayoutGroup>();
  group->setLayout(std::make_shared<AnchorLayout>());
  group->setSize(400, 300);
  struct Case {
    AnchorLayoutData data;
    double x, y, w, h;
  };
  auto centred = AnchorLayoutData();
  // Offsets from the centred position: x is (400 - 60) / 2 + 10 = 180, y is (300 - 40) / 2 - 20 =
  // 110.
  centred.horizontalCenter = 10;
  centred.verticalCenter = -20;
  auto percent = AnchorLayoutData();
  // Half of 400 makes the child 200 wide; the bottom anchor puts its 40 of height at y 260.
  percent.percentWidth = 50;
  percent.bottom = 0;
  // The four numbers run top, right, bottom, left: (10, 20, 30, 40) gives x 40 and y 10, and
  // leaves 400 - 40 - 20 = 340 by 300 - 10 - 30 = 260. With only top 5 and right 6 set, the child
  // keeps its 60 by 40 and lands at x 334.
  const std::vector<Case> cases = {
      {AnchorLayoutData::pinned(0), 0, 0, 400, 300},
      {AnchorLayoutData(10, 20, 30, 40), 40, 10, 340, 260},
      {AnchorLayoutData(5, 6, AnchorLayoutData::kUnset, AnchorLayoutData::kUnset), 400 - 6 - 60, 5, 60, 40},
      {centred, (400 - 60) / 2.0 + 10, (300 - 40) / 2.0 - 20, 60, 40},
      {percent, 7, 300 - 40, 200, 40},  // no horizontal anchor: x stays
      {AnchorLayoutData(), 7, 8, 60, 40},  // every anchor unset: left alone
  };
  std::vector<std::shared_ptr<LayoutGroup>> children;
  for (const Case& c : cases) {
    auto child = std::make_shared<LayoutGroup>();
    child->setSize(60, 40);
    // No anchored axis below ends at 7 or 8, so finding these values shows that the layout left
    // that axis alone.
    child->setPosition(7, 8);
    child->setLayoutData(std::make_shared<AnchorLayoutData>(c.data));
    group->addChild(child);
    children.push_back(child);
  }
  root->addChild(group);
  for (size_t i = 0; i < cases.size(); ++i) {
    // Names the case by its index when an expectation fails.
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(children[i]->x(), cases[i].x);
    EXPECT_DOUBLE_EQ(children[i]->y(), cases[i].y);
    EXPECT_DOUBLE_EQ(children[i]->width(), cases[i].w);
    EXPECT_DOUBLE_EQ(children[i]->height(), cases[i].h);
  }
}

TEST_F(ControlTest, ButtonMeasuresAtLeastItsSkinAndMinimumTriggersOverItsTouchArea) {
  auto button = std::make_shared<Button>();
  button->setDefaultSkin(std::make_shared<platform::Quad>(114, 114, 0xFFFFFF));
  button->setMinWidth(100);
  button->setMinHeight(100);
  // The touch area exceeds the 114 of the button by 86, which is 43 on each side: a tap 30 outside
  // the corner still triggers, one 60 outside doesn't.
  button->setMinTouchWidth(200);
  button->setMinTouchHeight(200);
  button->setPosition(300, 300);
  int triggered = 0;
  button->on(Button::TRIGGERED, [&](platform::Event&) { ++triggered; });
  root->addChild(button);
  // The skin's 114 wins over the minimum of 100.
  EXPECT_DOUBLE_EQ(button->width(), 114);
  EXPECT_DOUBLE_EQ(button->height(), 114);
  EXPECT_DOUBLE_EQ(button->defaultSkin()->width(), 114);

  platform::TouchDriver finger(*graph->stage());
  finger.tap(300 + 57, 300 + 57);
  finger.tap(300 - 30, 300 - 30);  // outside the button, inside its touch area
  finger.tap(300 - 60, 300 - 60);  // outside both
  EXPECT_EQ(triggered, 2);
}

TEST_F(ControlTest, HeaderMeasuresPaddingsAroundItsTitleAndAddsTheStatusBarOnlyWhereItIsDrawnUnder) {
  auto header = std::make_shared<Header>();
  header->setPadding(10);
  header->setMinHeight(90);
  header->setUseExtraPaddingForOSStatusBar(true);
  root->addChild(header);
  EXPECT_DOUBLE_EQ(header->height(), 90);  // 20 of padding, no title: the minimum
  EXPECT_DOUBLE_EQ(Header::statusBarPadding(), 0);  // the viewport leaves the bar out

  // From here on the header is drawn under the status bar, so the padding is no longer 0.
  makeGraph(0);
  auto fullScreen = std::make_shared<Header>();
  fullScreen->setMinHeight(90);
  fullScreen->setUseExtraPaddingForOSStatusBar(true);
  root->addChild(fullScreen);
  EXPECT_DOUBLE_EQ(Header::statusBarPadding(), 40);  // 20 points at 326 dpi
  // The status bar's 40 fits within the minimum height instead of being added to it, which would
  // give 130.
  EXPECT_DOUBLE_EQ(fullScreen->height(), 90);
  fullScreen->setTitle("标题");
  // 60 of padding and 40 of status bar put the title at y 100, so with a title in it the header
  // must be higher than 100.
  fullScreen->setPaddingTop(60);
  turn();
  EXPECT_GT(fullScreen->height(), 100);
  EXPECT_DOUBLE_EQ(fullScreen->titleField()->y(), 100);

  // Only the OS string changes, and the status bar padding drops to 0 on the same stage.
  platform::Capabilities::setOs("Linux 6.1");
  EXPECT_DOUBLE_EQ(Header::statusBarPadding(), 0);
}

// Left items from the left padding, centre items as one centred row, each
// centred vertically between the paddings; the tallest item sets the height
// above the minimum; replaced items leave the header.
TEST_F(ControlTest, HeaderLaysItsLeftAndCentreItemsOut) {
  auto header = std::make_shared<Header>();
  header->setPadding(10);
  header->setGap(5);
  header->setMinHeight(90);
  header->setWidth(750);
  auto close = std::make_shared<platform::Quad>(40, 40);
  auto logo = std::make_shared<platform::Quad>(100, 30);
  auto badge = std::make_shared<platform::Quad>(20, 20);
  header->setLeftItems({close});
  header->setCenterItems({logo, badge});
  root->addChild(header);
  turn();
  EXPECT_DOUBLE_EQ(header->height(), 90);
  EXPECT_DOUBLE_EQ(close->x(), 10);
  // The paddings leave 90 - 20 = 70 of height: an item 40 high starts at 10 + (70 - 40) / 2 = 25,
  // the logo of 30 at 30 and the badge of 20 at 35.
  EXPECT_DOUBLE_EQ(close->y(), 25);
  // The centre row is 100 + 5 + 20 = 125 wide, so the logo starts at 312.5 and the badge 105
  // further on, at 417.5.
  EXPECT_DOUBLE_EQ(logo->x(), (750 - 125) / 2.0);
  EXPECT_DOUBLE_EQ(logo->y(), 30);
  EXPECT_DOUBLE_EQ(badge->x(), (750 - 125) / 2.0 + 105);
  EXPECT_DOUBLE_EQ(badge->y(), 35);

  // 120 plus both paddings of 10 makes 140, above the minimum of 90.
  auto tall = std::make_shared<platform::Quad>(40, 120);
  header->setLeftItems({tall});
  turn();
  EXPECT_EQ(close->parent(), nullptr);
  EXPECT_DOUBLE_EQ(header->height(), 140);
  EXPECT_DOUBLE_EQ(tall->x(), 10);
  EXPECT_DOUBLE_EQ(tall->y(), 10);
}

TEST_F(ControlTest, PanelScreenLaysItsContentBelowItsHeaderAndAnUntitledUnstyledHeaderTakesNoRoom) {
  auto screen = std::make_shared<PanelScreen>();
  screen->setSize(750, 1294);
  screen->setLayout(std::make_shared<AnchorLayout>());
  auto content = std::make_shared<LayoutGroup>();
  // Pinned to all four edges, so the content's y and height show directly how much room the header
  // takes.
  content->setLayoutData(std::make_shared<AnchorLayoutData>(AnchorLayoutData::pinned(0)));
  screen->addChild(content);
  root->addChild(screen);
  ASSERT_TRUE(screen->header());
  EXPECT_TRUE(screen->header()->hasStyleName(PanelScreen::DEFAULT_CHILD_STYLE_NAME_HEADER));
  EXPECT_DOUBLE_EQ(screen->header()->height(), 0);
  EXPECT_DOUBLE_EQ(content->y(), 0);
  EXPECT_DOUBLE_EQ(content->height(), 1294);

  screen->header()->setMinHeight(90);
  // The header's height is part of the screen's content insets, so the screen itself has to lay
  // out again.
  screen->invalidate();
  turn();
  EXPECT_DOUBLE_EQ(content->y(), 90);
  EXPECT_DOUBLE_EQ(content->height(), 1294 - 90);
  // The header is a child of the screen but not a layout item; only the content is counted.
  EXPECT_EQ(screen->layoutItems().size(), 1u);
}

TEST_F(ControlTest, MobileThemeScalesWithTheScreenDensity) {
  struct Case {
    double dpi;
    int x, y;
    double scale;
    int grid, gutter;
  };
  // At 401 dpi the scale is about 1.23: 114 becomes 140.2 and rounds to 140, 11 becomes 13.5 and
  // rounds to 14. The last screen is 2560 pixels across its diagonal, about 9.7 inches at 264 dpi,
  // so it is measured against 264 and keeps a scale of 1.
  const std::vector<Case> cases = {
      {326, 750, 1334, 1.0, 114, 11},
      {401, 1242, 2208, 401.0 / 326, 140, 14},
      {264, 1536, 2048, 1.0, 114, 11},  // a tablet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    // The screen values must be set before the theme is made, since its constructor works out the
    // scale and sizes.
    platform::Capabilities::setScreenDPI(c.dpi);
    platform::Capabilities::setScreenResolution(c.x, c.y);
    platform::ui::MobileTheme theme;
    EXPECT_DOUBLE_EQ(theme.scale(), c.scale);
    EXPECT_EQ(theme.gridSize(), c.grid);
    EXPECT_EQ(theme.smallGutterSize(), c.gutter);
    EXPECT_DOUBLE_EQ(platform::ui::MobileTheme(false).scale(), 1);
  }
  // The two values lie on either side of the border: the half itself goes up, anything just below
  // it goes down.
  EXPECT_EQ(platform::ui::MobileTheme::roundHalfUp(89.5), 90);
  EXPECT_EQ(platform::ui::MobileTheme::roundHalfUp(89.49), 89);
}

}  // namespace
