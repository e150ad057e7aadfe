// The store panel base: loading text, failure and retry, replies that come
// too late, scrolling with rubber band, fling and rest, taps and the
// pressed look, and the panel's disposal.

#include <gtest/gtest.h>

#include "StoreStage.h"
#include "TestBox.h"
#include "app/store/StoreRequests.h"
#include "engine/assets/NetworkManager.h"
#include "platform/scene/ImageCompare.h"

namespace {

using kestrova::app::Box;
using kestrova::app::Item;
using kestrova::app::StoreRequests;
using platform::TouchPhase;
using storetest::TestBox;

// Fixture for a TestBox that paints into the stage's shared band. makeBox stops short of showing
// the panel, so a test can hold or fail the first request; openBox goes on until the cells are
// painted.
class BoxTest : public storetest::StoreStage {
 protected:
  std::shared_ptr<TestBox> makeBox(const std::string& type = "material") {
    auto box = place(std::make_shared<TestBox>(), "xingxiangBox");
    // Set before init(), which starts the request for this url.
    box->url = StoreRequests::list(type, 0, 32);
    box->setBitmapData(band);
    return box;
  }
  // Shown, started, its reply used and its cells painted.
  std::shared_ptr<TestBox> openBox(const std::string& type = "material") {
    auto box = makeBox(type);
    box->show();
    box->init();
    EXPECT_TRUE(advanceUntil([&] { return box->allCellsLoaded(); }));
    return box;
  }
  // The log starts empty, but its listeners stay on the panel; a test that listens repeatedly has
  // to remove the earlier ones itself.
  std::shared_ptr<storetest::EventLog> listen(const std::shared_ptr<TestBox>& box) {
    auto log = std::make_shared<storetest::EventLog>();
    log->listen(*box, {Box::EVENT_STOP_PLAYER, Box::EVENT_RESUME_PLAYER, Box::EVENT_ADD_MATERIAL});
    return log;
  }
  // A point on cell n of the test panel, in stage pixels.
  double cellX(int n) const { return 10 + TestBox::kPitch * n + 100; }
  // 100 pixels into the cell, below a margin of 10. It fits a panel at rest; a scrolled one has
  // its cells elsewhere.
  double cellY() const { return panelTop() + 10 + 100; }
};

TEST_F(BoxTest, TheLoadingTextCountsItsDotsUntilTheReplyArrives) {
  // Held before init(), so the reply cannot end the loading text while its dots are being counted.
  server.holdRequests("/storelist");
  auto box = makeBox();
  box->show();
  box->init();
  ASSERT_TRUE(advanceUntil([&] { return server.heldCount() == 1; }));
  // The tip sits in the middle of the panel.
  EXPECT_EQ(box->buttomTip->y(), (kPanelHeight - 100) * 0.5);
  std::vector<std::string> texts;
  // The text is read before the clock moves on a second, so the first reading has no dots. They
  // grow to three and the fifth reading starts over.
  for (int i = 0; i < 5; ++i) {
    texts.push_back(box->buttomTip->text());
    advance(1000);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"正在加载素材", "正在加载素材.", "正在加载素材..", "正在加载素材...",
                                             "正在加载素材"}));
  server.releaseHeld();
  ASSERT_TRUE(advanceUntil([&] { return box->useCount == 1; }));
  EXPECT_EQ(box->buttomTip->text(), "");
  EXPECT_EQ(box->jsonOBJ.get("list").length(), 32u);
  // The text stops with the reply.
  advance(3000);
  EXPECT_EQ(box->buttomTip->text(), "");
}

TEST_F(BoxTest, AFailedRequestShowsItsErrorAndTheNextTouchAsksAgain) {
  // The fault is in place before init(), so the very first request meets it.
  server.setFault("/storelist/getList", tools::LoopbackServer::Fault::ServerError);
  auto box = makeBox();
  box->show();
  box->init();
  ASSERT_TRUE(advanceUntil([&] { return box->buttomTip->text() == Box::FAILED_TEXT; }));
  EXPECT_EQ(requests("/storelist/getList"), 1u);
  EXPECT_TRUE(box->jsonOBJ.isNullish());
  // Cleared before the tap, because the touch itself sends the new request.
  server.clearFaults();
  tap(500, panelTop() + 300);
  EXPECT_EQ(box->buttomTip->text(), Box::LOADING_TEXT);
  ASSERT_TRUE(advanceUntil([&] { return box->allCellsLoaded(); }));
  // Two in all: the failure was not retried on its own, and one touch asked once.
  EXPECT_EQ(requests("/storelist/getList"), 2u);
  EXPECT_EQ(box->useCount, 1);
}

