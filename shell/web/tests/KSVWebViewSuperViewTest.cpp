/*
 * Checks the container that holds a page view together with its no-network view, loading view and
 * status bar background: how its tag lays them out, how the loading ring turns, and how it is
 * taken apart. The ring moves as the main run loop is advanced, so its angle can be checked
 * against a known time. Tests keep their own references to children, because the container lets go
 * of them on removal.
 */
#include <gtest/gtest.h>

#include "shell/web/KSVWebViewSuperView.h"
#include "shell/web/tests/WebTestSupport.h"

namespace kestrova::shell {
namespace {

namespace pn = platform::native;

class KSVWebViewSuperViewTest : public testing::WebTest {};

TEST_F(KSVWebViewSuperViewTest, ThePageViewsFrameFollowsTheContainersTag) {
  struct Case {
    int tag, height;
    std::optional<pn::Rect> page;
  } cases[] = {
      {0, 600, pn::Rect{0, 64, 375, 536}}, {1, 667, pn::Rect{0, 20, 375, 647}}, {3, 500, pn::Rect{0, 20, 375, 480}},
      {4, 300, pn::Rect{0, 0, 375, 280}},  {5, 300, std::nullopt},              {7, 300, std::nullopt},
  };
  // The tag sets the top inset: 64 for tag 0 (600 - 64 = 536) and 20 for tags 1 and 3 (667 - 20 =
  // 647). Tag 4 starts at 0 but still gives up 20 at the bottom, 300 - 20 = 280.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    auto container = KSVWebViewSuperView::initWithMyFrame(0, 10, 375, c.height, {}, c.tag);
    EXPECT_EQ(container->frame(), (pn::Rect{0, 10, 375, double(c.height)}));
    // Tags 5 and 7 still give a container with the right frame, but no page view, so the row ends
    // before the children are read.
    if (!c.page) {
      EXPECT_FALSE(container->ksvWebView);
      continue;
    }
    ASSERT_TRUE(container->ksvWebView);
    EXPECT_EQ(container->ksvWebView->frame(), *c.page);
    EXPECT_TRUE(container->ksvWebView->isHidden());
    EXPECT_FALSE(container->ksvWebView->bounces());
    EXPECT_EQ(container->noNetWorkView->frame(), (pn::Rect{0, c.page->y, 375, c.page->height}));
    // The button's frame is in the no-network view's own coordinates, so it starts at 0 whatever
    // the inset.
    EXPECT_EQ(container->noNetWorkView->button()->frame(), (pn::Rect{0, 0, 375, c.page->height}));
    EXPECT_TRUE(container->noNetWorkView->isHidden());
    EXPECT_TRUE(container->loadingView->isHidden());
    // The ring turns from the start, even while the loading view is hidden.
    EXPECT_TRUE(container->loadingView->isTurning());
    EXPECT_EQ(container->statusBarBackgoundView->frame(), (pn::Rect{0, 0, 375, 20}));
    EXPECT_EQ(container->statusBarBackgoundView->backgroundColor().rgbValue(), 0xFF5E60u);
  }
}

TEST_F(KSVWebViewSuperViewTest, TheLoadingViewScalesWithTheScreenAndStandsAtXZero) {
  for (double width : {375.0, 414.0}) {
    pn::Screen::setMain({width, 736}, 3);
    // Sizes inside scale from a 375-wide design: at 414, k = 1.104 and the 90 ring becomes 99.36.
    // The outer frame isn't scaled; its x of 50 is replaced by 0.
    const double k = width / 375;
    auto loading = KSVLoading::initWithMainImage("a", "b", pn::Rect{50, 30, 200, 300});
    EXPECT_EQ(loading->frame(), (pn::Rect{0, 30, 200, 300}));
    EXPECT_DOUBLE_EQ(loading->CircleImage()->frame().width, 90 * k);
    EXPECT_DOUBLE_EQ(loading->mainImageView()->frame().width, 50 * k);
    EXPECT_DOUBLE_EQ(loading->mainImageView()->frame().height, 60 * k);
    EXPECT_EQ(loading->CircleImage()->center(), (pn::Point{100, 150}));
    EXPECT_DOUBLE_EQ(loading->label()->font().size, 15 * k);
    EXPECT_EQ(loading->label()->text(), "正在加载中...");
    EXPECT_DOUBLE_EQ(loading->label()->frame().y, loading->CircleImage()->frame().maxY() + 10);
  }
}

TEST_F(KSVWebViewSuperViewTest, TheRingTurnsByOneTimerUntilTheLoadingIsRemoved) {
  auto container = KSVWebViewSuperView::initWithMyFrame(0, 0, 375, 667, {}, 1);
  auto loading = container->loadingView;
  loading->transformImageView();  // already turning: still one timer
  platform::RunLoop::main().advance(1000);
  // About 2.0 in one second is the rate of a single timer; a second one would double it.
  EXPECT_NEAR(loading->ringAngle(), 2.0, 0.05);
  container->removeLoading();
  EXPECT_FALSE(container->loadingView);
  EXPECT_FALSE(loading->isTurning());
  const double angle = loading->ringAngle();
  platform::RunLoop::main().advance(1000);
  EXPECT_EQ(loading->ringAngle(), angle);
}

TEST_F(KSVWebViewSuperViewTest, RemovingTheContainerTakesEverythingApart) {
  auto parent = pn::View::make(pn::Rect{0, 0, 375, 667});
  int retries = 0;
  // The retry callback is bound to this object, so it stays alive through the tap.
  auto owner = std::make_shared<platform::Object>();
  auto container = KSVWebViewSuperView::initWithMyFrame(
      0, 0, 375, 667, platform::callable_fn<void()>(owner.get(), [&] { ++retries; }), 1);
  parent->addSubview(container);
  container->noNetWorkView->button()->sendActions(pn::ControlEvent::TouchUpInside);
  EXPECT_EQ(retries, 1);
  container->show();
  EXPECT_FALSE(container->ksvWebView->isHidden());
  container->hide();
  EXPECT_TRUE(container->statusBarBackgoundView->isHidden());
  auto loading = container->loadingView;
  container->removeWebViewSuperView();
  EXPECT_FALSE(container->ksvWebView || container->loadingView || container->noNetWorkView);
  EXPECT_FALSE(loading->isTurning());
  // Removal also detaches the container from its parent, not just its children from it.
  EXPECT_TRUE(parent->subviews().empty());
}

}  // namespace
}  // namespace kestrova::shell
