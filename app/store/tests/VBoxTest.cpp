// The paged store list over the stand-in's store: pages asked for once as
// the rows come near the end, short and empty pages, failed and late pages,
// the row window and the band recentred at scroll stops, tips, hit tests
// and picks, and its pictures at both screen profiles.

#include <gtest/gtest.h>

#include "StoreStage.h"
#include "app/store/StoreRequests.h"
#include "app/store/VBox.h"
#include "platform/scene/ImageCompare.h"

namespace {

using kestrova::app::Box;
using kestrova::app::Item;
using kestrova::app::StoreRequests;
using kestrova::app::VBox;
using platform::TouchPhase;

struct ListSpec {
  const char* alias;
  const char* type;
  int columns;
  int pageSize;
  double aspectRatio;
};
const ListSpec kCharacters = {"xingxiangBox", "material", 4, 32, 16.0 / 13};
const ListSpec kProps = {"daojuBox", "prop", 4, 32, 16.0 / 13};
const ListSpec kScenes = {"changjingBox", "scene", 3, 30, 0.564};

class VBoxTest : public storetest::StoreStage {
 protected:
  std::shared_ptr<VBox> makeList(const ListSpec& spec, long start = 0) {
    auto list = place(std::make_shared<VBox>(), spec.alias);
    list->url = StoreRequests::list(spec.type, start, spec.pageSize);
    list->HNum = spec.columns;
    list->requestNum = spec.pageSize;
    list->aspectRatio = spec.aspectRatio;
    list->setBitmapData(band);
    return list;
  }
  std::shared_ptr<VBox> openList(const ListSpec& spec, long start = 0) {
    auto list = makeList(spec, start);
    list->show();
    list->init();
    EXPECT_TRUE(advanceUntil([&] { return list->itemBox && windowPainted(*list); }));
    settle(300);
    return list;
  }
  // Every cell of the drawn rows has its picture.
  static bool windowPainted(const VBox& list) {
    for (int row = list.topLine; row <= list.buttomLine; ++row)
      for (int c = 0; c < list.HNum; ++c) {
        auto item = list.itemBox->getChildAt(static_cast<unsigned>(row * list.HNum + c));
        if (item && item->loadState != Item::LOADED) return false;
      }
    return true;
  }
  // The page requests the server saw, as their start values.
  std::vector<std::string> pageStarts() const {
    std::vector<std::string> out;
    for (const auto& r : server.requests())
      if (r.path == "/storelist/getList") {
        size_t at = r.query.find("start=");
        out.push_back(r.query.substr(at + 6, r.query.find('&', at) - at - 6));
      }
    return out;
  }
  // Scrolls the list up by a drag of `rows` rows and lets it come to rest.
  void scrollRows(VBox& list, double rows) {
    const double from = panelTop() + panelHeight() * 0.8;
    const double to = from - rows * list.rowPitch();
    touch(TouchPhase::Began, kWidth - 20, from);
    frame();
    touch(TouchPhase::Moved, kWidth - 20, to);
    frame();
    frame();
    frame();
    touch(TouchPhase::Ended, kWidth - 20, to);
    frame(240);
    advance(20);
    settle(300);
  }
};

TEST_F(VBoxTest, CellsAreSizedFromTheWidthAndTheBandHoldsTheRowWindow) {
  auto list = openList(kCharacters);
  // (1080 - 24) / 4 - 16 = 248; 248 x 16/13 + 72 = 377.2.
  EXPECT_EQ(list->ItemWidth, 248);
  EXPECT_EQ(list->ItemHeight, 377);
  // The band holds trunc(4000 / 393) = 10 rows: 3 above the visible row, 6 below.
  EXPECT_EQ(list->lineCache_up, 3);
  EXPECT_EQ(list->lineCache_down, 6);
  EXPECT_EQ(list->itemBox->x, 12);
  EXPECT_EQ(list->itemBox->y, 10);
  EXPECT_EQ(list->bitmap->y(), 10);
  EXPECT_EQ(list->nativePanel->getChildIndex(list->bitmap.get()), 0);
  auto third = list->itemBox->getChildAt(6);  // row 1, column 2
  EXPECT_EQ(third->x, 8 + 2 * 264);
  EXPECT_EQ(third->y, 8 + 393);
}

TEST_F(VBoxTest, EachPageIsAskedForOnceAsTheRowsComeNearTheEndUntilAShortPage) {
  auto list = openList(kCharacters);
  // The first page ends within the window's reach: the second is asked for at once.
  EXPECT_EQ(list->dataArray.length(), 64u);
  EXPECT_EQ(pageStarts(), (std::vector<std::string>{"0", "32"}));
  EXPECT_FALSE(list->loadFinished);
  for (int i = 0; i < 8 && !list->loadFinished; ++i) scrollRows(*list, 2);
  EXPECT_TRUE(list->loadFinished);
  EXPECT_EQ(list->dataArray.length(), static_cast<size_t>(samplegen::STORE_CHARACTERS));
  EXPECT_EQ(pageStarts(), (std::vector<std::string>{"0", "32", "64"}));
  for (size_t i = 0; i < list->dataArray.length(); ++i)
    ASSERT_EQ(list->dataArray.at(i).get("id").toString(),
              samplegen::storeId(samplegen::CHARACTER_PREFIX, static_cast<int>(i) + 1));
  // Scrolled to the end: the last row and the tip below it.
  for (int i = 0; i < 6; ++i) scrollRows(*list, 3);
  EXPECT_EQ(list->buttomLine, list->lineMax);
  EXPECT_EQ(list->buttomTip->text(), VBox::NO_MORE_TEXT);
  EXPECT_EQ(list->topTip->text(), VBox::LOADING_MORE_TEXT);
  EXPECT_EQ(pageStarts().size(), 3u);
}

TEST_F(VBoxTest, APageOnItsWayIsNotAskedForAgainAndIsAppendedOnce) {
  auto list = makeList(kProps, 0);
  list->url = StoreRequests::list("material", 0, 32);
  list->show();
  list->init();
  ASSERT_TRUE(advanceUntil([&] { return list->itemBox != nullptr; }));
  server.holdRequests("/storelist");
  list->getMoreJson();
  list->getMoreJson();
  list->updata();
  ASSERT_TRUE(advanceUntil([&] { return server.heldCount() == 1; }));
  advance(500);
  platform::RunLoop::main().pump(50);
  EXPECT_EQ(server.heldCount(), 1);
  EXPECT_EQ(requests("/storelist/getList"), 2u);
  server.releaseHeld();
  ASSERT_TRUE(advanceUntil([&] { return !list->pagePending(); }));
  settle(300);
  EXPECT_EQ(list->dataArray.length(), 64u);
  EXPECT_EQ(pageStarts(), (std::vector<std::string>{"0", "32"}));
}

TEST_F(VBoxTest, AFailedPageShowsItsErrorAndATouchAsksForItAgain) {
  auto list = makeList(kCharacters);
  list->show();
  list->init();
  ASSERT_TRUE(advanceUntil([&] { return list->itemBox != nullptr; }));
  // The next page waits in the queue: it fails.
  server.setFault("/storelist/getList", tools::LoopbackServer::Fault::ServerError);
  ASSERT_TRUE(advanceUntil([&] { return list->buttomTip->text() == Box::FAILED_TEXT; }));
  EXPECT_EQ(list->dataArray.length(), 32u);
  EXPECT_FALSE(list->loadFinished);
  server.clearFaults();
  tap(kWidth - 20, panelTop() + 300);
  ASSERT_TRUE(advanceUntil([&] { return list->dataArray.length() == 64u; }));
  EXPECT_EQ(pageStarts(), (std::vector<std::string>{"0", "32", "32"}));
  EXPECT_NE(list->buttomTip->text(), Box::FAILED_TEXT);
}

TEST_F(VBoxTest, APageReachingAHiddenListIsDroppedAndAskedForAgainLater) {
  auto list = makeList(kCharacters);
  list->show();
  list->init();
  ASSERT_TRUE(advanceUntil([&] { return list->itemBox != nullptr; }));
  server.holdRequests("/storelist");
  ASSERT_TRUE(advanceUntil([&] { return server.heldCount() == 1; }));
  list->hide();
  server.releaseHeld();
  settle(300);
  EXPECT_EQ(list->dataArray.length(), 32u);
  list->show();
  list->loadJson();
  list->updata();
  ASSERT_TRUE(advanceUntil([&] { return list->dataArray.length() == 64u; }));
  EXPECT_EQ(pageStarts(), (std::vector<std::string>{"0", "32", "32"}));
}

TEST_F(VBoxTest, AShortFirstPageCompletesTheListAtOnce) {
  auto list = openList(kCharacters, 60);
  EXPECT_EQ(list->dataArray.length(), 10u);
  EXPECT_TRUE(list->loadFinished);
  EXPECT_EQ(list->lineMax, 2);
  EXPECT_EQ(list->buttomLine, 2);
  EXPECT_EQ(list->buttomTip->text(), VBox::NO_MORE_TEXT);
  EXPECT_DOUBLE_EQ(list->buttomTip->y(), 10 + 3.3 * 393);
  EXPECT_EQ(list->topTip->text(), "");
  EXPECT_EQ(pageStarts().size(), 1u);
}

TEST_F(VBoxTest, AnEmptyFirstPageLeavesAnEmptyCompleteList) {
  auto list = openList(kCharacters, 1000);
  EXPECT_EQ(list->dataArray.length(), 0u);
  EXPECT_EQ(list->lineMax, 0);
  EXPECT_EQ(list->itemBox->numChildren(), 0u);
  EXPECT_TRUE(list->loadFinished);
  EXPECT_EQ(list->buttomTip->text(), VBox::NO_MORE_TEXT);
  EXPECT_EQ(pageStarts().size(), 1u);
  auto log = std::make_shared<storetest::EventLog>();
  log->listen(*list, {Box::EVENT_ADD_MATERIAL});
  tap(100, panelTop() + 100);
  EXPECT_TRUE(log->types.empty());
}

TEST_F(VBoxTest, AScrollStopMovesTheBandUnderTheVisibleRowAndDrawsTheNewRows) {
  auto list = openList(kCharacters);
  const double P = list->rowPitch();
  // The drawn rows 0 to 6 let the list scroll 4.7 rows.
  scrollRows(*list, 4.4);
  EXPECT_EQ(list->showingLine, 4);
  EXPECT_EQ(list->targetTopLine, 1);
  EXPECT_EQ(list->bitmap->y(), 10 + P);
  EXPECT_EQ(list->topLine, 1);
  EXPECT_EQ(list->buttomLine, 10);
  EXPECT_TRUE(advanceUntil([&] { return windowPainted(*list); }));
  // What shows under the mask is the rows' pictures: row 4's first cell
  // lies at its place on the screen.
  auto shown = panelPicture();
  auto cell = list->itemBox->getChildAt(16);
  const double cellTop = list->nativePanel->y() + 10 + cell->y - panelTop();
  EXPECT_NE(shown->getPixel(20 + 100, static_cast<int>(cellTop) + 100), storetest::StoreStage::kPanelColor);
  // Never more cells than the rows up to lineCache_down past the visible one.
  EXPECT_LE(list->createdLine, list->showingLine + list->lineCache_down);
}

TEST_F(VBoxTest, ARestingDragThatMovesTheBandByOnePixelFillsNothing) {
  auto list = openList(kCharacters);
  const int last = band->height() - 1;
  band->setPixel32(5, 1, 0xFF123456);
  band->setPixel32(5, last, 0xFF654321);
  list->bitmap->setY(list->bitmap->y() - 1);
  list->updata();
  ASSERT_TRUE(advanceUntil([&] { return !list->shiftingBand(); }));
  EXPECT_EQ(band->getPixel32(5, 0), 0xFF123456u);     // one row up
  EXPECT_EQ(band->getPixel32(5, last), 0xFF654321u);  // the strip keeps what was there
}

// A scroll stop shifts the band a block of rows per frame: no frame carries
// the whole copy, and while it runs the screen shows the same picture as at
// rest (the rows not shifted yet show at the band's old place).
TEST_F(VBoxTest, TheBandShiftsOverSeveralFramesWhileTheScreenStaysTheSame) {
  auto list = openList(kCharacters);
  for (double rows : {4.4, -1.3}) {  // the band moves down the list, then back
    // Dragged, held still, released: the list rests where it is.
    const double from = panelTop() + panelHeight() * 0.5;
    touch(TouchPhase::Began, kWidth - 20, from);
    frame();
    touch(TouchPhase::Moved, kWidth - 20, from - rows * list->rowPitch());
    frame(3);
    touch(TouchPhase::Ended, kWidth - 20, from - rows * list->rowPitch());
    auto atRest = panelPicture();
    const double bandY = list->bitmap->y();
    for (int ms = 0; ms < 100 && list->bitmap->y() == bandY; ++ms) advance(1);
    ASSERT_NE(list->bitmap->y(), bandY) << rows;
    int frames = 0;
    for (; list->shiftingBand() && frames < 60; ++frames) {
      std::string why;
      EXPECT_TRUE(platform::imagesMatch(*panelPicture(), *atRest, 0, 0, &why)) << rows << " frame " << frames << ": " << why;
      frame();
    }
    EXPECT_FALSE(list->shiftingBand());
    EXPECT_GE(frames, 3) << "the shift is spread over frames";
    std::string why;
    EXPECT_TRUE(platform::imagesMatch(*panelPicture(), *atRest, 0, 0, &why)) << rows << ": " << why;
    ASSERT_TRUE(advanceUntil([&] { return windowPainted(*list) && list->cellsToPaint() == 0; }));
    settle(100);
  }
}

// A tap on a cell while the band is still shifting gives the cell its
// pressed look and picks it: the shift completes first.
TEST_F(VBoxTest, ATapWhileTheBandShiftsPicksTheCellUnderTheFinger) {
  auto list = openList(kCharacters);
  list->bitmap->setY(list->bitmap->y() + 3 * list->rowPitch());
  list->updata();
  ASSERT_TRUE(list->shiftingBand());
  auto log = std::make_shared<storetest::EventLog>();
  log->listen(*list, {Box::EVENT_ADD_MATERIAL});
  tap(12 + 8 + 50, panelTop() + 10 + 50);
  EXPECT_FALSE(list->shiftingBand());
  ASSERT_EQ(log->count(Box::EVENT_ADD_MATERIAL), 1u);
  EXPECT_EQ(log->data[0].get("key").toString(), list->itemBox->getChildAt(0)->id);
}

TEST_F(VBoxTest, ATapPicksTheCellUnderTheFingerAndPaddingsPickNothing) {
  auto list = openList(kScenes);
  auto log = std::make_shared<storetest::EventLog>();
  log->listen(*list, {Box::EVENT_ADD_MATERIAL, Box::EVENT_RESUME_PLAYER});
  const double P = list->rowPitch();
  // Row 1, column 2: record 5.
  tap(12 + 2 * (list->ItemWidth + 16) + 50, panelTop() + 10 + P + 50);
  ASSERT_EQ(log->count(Box::EVENT_ADD_MATERIAL), 1u);
  EXPECT_EQ(log->data[0].get("key").toString(), samplegen::storeId(samplegen::SCENE_PREFIX, 6));
  for (auto [x, y] : {std::pair{kWidth - 6, panelTop() + 100}, std::pair{100.0, panelTop() + 4}}) {
    log->types.clear();
    tap(x, y);
    EXPECT_EQ(log->count(Box::EVENT_ADD_MATERIAL), 0u) << x << "," << y;
  }
}

TEST_F(VBoxTest, CellTitlesAndPricesFollowTheirRecords) {
  auto list = openList(kCharacters);
  auto first = list->itemBox->getChildAt(0);
  EXPECT_EQ(first->title, "阿明");
  EXPECT_EQ(first->price, Item::FREE);
  auto fourth = list->itemBox->getChildAt(3);  // "机器人小白4": shortened
  EXPECT_EQ(fourth->title, "机器人小白…");
  auto fifth = list->itemBox->getChildAt(4);
  EXPECT_EQ(fifth->price, "3");
}

TEST_F(VBoxTest, DisposalDropsTheCellsAndDataAndInitStartsFromTheFirstPage) {
  auto list = openList(kCharacters);
  auto cells = list->itemBox;
  list->disposeScreen();
  EXPECT_FALSE(list->itemBox);
  EXPECT_EQ(cells->numChildren(), 0u);
  EXPECT_TRUE(list->dataArray.isNullish());
  EXPECT_FALSE(band->isDisposed());
  list->show();
  list->init();
  ASSERT_TRUE(advanceUntil([&] { return list->dataArray.length() == 64u; }));
  EXPECT_EQ(pageStarts(), (std::vector<std::string>{"0", "32", "0", "32"}));
}

class VBoxPictureTest : public VBoxTest, public ::testing::WithParamInterface<storetest::Screen> {
 protected:
  storetest::Screen screen() const override { return GetParam(); }
};

// The character list as it opens, and the scene list scrolled to its end.
TEST_P(VBoxPictureTest, ListsMatchTheirReferencePictures) {
  const auto& s = GetParam();
  auto characters = openList(kCharacters);
  std::string why;
  EXPECT_TRUE(platform::matchesReference(
      *panelPicture(), std::string(ANIMORA_SOURCE_DIR) + "/app/store/tests/reference/characters-" + s.name + ".png",
      std::string(ANIMORA_TEST_OUTPUT_DIR) + "/characters-" + s.name + ".png", 24, 0.01, &why))
      << why;
  characters->hide();
  auto scenes = openList(kScenes);
  for (int i = 0; i < 12 && scenes->buttomLine < scenes->lineMax; ++i) scrollRows(*scenes, 3);
  for (int i = 0; i < 3; ++i) scrollRows(*scenes, 3);  // down to the last row
  ASSERT_EQ(scenes->buttomTip->text(), VBox::NO_MORE_TEXT);
  ASSERT_TRUE(advanceUntil([&] { return windowPainted(*scenes); }));
  EXPECT_TRUE(platform::matchesReference(
      *panelPicture(), std::string(ANIMORA_SOURCE_DIR) + "/app/store/tests/reference/scenes-end-" + s.name + ".png",
      std::string(ANIMORA_TEST_OUTPUT_DIR) + "/scenes-end-" + s.name + ".png", 24, 0.01, &why))
      << why;
}

INSTANTIATE_TEST_SUITE_P(Profiles, VBoxPictureTest, ::testing::ValuesIn(storetest::kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