TEST_F(BoxTest, AReplyToAHiddenPanelIsDroppedAndShowingItAgainAsksAgain) {
  server.holdRequests("/storelist");
  auto box = makeBox();
  box->show();
  box->init();
  ASSERT_TRUE(advanceUntil([&] { return server.heldCount() == 1; }));
  // Hidden while the server still holds the reply, which is then released to a panel that no
  // longer wants it.
  box->hide();
  server.releaseHeld();
  settle();
  EXPECT_TRUE(box->jsonOBJ.isNullish());
  EXPECT_EQ(box->useCount, 0);
  box->show();
  // loadJson() is enough here, since hiding leaves the panel built; after disposeScreen() it takes
  // init().
  box->loadJson();
  ASSERT_TRUE(advanceUntil([&] { return box->allCellsLoaded(); }));
  EXPECT_EQ(requests("/storelist/getList"), 2u);
  EXPECT_EQ(box->useCount, 1);
}

TEST_F(BoxTest, ContentBuiltAgainAfterDisposalComesOnlyFromTheNewRequest) {
  server.holdRequests("/storelist");
  // The first request is for another list type than the second, so the id checked at the end tells
  // whose reply was used.
  auto box = makeBox("prop");
  box->show();
  box->init();
  ASSERT_TRUE(advanceUntil([&] { return server.heldCount() == 1; }));
  box->disposeScreen();
  box->url = StoreRequests::list("material", 0, 32);
  box->show();
  box->init();
  // Released after the second init(), when the panel is again waiting for a reply and could
  // mistake the old one for its own.
  server.releaseHeld();
  ASSERT_TRUE(advanceUntil([&] { return box->allCellsLoaded(); }));
  settle();
  EXPECT_EQ(box->useCount, 1);
  EXPECT_EQ(box->jsonOBJ.get("list").at(0).get("id").toString(), samplegen::storeId(samplegen::CHARACTER_PREFIX, 1));
}

TEST_F(BoxTest, ADataPanelRedrawsWithoutARequestAndFinishesAgain) {
  auto box = openBox();
  box->onLoadFinish();
  // Reset after the finish called by hand, so that the count below covers just the redraw.
  box->finishCount = 0;
  box->loadJson();
  settle(200);
  EXPECT_EQ(requests("/storelist/getList"), 1u);
  EXPECT_EQ(box->finishCount, 1);
}

TEST_F(BoxTest, ADragPastTheTopShowsAThirdOfItAndSpringsBackExactly) {
  auto box = openBox();
  auto log = listen(box);
  // The mask stays put while the native panel scrolls, so its y serves as the resting position.
  const double top = box->nativePanelMask->y();
  EXPECT_EQ(top, panelTop());
  EXPECT_EQ(box->nativePanel->y(), top);
  touch(TouchPhase::Began, 700, 900);
  frame();
  // The finger has gone 90 pixels past the top bound, of which a third, 30, shows.
  touch(TouchPhase::Moved, 700, 990);
  EXPECT_DOUBLE_EQ(box->nativePanel->y(), top + 30);
  frame();
  touch(TouchPhase::Ended, 700, 990);
  EXPECT_EQ(box->speed, 0);  // released beyond a bound
  frame(120);
  EXPECT_EQ(box->nativePanel->y(), top);
  // The scroll stop is reported a moment after the panel has come to rest; the 60 frames that
  // follow check that it is not reported again.
  advance(20);
  EXPECT_EQ(box->updataCount, 1);
  frame(60);
  EXPECT_EQ(box->updataCount, 1);
  EXPECT_EQ(log->types, std::vector<std::string>{Box::EVENT_STOP_PLAYER});
}

