// The theme list (featured blocks and the paged "more" grid from one
// request) and a theme's contents (scenes and characters painted once into
// a bitmap of their own, freed when the theme closes) over the stand-in's
// store, with their pictures at both screen profiles.

#include <gtest/gtest.h>

#include "StoreStage.h"
#include "app/store/StoreRequests.h"
#include "app/store/ThemeContentVBox.h"
#include "app/store/ThemeVBox.h"
#include "platform/scene/ImageCompare.h"

namespace {

using kestrova::app::Box;
using kestrova::app::Item;
using kestrova::app::ItemBoxRef;
using kestrova::app::StoreRequests;
using kestrova::app::ThemeContentVBox;
using kestrova::app::ThemeVBox;
using platform::TouchPhase;

// n counts from 1: the list's first record is themeId(1).
std::string themeId(int n) { return samplegen::storeId(samplegen::THEME_PREFIX, n); }

// A missing block passes as painted, because a theme may lack one kind. Callers must therefore
// check separately that the reply has been laid out at all.
bool painted(const ItemBoxRef& block) {
  if (!block) return true;
  for (const auto& item : block->itemVector)
    if (item->loadState != Item::LOADED) return false;
  return true;
}

class ThemeTest : public storetest::StoreStage {
 protected:
  std::shared_ptr<ThemeVBox> openThemes() {
    auto list = place(std::make_shared<ThemeVBox>(), "zhutiBox");
    list->separationHeight = std::ceil(60 * scale);
    // Asks for 30 while requestNum is 24: the two featured rows take 3 + 3 records, which leaves
    // 24 for the grid.
    list->url = StoreRequests::list("theme", 0, 30);
    list->HNum = 3;
    list->requestNum = 24;
    list->aspectRatio = 0.564;
    list->setBitmapData(band);
    list->show();
    list->init();
    // itemBox is tested first because listPainted dereferences it. This is EXPECT and not ASSERT
    // since a fatal assertion cannot leave a function that returns a value.
    EXPECT_TRUE(advanceUntil([&] { return list->itemBox && listPainted(*list); }));
    return list;
  }
  // Looks only at the rows from topLine to buttomLine; cells outside them may still be unloaded.
  // Row 2, column 1 of 3 is child 7, and a place past the last record gives null and is passed
  // over.
  static bool listPainted(const ThemeVBox& list) {
    if (!painted(list.hotItemBox) || !painted(list.newItemBox)) return false;
    for (int row = list.topLine; row <= list.buttomLine; ++row)
      for (int c = 0; c < list.HNum; ++c) {
        auto item = list.itemBox->getChildAt(static_cast<unsigned>(row * list.HNum + c));
        if (item && item->loadState != Item::LOADED) return false;
      }
    return true;
  }
  // Places the panel without loading anything, so a test can hold the reply back first or open
  // several themes in the same panel.
  std::shared_ptr<ThemeContentVBox> contents() {
    auto panel = place(std::make_shared<ThemeContentVBox>(), "zhutiContentBox");
    panel->separationHeight = std::ceil(60 * scale);
    return panel;
  }
  // The wait needs panel->bitmap as well, since before the reply both blocks are null and would
  // pass as painted. A failed ASSERT here returns from this helper only; the calling test goes on.
  void openTheme(const std::shared_ptr<ThemeContentVBox>& panel, int n) {
    panel->url = StoreRequests::themeContent(themeId(n));
    panel->show();
    panel->init();
    ASSERT_TRUE(advanceUntil([&] {
      return panel->bitmap && painted(panel->sceneItemBox) && painted(panel->materialsItemBox);
    }));
  }
  std::shared_ptr<storetest::EventLog> listen(Box& panel) {
    auto log = std::make_shared<storetest::EventLog>();
    log->listen(panel, {Box::EVENT_ADD_MATERIAL, ThemeVBox::EVENT_OPEN_THEME, Box::EVENT_RESUME_PLAYER});
    return log;
  }
  // A point inside a block's cell, in stage pixels.
  platform::Point inCell(const Box& panel, const kestrova::app::ItemContainerRef& block, unsigned n) const {
    auto item = block->getChildAt(n);
    // The panel's y is part of the sum, so the point is right only for the current scroll position
    // and must be taken again after a scroll. No panel x is added: the panel is taken to start at
    // the left edge.
    return platform::Point(block->x + item->x + 40, panel.nativePanel->y() + block->y + item->y + 40);
  }
};

TEST_F(ThemeTest, TheListHasTwoCaptionedFeaturedRowsThenTheRestFromOneRequest) {
  auto list = openThemes();
  // (1080 - 24) / 3 - 16 = 336; 336 x 0.564 + 72 - 18 = 243.5.
  EXPECT_EQ(list->ItemWidth, 336);
  EXPECT_EQ(list->ItemHeight, 244);
  // Each caption is 60 high with its block right below it, and 32 pixels part a block from the
  // next caption: 10 + 60 = 70, 70 + 244 + 32 = 346, 346 + 60 = 406, and so on down to the grid at
  // 742.
  EXPECT_EQ(list->hotSeparation->y(), 10);
  EXPECT_EQ(list->hotItemBox->y, 70);
  EXPECT_EQ(list->newSeparation->y(), 70 + 244 + 32);
  EXPECT_EQ(list->newItemBox->y, 346 + 60);
  EXPECT_EQ(list->moreSeparation->y(), 406 + 244 + 32);
  EXPECT_EQ(list->itemBox->y, 682 + 60);
  EXPECT_EQ(list->bitmap->y(), 0);
  EXPECT_EQ(list->hotItemBox->numChildren(), 3u);
  EXPECT_EQ(list->hotItemBox->getChildAt(0)->id, themeId(1));
  EXPECT_EQ(list->newItemBox->getChildAt(0)->id, themeId(4));
  EXPECT_EQ(list->dataArray.length(), 30u);  // the one request asks for 30
  EXPECT_EQ(list->itemBox->getChildAt(0)->id, themeId(7));
  EXPECT_EQ(list->hotSeparation->textField()->text(), "热门");
  EXPECT_EQ(list->moreSeparation->textField()->text(), "更多");
  // Leaves time for a second request to show up before they are counted.
  settle(300);
  EXPECT_EQ(requests("/storelist/getList"), 1u);
  // A reply with as many records as were asked for does not mark the end of the list.
  EXPECT_FALSE(list->loadFinished);
}

TEST_F(ThemeTest, ATapOnAThemeOpensItWithItsWholeTitleAndCaptionsPickNothing) {
  auto list = openThemes();
  auto log = listen(*list);
  auto at = inCell(*list, list->hotItemBox, 1);
  tap(at.x, at.y);
  ASSERT_EQ(log->count(ThemeVBox::EVENT_OPEN_THEME), 1u);
  EXPECT_EQ(log->data[0].get("key").toString(), themeId(2));
  EXPECT_EQ(log->data[0].get("title").toString(), samplegen::storeTitle(samplegen::THEME_PREFIX, 2));
  at = inCell(*list, list->itemBox, 1);
  tap(at.x, at.y);
  ASSERT_EQ(log->count(ThemeVBox::EVENT_OPEN_THEME), 2u);
  // Another listened event follows the open event of a tap, so the open event is the last but one
  // in the log. Child 1 of the grid is theme 8 because the grid starts at theme 7.
  EXPECT_EQ(log->data[log->types.size() - 2].get("key").toString(), themeId(8));
  // Clearing types is enough for count; data keeps its older entries, so the two no longer line up
  // from here on.
  log->types.clear();
  tap(500, list->nativePanel->y() + list->newSeparation->y() + 20);
  // at.y still lies within a grid row, so this tap misses only by its x, in the padding at the
  // right edge.
  tap(kWidth - 5, at.y);
  EXPECT_EQ(log->count(ThemeVBox::EVENT_OPEN_THEME), 0u);
}

TEST_F(ThemeTest, ScrollingBackToTheTopPaintsTheFeaturedBlocksAgain) {
  auto list = openThemes();
  // Down, then pulled back past the top.
  touch(TouchPhase::Began, 1000, panelTop() + 900);
  frame();
  touch(TouchPhase::Moved, 1000, panelTop() + 400);
  frame();
  touch(TouchPhase::Ended, 1000, panelTop() + 400);
  frame(200);
  advance(20);
  // Lets paints under way finish, so that they cannot cover the black put into the band next.
  settle();
  // Wipes the top 300 rows of the band, where the hot block lies. A pixel there that is not black
  // at the end proves a new paint, not a leftover.
  band->fillRect(platform::Rectangle(0, 0, kWidth, 300), 0xFF000000);
  touch(TouchPhase::Began, 1000, panelTop() + 100);
  frame();
  // The finger goes 800 pixels down after only 500 up, so the list is pulled past its top and has
  // to come back to rest at row 0.
  touch(TouchPhase::Moved, 1000, panelTop() + 900);
  frame();
  touch(TouchPhase::Ended, 1000, panelTop() + 900);
  frame(200);
  advance(20);
  ASSERT_TRUE(advanceUntil([&] { return listPainted(*list); }));
  EXPECT_EQ(list->showingLine, 0);
  EXPECT_EQ(list->bitmap->y(), 0);
  // The sample lies at y 70 + 60 = 130, inside the wiped rows. getPixel leaves the alpha out, so
  // black reads as 0.
  EXPECT_NE(band->getPixel(static_cast<int>(list->hotItemBox->x + 100), static_cast<int>(list->hotItemBox->y + 60)),
            0x000000u);
}

TEST_F(ThemeTest, AThemesContentsShowScenesThenCharactersAndATapAddsOne) {
  auto panel = contents();
  openTheme(panel, 1);
  ASSERT_TRUE(panel->sceneItemBox && panel->materialsItemBox);
  EXPECT_EQ(panel->sceneItemBox->numChildren(), 3u);
  EXPECT_EQ(panel->materialsItemBox->numChildren(), 4u);
  // Scene cells: floor(1056 / 3 - 16) = 336 wide, floor(336 x 0.564 + 72) = 261 high.
  EXPECT_EQ(panel->sceneItemWidth, 336);
  EXPECT_EQ(panel->sceneItemHeight, 261);
  // Characters stand 4 to a row: 1056 / 4 - 16 = 248.
  EXPECT_EQ(panel->materialsItemWidth, 248);
  EXPECT_EQ(panel->sceneSeparation->y(), 10);
  EXPECT_EQ(panel->sceneItemBox->y, 70);
  // The scene row takes 261 + 16 = 277, and another 16 parts it from the next caption, which puts
  // that at 363.
  EXPECT_EQ(panel->materialsSeparation->y(), 70 + 277 + 16);
  EXPECT_EQ(panel->materialsItemBox->y, 363 + 60);
  // The bitmap ends at the bottom of the last block, with the fraction cut off.
  EXPECT_EQ(panel->bitmapData()->height(), static_cast<int>(423 + panel->materialsItemBox->height));
  // Scene cells carry the name of the scene list, not the name this panel was placed under.
  EXPECT_EQ(panel->sceneItemBox->getChildAt(0)->type, "changjingBox");
  auto log = std::make_shared<storetest::EventLog>();
  // Only the add event is logged here, unlike with listen(), so data.back() below is sure to be
  // the latest pick.
  log->listen(*panel, {Box::EVENT_ADD_MATERIAL});
  auto at = inCell(*panel, panel->materialsItemBox, 2);
  tap(at.x, at.y);
  ASSERT_EQ(log->count(Box::EVENT_ADD_MATERIAL), 1u);
  EXPECT_EQ(log->data[0].get("key").toString(), panel->materialsItemBox->getChildAt(2)->id);
  at = inCell(*panel, panel->sceneItemBox, 0);
  tap(at.x, at.y);
  EXPECT_EQ(log->data.back().get("key").toString(), panel->sceneItemBox->getChildAt(0)->id);
}

TEST_F(ThemeTest, AThemeWithOnlyOneKindShowsOnlyThatBlock) {
  auto panel = contents();
  openTheme(panel, 5);  // scenes only
  EXPECT_TRUE(panel->sceneItemBox);
  EXPECT_FALSE(panel->materialsItemBox);
  EXPECT_FALSE(panel->materialsSeparation);
  EXPECT_EQ(panel->bitmapData()->height(), static_cast<int>(panel->sceneItemBox->y + panel->sceneItemBox->height));
  // The same panel is used again, so the scene block of the first theme must be gone before the
  // next one is laid out.
  panel->disposeScreen();
  openTheme(panel, 8);  // characters only
  EXPECT_FALSE(panel->sceneItemBox);
  ASSERT_TRUE(panel->materialsSeparation);
  // Without scenes the characters move up to the top place, 10 for the caption and 70 for the
  // block, with no gap left for the missing block.
  EXPECT_EQ(panel->materialsSeparation->y(), 10);
  EXPECT_EQ(panel->materialsItemBox->y, 70);
}

TEST_F(ThemeTest, ContentsScrollDownToTheirBottomOnly) {
  auto panel = contents();
  openTheme(panel, 1);
  const double top = panel->nativePanelMask->y();
  touch(TouchPhase::Began, 500, panelTop() + 800);
  panel->setYrange();
  // The content is shorter than the panel: it does not scroll.
  EXPECT_EQ(panel->Ymin, panel->Ymax);
  EXPECT_EQ(panel->Ymax, top);
  touch(TouchPhase::Ended, 500, panelTop() + 800);
}

TEST_F(ThemeTest, ClosingAThemeFreesItsBitmapsAndTheNextThemeStartsAfresh) {
  auto panel = contents();
  openTheme(panel, 1);
  auto content = panel->bitmapData();
  // These references are taken before the close because the panel lets go of its bitmaps then;
  // they keep the objects alive so that isDisposed can still be asked.
  std::vector<platform::BitmapDataRef> cells = {panel->mSceneBitmapData,     panel->alphaSceneBitmapData,
                                                panel->selectedSceneBMD,     panel->itemSceneBitmapData,
                                                panel->mMaterialsBitmapData, panel->alphaMaterialsBitmapData,
                                                panel->selectedMaterialsBMD, panel->itemMaterialsBitmapData};
  panel->disposeScreen();
  EXPECT_TRUE(content->isDisposed());
  for (const auto& b : cells) EXPECT_TRUE(b->isDisposed());
  EXPECT_FALSE(panel->bitmapData());
  EXPECT_EQ(graph->nativeOverlay()->numChildren(), 0);
  openTheme(panel, 2);
  // content is still held here, so the new bitmap cannot have got the old one's address and the
  // comparison means something.
  EXPECT_NE(panel->bitmapData(), content);
  EXPECT_EQ(panel->jsonOBJ.get("theme").get("id").toString(), themeId(2));
}

TEST_F(ThemeTest, ALateReplyOfAClosedThemeIsNotShownForTheNextOne) {
  auto panel = contents();
  server.holdRequests("/storelist/getThemeContent");
  panel->url = StoreRequests::themeContent(themeId(3));
  panel->show();
  panel->init();
  // The request must have reached the server before the panel closes, or there would be no late
  // reply to test.
  ASSERT_TRUE(advanceUntil([&] { return server.heldCount() == 1; }));
  panel->disposeScreen();
  server.releaseHeld();
  openTheme(panel, 4);
  // Gives the reply for theme 3 time to arrive and overwrite theme 4's data, if it were going to.
  settle(300);
  EXPECT_EQ(panel->jsonOBJ.get("theme").get("id").toString(), themeId(4));
}

TEST_F(ThemeTest, AThemeTallerThanTheTallestBitmapShowsTheRowsThatFit) {
  auto panel = contents();
  // The real reply is held back so that it cannot replace the handmade jsonOBJ, which is passed to
  // useJson directly.
  server.holdRequests("/storelist/getThemeContent");
  panel->url = StoreRequests::themeContent(themeId(1));
  panel->show();
  panel->init();
  platform::Value characters = platform::Value::array();
  for (int i = 0; i < 400; ++i)
    characters.push(platform::Value::map({{"id", samplegen::storeId(samplegen::CHARACTER_PREFIX, 1)},
                                          {"title", "t"}, {"thumb", ""}, {"price", 0}}));
  panel->jsonOBJ = platform::Value::map(
      {{"theme", platform::Value::map({{"materials", platform::Value::map({{"contents", characters}})}})}});
  panel->useJson();
  ASSERT_TRUE(panel->bitmapData());
  EXPECT_LE(panel->bitmapData()->height(), platform::BitmapData::kMaxSide);
  // With no scenes the first row starts at 70, and each row takes its cell height plus 16. The
  // cast drops a row that would fit only in part; 400 characters make 100 rows of 4, more than the
  // bitmap can take.
  const int rows = static_cast<int>((platform::BitmapData::kMaxSide - 70) / (panel->materialsItemHeight + 16));
  EXPECT_EQ(panel->materialsItemBox->numChildren(), static_cast<unsigned>(rows * 4));
  // Lets the waiting request go before the stage is torn down.
  server.releaseHeld();
}

// Inherits the helpers of ThemeTest but not its tests, so only the picture test runs once per
// screen profile.
class ThemePictureTest : public ThemeTest, public ::testing::WithParamInterface<storetest::Screen> {
 protected:
  storetest::Screen screen() const override { return GetParam(); }
};

TEST_P(ThemePictureTest, TheThemeListAndAThemesContentsMatchTheirReferencePictures) {
  const auto& s = GetParam();
  auto list = openThemes();
  std::string why;
  EXPECT_TRUE(platform::matchesReference(
      *panelPicture(), std::string(ANIMORA_SOURCE_DIR) + "/app/store/tests/reference/themes-" + s.name + ".png",
      std::string(ANIMORA_TEST_OUTPUT_DIR) + "/themes-" + s.name + ".png", 24, 0.01, &why))
      << why;
  // The list is hidden first so that the second picture shows the contents panel alone.
  list->hide();
  auto panel = contents();
  openTheme(panel, 1);
  EXPECT_TRUE(platform::matchesReference(
      *panelPicture(), std::string(ANIMORA_SOURCE_DIR) + "/app/store/tests/reference/theme-contents-" + s.name + ".png",
      std::string(ANIMORA_TEST_OUTPUT_DIR) + "/theme-contents-" + s.name + ".png", 24, 0.01, &why))
      << why;
}

// The profile's name becomes the test's suffix, so it must be unique and made of letters, digits
// and underscores; it also picks the reference files, so a new profile needs its own two pictures.
INSTANTIATE_TEST_SUITE_P(Profiles, ThemePictureTest, ::testing::ValuesIn(storetest::kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
