#include <gtest/gtest.h>

#include <memory>

#include "AppStage.h"
#include "app/shell/QorMobileTheme.h"
#include "platform/scene/Quad.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/Sprite.h"
#include "platform/scene/classic/Stage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Header.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PanelScreen.h"
#include "platform/ui/ToggleButton.h"

namespace {

using kestrova::app::QorMobileTheme;
namespace ui = platform::ui;

class QorMobileThemeTest : public apptest::AppStage {
 protected:
  void SetUp() override {
    AppStage::SetUp();
    nativeStage = std::make_shared<platform::classic::Stage>(750, 1334);
    graph = std::make_shared<platform::SceneGraph>(nativeStage, platform::Rectangle(0, 40, 750, 1294));
    root = std::make_shared<platform::Sprite>();
    graph->setRoot(root);
  }
  template <class T>
  std::shared_ptr<T> styled(std::shared_ptr<T> control, const char* styleName = nullptr) {
    if (styleName) control->setStyleName(styleName);
    root->addChild(control);
    return control;
  }
  static uint32_t skinColor(const platform::DisplayObjectRef& skin) {
    auto quad = std::dynamic_pointer_cast<platform::Quad>(skin);
    return quad ? quad->color() : 0xDEADBEEF;
  }
  std::shared_ptr<platform::classic::Stage> nativeStage;
  std::shared_ptr<platform::SceneGraph> graph;
  std::shared_ptr<platform::Sprite> root;
};

TEST_F(QorMobileThemeTest, SizesFollowTheScreenDensity) {
  auto theme = QorMobileTheme::create();
  EXPECT_EQ(ui::Theme::current(), theme.get());
  EXPECT_EQ(theme->headerHeight, 90);
  EXPECT_EQ(theme->footerHeight, 100);
  platform::Capabilities::setScreenResolution(1242, 2208);
  platform::Capabilities::setScreenDPI(401);
  auto plus = QorMobileTheme::create();
  EXPECT_EQ(plus->headerHeight, 111);  // 90 x 401 / 326 = 110.7
  EXPECT_EQ(plus->footerHeight, 123);
  EXPECT_EQ(plus->gridSize(), 140);
}

TEST_F(QorMobileThemeTest, TheRedHeaderIsAtLeastHeaderHeightAndPaddedForTheStatusBar) {
  QorMobileTheme::create();
  auto header = styled(std::make_shared<ui::Header>(), QorMobileTheme::KSV_HEADER);
  EXPECT_DOUBLE_EQ(header->height(), 90);
  EXPECT_GE(header->width(), 90);
  EXPECT_EQ(skinColor(header->backgroundSkin()), 0xFF5F67u);
  EXPECT_TRUE(header->useExtraPaddingForOSStatusBar());
  EXPECT_DOUBLE_EQ(header->paddingLeft(), 11);
  EXPECT_DOUBLE_EQ(header->titleTextFormat().size, 30);
}

TEST_F(QorMobileThemeTest, PlainHeadersAndScreenHeadersAreLeftUnstyled) {
  QorMobileTheme::create();
  traces.clear();
  auto plain = styled(std::make_shared<ui::Header>());
  EXPECT_FALSE(plain->backgroundSkin());
  EXPECT_DOUBLE_EQ(plain->minHeight(), 0);
  EXPECT_EQ(traces, std::vector<std::string>{""});

  auto screen = std::make_shared<ui::PanelScreen>();
  screen->setSize(750, 1294);
  root->addChild(screen);
  ASSERT_TRUE(screen->header());
  EXPECT_FALSE(screen->header()->backgroundSkin());
  EXPECT_DOUBLE_EQ(screen->header()->height(), 0);
  EXPECT_FALSE(screen->backgroundSkin());  // panel screens keep only the scroller settings
  EXPECT_EQ(screen->scrollBarDisplayMode(), "float");
}

TEST_F(QorMobileThemeTest, TabsAreWhiteUnpaddedSquaresAndTheFooterIsHeaderHigh) {
  QorMobileTheme::create();
  for (std::shared_ptr<ui::Button> tab : {std::make_shared<ui::Button>(),
                                          std::shared_ptr<ui::Button>(std::make_shared<ui::ToggleButton>())}) {
    styled(tab, QorMobileTheme::KSV_TAB_BUTTON);
    EXPECT_GE(tab->width(), 100);
    EXPECT_GE(tab->height(), 100);
    EXPECT_DOUBLE_EQ(tab->width(), tab->height());
    EXPECT_EQ(skinColor(tab->defaultSkin()), 0xFFFFFFu);
    EXPECT_DOUBLE_EQ(tab->paddingTop() + tab->paddingLeft() + tab->paddingRight() + tab->paddingBottom(), 0);
    EXPECT_DOUBLE_EQ(tab->minTouchHeight(), 100);
    EXPECT_DOUBLE_EQ(tab->gap(), 11);
  }
  auto footer = styled(std::make_shared<ui::LayoutGroup>(), QorMobileTheme::KSV_FOOTER);
  EXPECT_DOUBLE_EQ(footer->height(), 90);
  EXPECT_EQ(skinColor(footer->backgroundSkin()), 0xFFFFFFu);

  auto top = styled(std::make_shared<ui::Button>(), QorMobileTheme::KSV_TOP_BUTTON);
  EXPECT_DOUBLE_EQ(top->minTouchHeight(), 90);
  EXPECT_DOUBLE_EQ(top->minTouchWidth(), 114);
}

TEST_F(QorMobileThemeTest, PanelsAreLightGreyWithSideGuttersAndBackgroundlessHeaders) {
  QorMobileTheme::create();
  auto panel = std::make_shared<ui::Panel>();
  panel->setSize(600, 800);
  panel->setTitle("面板");
  root->addChild(panel);
  EXPECT_EQ(skinColor(panel->backgroundSkin()), 0xF4F2F2u);
  EXPECT_DOUBLE_EQ(panel->paddingLeft(), 11);
  EXPECT_DOUBLE_EQ(panel->paddingRight(), 11);
  EXPECT_DOUBLE_EQ(panel->paddingTop(), 0);
  ASSERT_TRUE(panel->header());
  EXPECT_FALSE(panel->header()->backgroundSkin());
  EXPECT_GE(panel->header()->height(), 90);
}

}  // namespace