TEST_F(BoxTest, AFlingGlidesUntilItSlowsDownThenRestsOnce) {
  auto box = openBox();
  const double top = box->nativePanelMask->y();
  drag(700, 1500, 1300, 4);
  // Negative speed carries the content upwards, in the direction of the drag.
  EXPECT_LT(box->speed, 0);
  double released = box->nativePanel->y();
  frame(300);
  EXPECT_LT(box->nativePanel->y(), released);  // it glided on
  EXPECT_GE(box->nativePanel->y(), top - 500);
  advance(20);
  EXPECT_EQ(box->updataCount, 1);
}

TEST_F(BoxTest, ATapOnALoadedCellPicksItAndResumesTheEditor) {
  auto box = openBox();
  auto log = listen(box);
  tap(cellX(2), cellY());
  EXPECT_EQ(log->types, (std::vector<std::string>{Box::EVENT_STOP_PLAYER, Box::EVENT_ADD_MATERIAL,
                                                  Box::EVENT_RESUME_PLAYER}));
  // Cells count from 0 and the sample ids from 1, so cell 2 holds id 3.
  EXPECT_EQ(log->data[1].get("key").toString(), samplegen::storeId(samplegen::CHARACTER_PREFIX, 3));
  advance(100);
  EXPECT_EQ(box->updataCount, 0);  // no fling after a tap
}

TEST_F(BoxTest, FingerTravelBelowFortyPixelsIsATapAndFromFortyADrag) {
  // Travel is the sum of both axes, not the straight distance: 20 and 19 make 39, a tap, while 20
  // and 20 make 40, a drag, although the finger is only about 28 pixels away.
  struct Case {
    double dx, dy;
    bool tap;
  } cases[] = {{0, 0, true}, {20, 19, true}, {39, 0, true}, {20, 20, false}, {0, 40, false}, {40, 0, false}};
  auto box = openBox();
  for (const auto& c : cases) {
    auto log = listen(box);
    touch(TouchPhase::Began, cellX(1), cellY());
    frame();
    touch(TouchPhase::Moved, cellX(1) + c.dx, cellY() + c.dy);
    frame();
    touch(TouchPhase::Ended, cellX(1) + c.dx, cellY() + c.dy);
    frame(200);
    advance(50);
    EXPECT_EQ(log->count(Box::EVENT_ADD_MATERIAL), c.tap ? 1u : 0u) << c.dx << "," << c.dy;
    // Put back by hand after a drag, so that cellX and cellY hit the same cell in the next case.
    box->nativePanel->setY(box->nativePanelMask->y());
    // Without the removals the logs of earlier cases would go on receiving events beside the new
    // one.
    box->removeEventListeners(Box::EVENT_ADD_MATERIAL);
    box->removeEventListeners(Box::EVENT_STOP_PLAYER);
    box->removeEventListeners(Box::EVENT_RESUME_PLAYER);
  }
}

TEST_F(BoxTest, ATapBesideEveryCellOnlyStopsThePlayer) {
  auto box = openBox();
  auto log = listen(box);
  tap(500, panelTop() + 700);
  // With no cell hit nothing is picked, and no "resumePlayer" follows either.
  EXPECT_EQ(log->types, std::vector<std::string>{Box::EVENT_STOP_PLAYER});
}

TEST_F(BoxTest, APressedCellShowsFadedAndLooksAsBeforeWhenReleased) {
  auto box = openBox();
  // The pressed look is painted into the band itself, so a copy is needed to compare with.
  auto before = band->clone();
  // The same cell in band coordinates: with the panel at rest, the band's top lies at panelTop().
  const int px = 10 + static_cast<int>(TestBox::kPitch) + 120, py = 10 + 100;
  touch(TouchPhase::Began, cellX(1), cellY());
  frame();
  EXPECT_NE(band->getPixel32(px, py), before->getPixel32(px, py));
  uint32_t pressed = band->getPixel32(px, py), original = before->getPixel32(px, py);
  // 0x99 of the picture over the panel colour.
  for (int shift : {16, 8, 0}) {
    // 0x99 of 0xFF is 0.6, so a channel of 200 over a panel channel of 50 gives (200 * 153 + 50 *
    // 102) / 255 = 140. The tolerance of 2 leaves room for rounding in the blend.
    int expect = (((original >> shift) & 0xFF) * 0x99 + (storetest::StoreStage::kPanelColor >> shift & 0xFF) *
                                                           (0xFF - 0x99)) / 0xFF;
    EXPECT_NEAR(static_cast<int>((pressed >> shift) & 0xFF), expect, 2);
  }
  // 200 pixels of travel turn the touch into a drag, so the release does not pick the cell.
  touch(TouchPhase::Moved, cellX(1), cellY() + 200);
  frame();
  touch(TouchPhase::Ended, cellX(1), cellY() + 200);
  // The whole band is compared with no tolerance, so a trace left in or around the cell would
  // show.
  EXPECT_TRUE(platform::imagesMatch(*band, *before, 0, 0));
}

