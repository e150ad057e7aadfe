// First start on a fresh data folder: the new-feature pages paged through
// by swipes, their start area, home, then every tab of the bar: the two
// open tabs show their pages, the two that need a login open the login
// screen, whose back arrow returns to home.

#include "apps/journeys/Journey.h"

namespace journeys {
namespace {

class FirstStartJourney : public Journey {
 protected:
  // The tab bar's item i (0..3): four equal items, the middle 66 points
  // left to the create button, the bar 49 points high.
  Point tab(int i) const {
    const double w = (width() - 66) / 4;
    return {w * i + w / 2 + (i >= 2 ? 66 : 0), height() - 24};
  }
};

TEST_P(FirstStartJourney, PagesHomeAndEveryTab) {
  ASSERT_TRUE(start(dataDir("first-start", true)));
  ASSERT_TRUE(reaches("feature-page-1"));
  EXPECT_TRUE(looksLike("feature-page-1"));
  for (int page = 2; page <= 3; ++page) {
    drag({width() * 0.8, height() / 2}, {width() * 0.1, height() / 2});
    ASSERT_TRUE(reaches("feature-page-" + std::to_string(page)));
  }
  EXPECT_TRUE(looksLike("feature-page-3"));
  tap(at(187, 521));
  ASSERT_TRUE(reaches("page-1"));
  EXPECT_TRUE(looksLike("home-tab-1"));

  // The tabs that need a login open the login screen; back returns home.
  for (int i : {1, 3}) {
    tap(tab(i));
    ASSERT_TRUE(reaches("login")) << "tab " << i + 1;
    EXPECT_TRUE(looksLike("login"));
    tap({30, 42});
    ASSERT_TRUE(reaches("home")) << "back from the login screen";
  }
  tap(tab(2));
  ASSERT_TRUE(reaches("page-3"));
  EXPECT_TRUE(looksLike("home-tab-3"));
  tap(tab(0));
  ASSERT_TRUE(reaches("page-1"));
  stop();
}

INSTANTIATE_TEST_SUITE_P(Profiles, FirstStartJourney, ::testing::ValuesIn(kProfiles), profileName);

}  // namespace
}  // namespace journeys
