// The store's panels as layout elements: their tags are provided to the
// layout builder, and the layout's attributes reach them by name.

#include <gtest/gtest.h>

#include "app/shell/ApplicationViews.h"
#include "app/store/StoreViews.h"
#include "app/store/ThemeContentVBox.h"
#include "app/store/ThemeVBox.h"
#include "engine/layout/UITemplate.h"
#include "platform/core/tests/TestWorld.h"

namespace {

using kestrova::app::ApplicationViews;
using platform::Value;

// Needs no stage, server or parsed layout: the panels are made straight from their tags and their
// fields read back.
class StoreViewsTest : public platform::test::TestWorld {};

TEST_F(StoreViewsTest, TheListTagsMakeTheirPanelsAndTakeTheirAttributesByName) {
  // Providing comes before registerAll, whose returned list of missing tags is checked next.
  kestrova::app::StoreViews::provide();
  auto missing = ApplicationViews::registerAll();
  // Only these three tags are looked for, so other tags in the list do not fail the test.
  for (const char* tag : {"VBox", "ThemeVBox", "ThemeContentVBox"})
    EXPECT_EQ(std::count(missing.begin(), missing.end(), tag), 0) << tag;
  // name2class returns a factory, called at once; a panel of another type casts to null and stops
  // the test before it is dereferenced.
  auto list = std::dynamic_pointer_cast<kestrova::app::VBox>(tarvine::UITemplate::name2class("VBox")());
  ASSERT_TRUE(list);
  list->setProperty("textfieldHeight", Value(36));
  // Given as text, unlike its neighbours: "16" must arrive as the number 16.
  list->setProperty("gapWidth", Value("16"));
  list->setProperty("HNum", Value(4));
  EXPECT_EQ(list->textfieldHeight, 36);
  EXPECT_EQ(list->gapWidth, 16);
  EXPECT_EQ(list->HNum, 4);
  auto themes = std::dynamic_pointer_cast<kestrova::app::ThemeVBox>(tarvine::UITemplate::name2class("ThemeVBox")());
  ASSERT_TRUE(themes);
  themes->setProperty("separationHeight", Value(60));
  EXPECT_EQ(themes->separationHeight, 60);
  auto contents = std::dynamic_pointer_cast<kestrova::app::ThemeContentVBox>(
      tarvine::UITemplate::name2class("ThemeContentVBox")());
  ASSERT_TRUE(contents);
  // Differs from the 60 given to the other theme panel, so each reads back its own value.
  contents->setProperty("separationHeight", Value(50));
  EXPECT_EQ(contents->separationHeight, 50);
}

}  // namespace
