/*
 * Tests the service agreement screen by pushing it onto the fixture's navigation and looking at
 * its container: the page, the no-network view and the loading view. Network states are forced
 * through NetworkStatus, and load results are given by calling the screen's own hooks, so failures
 * and finished loads need no real page. Tests that open the screen several times pop back to the
 * root between rounds. Layout is checked by frames, and the offline look by reference pictures for
 * two device profiles.
 */
#include <gtest/gtest.h>

#include "platform/native/NetworkStatus.h"
#include "platform/native/UserDefaults.h"
#include "shell/account/tests/AccountFixture.h"
#include "shell/web/KSVServiceAgreementViewController.h"

using namespace kestrova::shell;
using platform::native::NetworkStatus;
using platform::native::NetworkType;

namespace {

class AgreementScreenTest : public AccountFixture {
 protected:
  void TearDown() override {
    // The forced state is static and would reach the next test, so it is lifted before the base
    // class tears down.
    NetworkStatus::setForced(std::nullopt);
    AccountFixture::TearDown();
  }
  // Goes through the screen's present container, so after a rebuild it gives the new button; the
  // container must still have its no-network view.
  static std::shared_ptr<platform::native::Button> retryButton(const KSVServiceAgreementViewController& screen) {
    return screen.webViewSuperView->noNetWorkView->button();
  }
  static std::shared_ptr<KSVWebView> page(const KSVServiceAgreementViewController& screen) {
    return screen.webViewSuperView->ksvWebView;
  }
  // The window's picture at one pixel a point against this folder's reference.
  void expectScreen(const std::string& name) {
    // Lets pending work finish first, so that the picture does not catch a half-built screen.
    settle();
    auto picture = platform::native::Snapshot::render(*window, {1});
    std::string why;
    // A mismatch does not end the test, so a loop over profiles still compares the remaining
    // pictures; why holds the explanation for the failure message.
    EXPECT_TRUE(platform::matchesReference(*picture,
                                           std::string(ANIMORA_SOURCE_DIR) + "/shell/web/tests/reference/" + name,
                                           std::string(ANIMORA_TEST_OUTPUT_DIR) + "/" + name, 8, 0.005, &why))
        << why;
  }
  // Reads the stored user agent setting, with an empty text when none is stored, so a search for
  // the tag then finds nothing.
  static std::string agent() {
    return platform::native::UserDefaults::standardUserDefaults().stringForKey("UserAgent").value_or("");
  }
};

TEST_F(AgreementScreenTest, OfflineItShowsTheNoNetworkViewAndTheToastAndLoadsNothing) {
  NetworkStatus::setForced(NetworkType::NotReachable);
  auto screen = std::make_shared<KSVServiceAgreementViewController>();
  push(screen);
  EXPECT_FALSE(screen->webViewSuperView->noNetWorkView->isHidden());
  EXPECT_TRUE(page(*screen)->isHidden());
  EXPECT_TRUE(driver->findByText(KSVServiceAgreementViewController::kNoNetworkToast));
  // An empty address shows that no load was started, not merely that the page is hidden.
  EXPECT_EQ(page(*screen)->url(), "");
  EXPECT_EQ(agent().find(KSVTool::kSubwebTag), std::string::npos);
  // Retrying while still offline only shows the toast again.
  auto container = screen->webViewSuperView;
  advance(3000);  // the first toast has gone
  // Fatal, because a first toast that was still up would make the check after the tap pass without
  // a new one.
  ASSERT_FALSE(driver->findByText(KSVServiceAgreementViewController::kNoNetworkToast));
  driver->tap(*retryButton(*screen));
  // The same container object as before: a retry while offline does not rebuild it.
  EXPECT_EQ(screen->webViewSuperView, container);
  EXPECT_TRUE(driver->findByText(KSVServiceAgreementViewController::kNoNetworkToast));
}

TEST_F(AgreementScreenTest, TheContainerCoversTheScreenWithThePageBelowTheNavigationBar) {
  auto screen = std::make_shared<KSVServiceAgreementViewController>();
  push(screen);
  const auto& container = *screen->webViewSuperView;
  EXPECT_EQ(container.superview(), screen->view());
  EXPECT_EQ(container.frame(), (platform::native::Rect{0, 0, 375, 667}));
  EXPECT_EQ(container.tag(), 0);
  // The page starts 64 points down and takes the rest of the height: 667 - 64 = 603.
  EXPECT_EQ(page(*screen)->frame(), (platform::native::Rect{0, 64, 375, 603}));
  // The navigation bar and the back button stay over the container.
  EXPECT_EQ(screen->view()->subviews().front(), screen->webViewSuperView);
}

TEST_F(AgreementScreenTest, ARetryOnceOnlineBuildsTheContainerAnew) {
  NetworkStatus::setForced(NetworkType::NotReachable);
  auto screen = std::make_shared<KSVServiceAgreementViewController>();
  push(screen);
  // These references keep the old container and page alive after the screen lets go of them, so
  // that their state can be checked and late hooks called with the old page.
  auto container = screen->webViewSuperView;
  auto oldPage = container->ksvWebView;
  // The state changes only after the screen was built offline, so the tap is what brings the new
  // container.
  NetworkStatus::setForced(NetworkType::Wifi);
  driver->tap(*retryButton(*screen));
  EXPECT_NE(screen->webViewSuperView, container);
  EXPECT_FALSE(container->superview());
  EXPECT_FALSE(container->ksvWebView);
  EXPECT_FALSE(container->noNetWorkView);
  EXPECT_EQ(screen->webViewSuperView->superview(), screen->view());
  EXPECT_NE(page(*screen), oldPage);
  // Hooks of the taken-apart page no longer act on the new container.
  screen->didFailLoadWithError(*oldPage, {-1009, "", ""});
  screen->webViewDidFinishLoad(*oldPage);
  // A finished load that counted would have removed the loading view, so its presence shows that
  // the late calls were ignored.
  EXPECT_TRUE(screen->webViewSuperView->loadingView);
}

TEST_F(AgreementScreenTest, OnlyRealLoadFailuresShowTheNoNetworkView) {
  // Each pair is an error code and whether it should bring up the no-network view: 101 leaves it
  // hidden, 500 shows it.
  const std::pair<int, bool> cases[] = {{-999, false}, {KSVTool::kEngineCancelledError, false}, {101, false},
                                        {102, false},  {-1009, true},                            {500, true}};
  for (const auto& [code, shown] : cases) {
    auto screen = std::make_shared<KSVServiceAgreementViewController>();
    push(screen);
    // Hidden first, so that only the failure reported on the next line can make it visible.
    screen->webViewSuperView->noNetWorkView->setHidden(true);
    screen->didFailLoadWithError(*page(*screen), {code, "", ""});
    EXPECT_EQ(!screen->webViewSuperView->noNetWorkView->isHidden(), shown) << code;
    // Returns to the root and lets the pop finish, so each code gets a screen of its own on a
    // short stack.
    navigation->popToRootViewController(false);
    settle();
  }
}

TEST_F(AgreementScreenTest, AFinishedLoadShowsThePageOnTheNextTurnAndTurnsTheCacheDown) {
  auto screen = std::make_shared<KSVServiceAgreementViewController>();
  push(screen);
  screen->webViewSuperView->noNetWorkView->setHidden(true);
  screen->webViewDidFinishLoad(*page(*screen));
  // The loading view goes within the call itself, but the page is still hidden until the loop has
  // turned; checking before settle pins that order.
  EXPECT_FALSE(screen->webViewSuperView->loadingView);
  EXPECT_TRUE(page(*screen)->isHidden());
  settle();
  EXPECT_FALSE(page(*screen)->isHidden());
  EXPECT_EQ(platform::native::UserDefaults::standardUserDefaults()
                .objectForKey("WebKitCacheModelPreferenceKey")
                .toString(),
            "0");
}

TEST_F(AgreementScreenTest, LoadingThePageRegistersTheSubPageTagWhichStaysAfterLeaving) {
  auto screen = std::make_shared<KSVServiceAgreementViewController>();
  push(screen);
  // The tag is looked for in the stored setting and not in the page. After the pop the same check
  // shows that leaving the screen does not take it out.
  EXPECT_NE(agent().find(KSVTool::kSubwebTag), std::string::npos) << agent();
  navigation->popViewController(false);
  settle();
  EXPECT_NE(agent().find(KSVTool::kSubwebTag), std::string::npos) << agent();
}

TEST_F(AgreementScreenTest, RefusedAccountSettingsLoadNothing) {
  // A copy of the current settings with one value changed, so the refusal comes from plain http
  // alone.
  kestrova::shell::AccountSettings settings = AccountSettings::current();
  settings.allowPlainHttp = false;
  AccountSettings::setCurrent(settings);
  auto screen = std::make_shared<KSVServiceAgreementViewController>();
  push(screen);
  // No network state is forced here, so the view appears because of the refused settings; the
  // empty address shows that nothing was loaded.
  EXPECT_FALSE(screen->webViewSuperView->noNetWorkView->isHidden());
  EXPECT_EQ(page(*screen)->url(), "");
}

TEST_F(AgreementScreenTest, BackReturnsToTheScreenThatOpenedIt) {
  auto screen = std::make_shared<KSVServiceAgreementViewController>();
  push(screen);
  // The point lies above 64, where the page begins, so the tap lands in the bar's area at the left
  // and not in the page.
  driver->tap({30, 42});
  settle();
  EXPECT_EQ(navigation->topViewController(), home);
}

TEST_F(AgreementScreenTest, MatchesItsPicturesWithoutANetwork) {
  NetworkStatus::setForced(NetworkType::NotReachable);
  for (const char* profile : {"phone", "plus"}) {
    // Chosen before the screen is made, so that the screen is laid out for that profile.
    useProfile(profile);
    push(std::make_shared<KSVServiceAgreementViewController>());
    advance(3000);  // the toast has gone
    expectScreen(std::string("agreement-offline-") + profile + ".png");
    // Removes the screen before the next profile is applied, so each picture shows a newly built
    // one.
    navigation->popToRootViewController(false);
    settle();
  }
}

}  // namespace
