/*
 * Checks the loading overlay on a widget stage: that a single one exists at a time, what it
 * covers, how its bar moves, and which touches it stops. Tests show an overlay over an owner view,
 * run frames so that it is laid out, and then read its sheet, track, bar and text. The pieces sit
 * on the native stage while the overlay itself is a child of the root view, so both places are
 * examined. The current overlay is shared by the whole process, so it has to be cancelled between
 * tests.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/shell/LoadingProgress.h"
#include "engine/layout/ViewControl.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/tests/WidgetStage.h"

using kestrova::app::LoadingProgress;
using tarvine::ViewControl;

namespace {

class LoadingProgressTest : public widgettest::WidgetStage {
 protected:
  // Cancels while the stage still exists, because the overlay is reachable through the class and
  // would otherwise outlast the test.
  void TearDown() override {
    LoadingProgress::cancel();
    WidgetStage::TearDown();
  }

  std::shared_ptr<ViewControl> view(double x, double y, double w, double h) {
    return place(std::make_shared<ViewControl>(), x, y, w, h);
  }

  // False for a null piece as well as for one that was taken off the stage.
  bool onStage(const std::shared_ptr<platform::classic::DisplayObject>& piece) const {
    return piece && piece->stage() == nativeStage.get();
  }
};

TEST_F(LoadingProgressTest, OneOverlayAtATimeAndCancelTakesEveryPieceAway) {
  auto owner = view(0, 200, kWidth, 600);
  const int before = nativeStage->numChildren();
  auto first = LoadingProgress::show(owner, "正在加载中......", nullptr, nullptr, true);
  frame();
  ASSERT_TRUE(first->isShown());
  // Showing a second overlay replaces the first without a cancel in between. The first is still
  // held here, so its state can be read after it was replaced.
  auto second = LoadingProgress::show(owner, "正在保存动画", root, nullptr, true);
  frame();
  EXPECT_EQ(LoadingProgress::current(), second);
  EXPECT_FALSE(first->isShown());
  EXPECT_EQ(first->parent(), nullptr);
  // If the first overlay's pieces had stayed behind, the count would have grown by eight.
  EXPECT_EQ(nativeStage->numChildren(), before + 4) << "one set of pieces on the runtime's stage";
  EXPECT_EQ(root->getChildAt(root->numChildren() - 1).get(), second.get()) << "the overlay lies above every view";
  try {
    // Building one directly while another is shown must throw; show() is the way to replace it.
    LoadingProgress direct(owner, "", nullptr, nullptr, false);
    FAIL() << "a second overlay was made";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Single instance class cannot construct!");
  }
  // These references keep the pieces alive past the cancel, so the test can see that they left the
  // stage and that the sheet gave up its bitmap.
  auto sheet = second->sheet();
  auto bar = second->bar();
  auto track = second->track();
  auto text = second->textField();
  ASSERT_TRUE(onStage(sheet) && onStage(bar) && onStage(track) && onStage(text));
  EXPECT_EQ(nativeStage->getChildIndex(sheet.get()), before);
  EXPECT_EQ(nativeStage->getChildIndex(text.get()), before + 3) << "the text lies on top";
  auto sheetData = sheet->bitmapData();
  LoadingProgress::cancel();
  EXPECT_EQ(LoadingProgress::current(), nullptr);
  EXPECT_FALSE(onStage(sheet) || onStage(bar) || onStage(track) || onStage(text));
  EXPECT_EQ(sheet->bitmapData(), nullptr) << "the sheet's bitmap is freed";
  LoadingProgress::cancel();  // nothing shown: nothing happens
}

TEST_F(LoadingProgressTest, CoversTheMaskBelowTheUncoveredViewAndCentresTheText) {
  struct Case {
    const char* name;
    bool withMask;
    bool withUnmask;
    double x, y, w, h;  // the covered rectangle expected
  };
  // Without a mask the overlay covers the owner's own rectangle; with one it covers the mask. An
  // uncovered view cuts its height off the top: the panel ends at 110, so the cover starts there
  // and is kHeight - 110 high.
  const Case cases[] = {
      {"owner only", false, false, 40, 300, 1000, 500},
      {"covered view", true, false, 0, 0, kWidth, kHeight},
      {"covered view below a top panel", true, true, 0, 110, kWidth, kHeight - 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto owner = view(40, 300, 1000, 500);
    auto top = place(std::make_shared<tarvine::Button>(), 0, 0, kWidth, 110);
    auto overlay = LoadingProgress::show(owner, "视频导出中...0%", c.withMask ? root : nullptr,
                                         c.withUnmask ? top : nullptr, false);
    frame();
    EXPECT_DOUBLE_EQ(overlay->x(), c.x);
    EXPECT_DOUBLE_EQ(overlay->y(), c.y);
    EXPECT_DOUBLE_EQ(overlay->width(), c.w);
    EXPECT_DOUBLE_EQ(overlay->height(), c.h);
    EXPECT_NEAR(overlay->sheet()->width(), c.w, 1e-6);
    EXPECT_NEAR(overlay->sheet()->height(), c.h, 1e-6);
    // The text field spans the owner and sits on its middle; the bar on its top edge.
    const auto& text = overlay->textField();
    EXPECT_DOUBLE_EQ(text->width(), 1000);
    EXPECT_DOUBLE_EQ(text->height(), 1000 * 0.03 + 4);
    EXPECT_DOUBLE_EQ(text->x(), 40);
    // Text and bar follow the owner whatever the mask is. The height is 1000 * 0.03 + 4 = 34, so
    // the text starts at 300 + (500 - 34) / 2 = 533.
    EXPECT_DOUBLE_EQ(text->y(), 300 + (500 - text->height()) / 2);
    EXPECT_EQ(text->text(), "视频导出中...0%");
    EXPECT_EQ(text->getTextFormat().font.value_or(""), "simhei");
    EXPECT_DOUBLE_EQ(overlay->bar()->y(), 300);
    EXPECT_DOUBLE_EQ(overlay->track()->width(), 1000);
    EXPECT_DOUBLE_EQ(overlay->track()->height(), LoadingProgress::BAR_HEIGHT);
    EXPECT_DOUBLE_EQ(overlay->bar()->alpha(), 0.6);
    // The overlay and both views go before the next case, which places its own at the same
    // positions.
    LoadingProgress::cancel();
    top->removeFromParent();
    owner->removeFromParent();
  }
}

TEST_F(LoadingProgressTest, ProgressIsAShareOfTheOwnersWidthAndIsNotClamped) {
  auto owner = view(0, 0, 1000, 400);
  auto overlay = LoadingProgress::show(owner, "", nullptr, nullptr, false);
  frame();
  EXPECT_DOUBLE_EQ(overlay->bar()->width(), 0);
  frame(30);
  EXPECT_DOUBLE_EQ(overlay->bar()->width(), 0) << "no creeping without isFrame";
  // The width is the owner's width times percent / 100, so 150 gives 1500, past the owner's edge.
  // The order also checks that the bar can shrink, from 150 down to 0.
  const double cases[][2] = {{50, 500}, {150, 1500}, {0, 0}, {100, 1000}};
  for (const auto& [percent, width] : cases) {
    overlay->setProperty("progress", platform::Value(percent));
    EXPECT_NEAR(overlay->bar()->width(), width, 1e-9) << percent;
  }
  overlay->setProperty("text", platform::Value("视频导出中...100%"));
  EXPECT_EQ(overlay->textField()->text(), "视频导出中...100%");
}

TEST_F(LoadingProgressTest, TheSelfAdvancingBarClosesTwoPercentOfTheGapAndStopsThirtyShort) {
  auto owner = view(0, 0, 1000, 400);
  auto overlay = LoadingProgress::show(owner, "正在加载中......", nullptr, nullptr, true);
  frame();
  const double first = overlay->bar()->width();
  EXPECT_GT(first, 0);
  double previous = first;
  frame();
  // Each frame adds 2% of what is left: a bar at 100 of 1000 would grow by 18 to 118.
  EXPECT_NEAR(overlay->bar()->width(), previous + (1000 - previous) * 0.02, 1e-9);
  // Each step leaves 98% of the gap, so even from an empty bar about 174 steps bring it from 1000
  // down to 30.
  frame(600);
  const double gap = 1000 - overlay->bar()->width();
  // The last step starts from a gap above 30 and multiplies it by 0.98, so the gap it leaves is
  // above 29.4 and at most 30.
  EXPECT_GT(gap, 29.4);
  EXPECT_LE(gap, 30);
  frame(10);
  EXPECT_DOUBLE_EQ(1000 - overlay->bar()->width(), gap) << "the bar stops";
}

TEST_F(LoadingProgressTest, TextSetBeforeTheStageShowsWhenTheOverlayDoes) {
  auto owner = std::make_shared<ViewControl>();
  owner->setWidth(600);
  owner->setHeight(300);
  // The owner hangs in a holder that is not on the stage yet, so the overlay exists but cannot
  // show. Its text changes in that state, and the later value, not "a", must appear once the
  // holder joins the root.
  auto holder = std::make_shared<tarvine::Group>();
  holder->setWidth(600);
  holder->setHeight(300);
  owner->setRootView(holder);
  holder->addChild(owner);
  auto overlay = LoadingProgress::show(owner, "a", nullptr, nullptr, false);
  overlay->setText("正在保存动画");
  EXPECT_FALSE(overlay->isShown());
  root->addChild(holder);
  frame();
  EXPECT_TRUE(overlay->isShown());
  EXPECT_EQ(overlay->textField()->text(), "正在保存动画");
}

TEST_F(LoadingProgressTest, TouchesInsideTheCoveredRectangleReachNoView) {
  auto top = place(std::make_shared<tarvine::Button>(), 0, 0, kWidth, 110);
  auto below = place(std::make_shared<tarvine::Button>(), 0, 500, kWidth, 200);
  int topTaps = 0, belowTaps = 0;
  top->setOnTap(platform::Value::function([&](const platform::ValueList&) {
    ++topTaps;
    return platform::Value();
  }));
  below->setOnTap(platform::Value::function([&](const platform::ValueList&) {
    ++belowTaps;
    return platform::Value();
  }));
  auto owner = view(0, 300, kWidth, 600);
  // The whole root is covered except the top button, so the cover begins at y = 110 and takes in
  // the lower button, which spans 500 to 700.
  LoadingProgress::show(owner, "", root, top, false);
  frame();
  // The tap at 600 falls on the covered button and the one at 50 on the free one. The second also
  // proves that taps do arrive, so the zero for the first is the overlay's doing.
  for (double y : {600.0, 50.0}) {
    driver->down(0, 300, y);
    advance(50);
    driver->up(0, 300, y);
  }
  EXPECT_EQ(belowTaps, 0);
  EXPECT_EQ(topTaps, 1);
}

}  // namespace
