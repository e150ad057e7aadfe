/*
 * Checks which screen becomes the window's root at start and how the introduction pages lead on to
 * home. KSVChooseRoot compares the stored CFBundleVersion with the bundle's: a difference brings
 * the pages and stores the new version, equality brings home inside a navigation controller. The
 * fixture's pages() and homeNavigation() read the window's root and give null when it is something
 * else, so the tests use them as yes-or-no questions. Paging tests drag with nextPage() and tap at
 * fixed points worked out from a 375 by 667 screen.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/native/NavigationController.h"
#include "platform/native/UserDefaults.h"
#include "shell/home/KSVChooseRoot.h"
#include "shell/home/KSVHomeViewController.h"
#include "shell/home/KSVNewFeatureVC.h"
#include "shell/home/MainBundle.h"
#include "shell/home/tests/HomeFixture.h"

namespace {

using kestrova::shell::KSVChooseRoot;
using kestrova::shell::KSVHomeViewController;
using kestrova::shell::KSVNewFeatureVC;
using kestrova::shell::MainBundle;
using platform::native::NavigationController;
using platform::native::Point;
using platform::native::Rect;
using platform::native::UserDefaults;

class RootChoiceTest : public home_test::HomeWorld {
 protected:
  std::optional<std::string> storedVersion() const {
    return UserDefaults::standardUserDefaults().stringForKey("CFBundleVersion");
  }
  std::shared_ptr<KSVNewFeatureVC> pages() const {
    return std::dynamic_pointer_cast<KSVNewFeatureVC>(window->rootViewController());
  }
  // Counts as home when the root is a navigation controller whose bottom entry is the shared home
  // controller; an empty stack or another first screen gives null.
  std::shared_ptr<NavigationController> homeNavigation() const {
    auto navigation = std::dynamic_pointer_cast<NavigationController>(window->rootViewController());
    if (!navigation || navigation->viewControllers().empty()) return nullptr;
    if (navigation->viewControllers().front() != KSVHomeViewController::sharedHomeViewController()) return nullptr;
    return navigation;
  }
  // Drags the pager one page on and lets it settle.
  void nextPage() {
    // The drag covers 240 points, more than half of a 375 or a 414 wide page, so the pager settles
    // on the next page and does not spring back.
    driver->pan({300, 300}, {60, 300});
    advance(400);
  }
};

TEST_F(RootChoiceTest, StoredVersionDecides) {
  struct Case {
    std::optional<std::string> stored;
    std::string bundle;
    bool pages;
  };
  const Case cases[] = {
      {std::nullopt, "1.0.0", true},
      {"12", "13", true},
      {"13", "13", false},
      {"13.0", "13", true},  // compared as text, so "13.0" is another version
      {"", "13", true},
  };
  for (const auto& c : cases) {
    startWorld(home_test::kPhone);
    // A case without a stored version writes nothing and relies on the new world having none,
    // which is how a first start looks.
    if (c.stored) UserDefaults::standardUserDefaults().setObject(platform::Value(*c.stored), "CFBundleVersion");
    MainBundle::setInfoValue("CFBundleVersion", c.bundle);
    KSVChooseRoot::featureORHomeToRoot();
    const std::string label = c.stored.value_or("(none)") + " -> " + c.bundle;
    // Pages and home are both checked, so a root that is neither fails too.
    EXPECT_EQ(pages() != nullptr, c.pages) << label;
    EXPECT_EQ(homeNavigation() != nullptr, !c.pages) << label;
    EXPECT_EQ(storedVersion(), c.bundle) << label << ": the version is stored when the pages show";
    if (!c.pages) {
      EXPECT_FALSE(homeNavigation()->isSwipeBackEnabled()) << label;
    }
  }
}

TEST_F(RootChoiceTest, FirstStartShowsThePagesOnceThenHome) {
  KSVChooseRoot::featureORHomeToRoot();
  ASSERT_TRUE(pages());
  EXPECT_EQ(storedVersion(), MainBundle::kBuiltVersion) << "stored before the user sees the pages";
  // Nothing is reset in between: the version stored by the first call is what makes this one
  // choose home.
  KSVChooseRoot::featureORHomeToRoot();  // the next start
  EXPECT_TRUE(homeNavigation());
}

TEST_F(RootChoiceTest, PagerLayout) {
  KSVChooseRoot::featureORHomeToRoot();
  auto screen = pages();
  ASSERT_TRUE(screen);
  auto pager = screen->pager();
  ASSERT_TRUE(pager);
  EXPECT_EQ(pager->frame(), (Rect{0, 0, 375, 667}));
  // Three pages of 375 points each.
  EXPECT_EQ(pager->contentSize().width, 1125);
  EXPECT_TRUE(pager->isPagingEnabled());
  EXPECT_FALSE(pager->bounces());
  EXPECT_FALSE(pager->showsHorizontalScrollIndicator());
  ASSERT_TRUE(pager->startButton());
  // x 750 is two page widths, so the area lies on the third page. It runs from y 300 to 637,
  // ending 30 points above the bottom edge.
  EXPECT_EQ(pager->startButton()->frame(), (Rect{750, 300, 375, 337}));
  EXPECT_EQ(pager->startButton()->displayText(), "") << "the start area has no title";
  auto dots = screen->pageControl();
  ASSERT_TRUE(dots);
  EXPECT_EQ(dots->numberOfPages(), 3);
  // Centred across the 375-point width and 40 points above the 667-point bottom.
  EXPECT_EQ(dots->center(), (Point{187.5, 627}));
  EXPECT_FALSE(dots->superview()) << "kept up to date, not placed";
}

TEST_F(RootChoiceTest, PagingFollowsAndTheLastPageLeadsHome) {
  KSVChooseRoot::featureORHomeToRoot();
  auto screen = pages();
  ASSERT_TRUE(screen);
  // In the pager's content this is x 187, far from the start area at 750 to 1125, so the tap must
  // do nothing.
  driver->tap(Point{187, 500});  // page 1, where the start area is on page 3
  EXPECT_EQ(pages(), screen);
  nextPage();
  EXPECT_EQ(screen->pager()->contentOffset().x, 375);
  EXPECT_EQ(screen->pageControl()->currentPage(), 1);
  driver->tap(Point{187, 500});
  EXPECT_EQ(pages(), screen) << "page 2 has no start area";
  nextPage();
  EXPECT_EQ(screen->pageControl()->currentPage(), 2);
  driver->tap(Point{187, 200});
  EXPECT_EQ(pages(), screen) << "above the start area";
  // With the pager moved by 750 the tap falls at content x 937 and y 500, inside the area. The tap
  // before it, at y 200, was above the area's top edge of 300.
  driver->tap(Point{187, 500});
  auto navigation = homeNavigation();
  ASSERT_TRUE(navigation) << "the start area puts home at the root";
  // Home chosen directly by featureORHomeToRoot() has swipe-back off, as StoredVersionDecides
  // checks; home reached through the pages differs.
  EXPECT_TRUE(navigation->isSwipeBackEnabled()) << "this path leaves swipe-back on";
}

class RootChoicePictureTest : public RootChoiceTest, public ::testing::WithParamInterface<home_test::Profile> {};

TEST_P(RootChoicePictureTest, NewFeaturePages) {
  const auto profile = GetParam();
  startWorld(profile);
  KSVChooseRoot::featureORHomeToRoot();
  ASSERT_TRUE(pages());
  expectPicture(std::string("new-feature-1-") + profile.name + ".png");
  // Two drags reach the last page, so the pictures cover the first and the third.
  nextPage();
  nextPage();
  expectPicture(std::string("new-feature-3-") + profile.name + ".png");
}

INSTANTIATE_TEST_SUITE_P(Profiles, RootChoicePictureTest, ::testing::Values(home_test::kPhone, home_test::kPlus),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