TEST_F(BoxTest, DisposalFreesThePanelsBitmapsKeepsTheBandAndInitAsksAgain) {
  auto box = openBox();
  // The bitmaps are taken beforehand, to be examined once the panel has disposed of them.
  auto cell = box->mBitmapData;
  auto scratch = box->itemBitmapData;
  auto overlay = graph->nativeOverlay();
  EXPECT_EQ(overlay->numChildren(), 2);
  box->disposeScreen();
  EXPECT_TRUE(cell->isDisposed());
  EXPECT_TRUE(scratch->isDisposed());
  // The band was handed in through setBitmapData and is not the panel's to free.
  EXPECT_FALSE(band->isDisposed());
  EXPECT_EQ(overlay->numChildren(), 0);
  EXPECT_FALSE(box->inited);
  EXPECT_TRUE(box->touchPlate);
  box->show();
  box->init();
  // useCount carries on from the first opening, so 2 means the new reply was used, not that the
  // old content still counts.
  ASSERT_TRUE(advanceUntil([&] { return box->useCount == 2 && box->allCellsLoaded(); }));
  EXPECT_EQ(requests("/storelist/getList"), 2u);
}

TEST_F(BoxTest, AHiddenPanelStopsItsLoadingTextAndCancelsWaitingRequests) {
  server.holdRequests("/storelist");
  auto box = makeBox();
  box->show();
  box->init();
  box->hide();
  EXPECT_EQ(tarvine::NetworkManager::instance().waitingCount(), 0u);
  // Read after hiding, as the number of dots at that moment does not matter, only that it stays
  // the same for three seconds.
  std::string text = box->buttomTip->text();
  advance(3000);
  EXPECT_EQ(box->buttomTip->text(), text);
  EXPECT_FALSE(box->nativePanel->visible());
  // Lets go of anything the server still holds before the test ends.
  server.releaseHeld();
}

}  // namespace

namespace {

// A layout pass that gives the panel another size after init (the editor's
// material area settles once the bars around it are laid out): the mask
// covers the whole new rectangle and the touch plate takes touches over it,
// so the list is neither clipped short nor deaf at its bottom.
TEST_F(BoxTest, TheMaskAndTouchPlateFollowThePanelsSize) {
  auto box = openBox();
  const double before = box->height();
  ASSERT_DOUBLE_EQ(box->nativePanelMask->getBounds(nullptr).height, before);
  // One smaller and one larger size, so a mask or plate that could only grow, or only shrink,
  // would be caught.
  for (double h : {before * 0.6, before * 1.2}) {  // the taller one still on the screen
    box->setHeight(h);
    frame();
    const platform::Rectangle mask = box->nativePanelMask->getBounds(nullptr);
    EXPECT_DOUBLE_EQ(mask.height, h);
    EXPECT_DOUBLE_EQ(mask.width, box->width());
    EXPECT_DOUBLE_EQ(mask.y, box->nativePanel->y());
    EXPECT_DOUBLE_EQ(box->touchPlate->getBounds(box.get()).height, h);
  }
  // A touch near the new bottom edge reaches the panel.
  auto log = std::make_shared<storetest::EventLog>();
  log->listen(*box, {Box::EVENT_STOP_PLAYER});
  // The last size is 1.2 times the first, so this point lies below the old bottom edge, where a
  // plate of the old height would miss it.
  tap(kWidth / 2, panelTop() + box->height() - 10);
  EXPECT_EQ(log->count(Box::EVENT_STOP_PLAYER), 1u);
}

}  // namespace
