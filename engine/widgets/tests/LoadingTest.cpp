/*
 * Checks the loading overlay, of which at most one exists at a time: show() replaces the current
 * one and cancel() removes it. One test follows the overlay and its pieces on and off the stage;
 * the other checks geometry, rotation and touches on a screen with a header left uncovered.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/widgets/Button.h"
#include "engine/widgets/Loading.h"
#include "engine/widgets/tests/WidgetStage.h"

using tarvine::Loading;
using tarvine::ViewControl;

namespace {

class LoadingTest : public widgettest::WidgetStage {
 protected:
  void TearDown() override {
    // The current overlay is reached through static calls and not owned by the fixture, so it is
    // removed while the stage still exists. Cancelling with nothing shown is harmless.
    Loading::cancel();
    WidgetStage::TearDown();
  }

  // A screen-sized owner view under the root.
  std::shared_ptr<ViewControl> owner() { return place(std::make_shared<ViewControl>(), 0, 0, kWidth, kHeight); }

  // A null piece counts as not on stage. The tests therefore first require true for a piece before
  // they expect false after cancel().
  bool onStage(const std::shared_ptr<platform::classic::DisplayObject>& piece) const {
    return piece && piece->stage() == nativeStage.get();
  }
};

TEST_F(LoadingTest, OneOverlayAtATime) {
  auto view = owner();
  auto first = Loading::show(view, "正在加载中......");
  frame();
  EXPECT_TRUE(first->isShown());
  auto second = Loading::show(view, "second");
  frame();
  EXPECT_EQ(Loading::current(), second);
  EXPECT_EQ(second->text(), "second");
  EXPECT_EQ(second->textField()->text(), "second");
  EXPECT_FALSE(first->isShown());
  EXPECT_EQ(first->parent(), nullptr);
  EXPECT_EQ(second->parent(), root.get());
  // Constructing an overlay directly, past show(), must throw while one is current.
  try {
    Loading direct(view);
    FAIL() << "a second overlay was made";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Single instance class cannot construct!");
  }

  // The pieces are fetched before cancel(), so the same objects can be looked at afterwards.
  auto veil = second->veil();
  auto logo = second->logo();
  auto holder = second->ringHolder();
  auto text = second->textField();
  auto ring = second->ring();
  EXPECT_TRUE(onStage(veil) && onStage(logo) && onStage(holder) && onStage(text) && onStage(ring));
  Loading::cancel();
  EXPECT_EQ(Loading::current(), nullptr);
  EXPECT_FALSE(onStage(veil) || onStage(logo) || onStage(holder) || onStage(text) || onStage(ring));
  EXPECT_EQ(second->parent(), nullptr);
  Loading::cancel();  // nothing shown: nothing happens
}

TEST_F(LoadingTest, VeilLogoRingAndTextGeometry) {
  auto view = owner();
  auto header = place(std::make_shared<tarvine::Button>(), 0, 0, kWidth, 80);
  // The header is 80 high at the top, so the overlay starts at y = 80 and loses 80 of its height.
  auto loading = Loading::show(view, "加载", nullptr, header);
  frame();
  EXPECT_DOUBLE_EQ(loading->y(), 80);  // below the uncovered header
  EXPECT_DOUBLE_EQ(loading->height(), kHeight - 80);
  EXPECT_DOUBLE_EQ(loading->veil()->y(), 80);
  EXPECT_NEAR(loading->veil()->height(), kHeight - 80, 1e-6);
  EXPECT_NEAR(loading->veil()->width(), kWidth, 1e-6);
  EXPECT_NEAR(loading->logo()->width(), kWidth * 0.1, 1e-6);
  EXPECT_NEAR(loading->ring()->height(), loading->logo()->height() * 1.5, 1e-6);
  // The ring lies half its width left of the holder's origin, so turning the holder spins it about
  // its centre.
  EXPECT_NEAR(loading->ring()->x(), -loading->ring()->width() * 0.5, 1e-6);
  EXPECT_NEAR(loading->textField()->y(), loading->ringHolder()->y() + loading->ring()->height() * 0.5 + 10, 1e-6);
  EXPECT_NEAR(loading->ringHolder()->x(), kWidth * 0.5, 1e-6);
  EXPECT_DOUBLE_EQ(loading->logo()->alpha(), 0.6);
  EXPECT_EQ(loading->textField()->getTextFormat().font.value_or(""), "simhei");

  // The ring turns a degree per frame.
  double before = loading->ringHolder()->rotation();
  // Ten frames must add 10 degrees. The difference is compared because earlier frames may have
  // turned the ring already.
  frame(10);
  EXPECT_NEAR(loading->ringHolder()->rotation() - before, 10, 1e-9);

  // Touches inside the veil stop at the overlay; the header stays touchable.
  EXPECT_EQ(root->hitTest(platform::Point(500, 1000), true), loading.get());
  // At y = 40 the point is inside the 80 high header and above the veil.
  EXPECT_EQ(root->hitTest(platform::Point(500, 40), true), header.get());
  loading->setText("完成");
  EXPECT_EQ(loading->textField()->text(), "完成");
}

}  // namespace
