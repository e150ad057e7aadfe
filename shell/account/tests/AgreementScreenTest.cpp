/*
 * Checks the service agreement screen with and without a network. Each network case forces the
 * status before the screen is pushed or the retry button is tapped, then looks at which view is
 * visible and whether the web view's container was replaced. The forced status is shared by the
 * whole process, so it is reset after each test.
 */
#include <gtest/gtest.h>

#include "platform/native/NetworkStatus.h"
#include "shell/account/KSVServiceAgreementViewController.h"
#include "shell/account/tests/AccountFixture.h"

using namespace kestrova::shell;
using platform::native::NetworkStatus;
using platform::native::NetworkType;

namespace {

class AgreementScreenTest : public AccountFixture {
 protected:
  // Clears the forced status before the fixture is taken down; otherwise it would carry over into
  // the next test.
  void TearDown() override {
    NetworkStatus::setForced(std::nullopt);
    AccountFixture::TearDown();
  }
  // Relies on the button being the first subview of the no-network view. The cast gives null if
  // another kind of view is put in front of it.
  std::shared_ptr<platform::native::Button> retryButton(const KSVServiceAgreementViewController& screen) {
    return std::dynamic_pointer_cast<platform::native::Button>(screen.noNetWorkView()->subviews().front());
  }
};

TEST_F(AgreementScreenTest, OfflineItShowsTheNoNetworkViewAndTheToastAndLoadsNothing) {
  NetworkStatus::setForced(NetworkType::NotReachable);
  auto screen = std::make_shared<KSVServiceAgreementViewController>();
  push(screen);
  EXPECT_FALSE(screen->noNetWorkView()->isHidden());
  EXPECT_TRUE(screen->ksvWebView()->isHidden());
  EXPECT_TRUE(driver->findByText(KSVServiceAgreementViewController::kNoNetworkToast));
  // An empty URL shows that no load was started, not merely that the web view is hidden.
  EXPECT_EQ(screen->ksvWebView()->url(), "");
  // Retrying while still offline only shows the toast again.
  auto container = screen->webViewSuperView();
  driver->tap(*retryButton(*screen));
  // The same container means that the offline retry did not rebuild the page view.
  EXPECT_EQ(screen->webViewSuperView(), container);
  EXPECT_TRUE(driver->findByText(KSVServiceAgreementViewController::kNoNetworkToast));
}

TEST_F(AgreementScreenTest, ARetryOnceOnlineBuildsThePageViewAnew) {
  NetworkStatus::setForced(NetworkType::NotReachable);
  auto screen = std::make_shared<KSVServiceAgreementViewController>();
  push(screen);
  auto container = screen->webViewSuperView();
  // The status has to change before the tap, since the retry decides by the network at that
  // moment.
  NetworkStatus::setForced(NetworkType::Wifi);
  driver->tap(*retryButton(*screen));
  EXPECT_NE(screen->webViewSuperView(), container);
  // The old container must also leave the view tree, or it would stay alongside the new one. The
  // local pointer keeps it alive for this check.
  EXPECT_FALSE(container->superview());
  EXPECT_EQ(screen->webViewSuperView()->superview(), screen->view());
}

TEST_F(AgreementScreenTest, BackReturnsToTheScreenThatOpenedIt) {
  auto screen = std::make_shared<KSVServiceAgreementViewController>();
  push(screen);
  // Taps a fixed window position at the top left, where the back control lies.
  driver->tap({30, 42});
  settle();
  EXPECT_EQ(navigation->topViewController(), home);
}

TEST_F(AgreementScreenTest, MatchesItsPicturesWithoutANetwork) {
  // Being offline keeps the pictures independent of any page content.
  NetworkStatus::setForced(NetworkType::NotReachable);
  for (const char* profile : {"phone", "plus"}) {
    useProfile(profile);
    push(std::make_shared<KSVServiceAgreementViewController>());
    advance(3000);  // the toast has gone
    expectScreen(std::string("agreement-offline-") + profile + ".png");
    // Returns to the root without an animation, so the next profile starts from the home screen.
    navigation->popToRootViewController(false);
    settle();
  }
}

}  // namespace
