/*
 * Checks that the service agreement screen loads its page from the account service and swaps its
 * loading view for the page. The fixture opens a real window on top of the account fixture, and
 * the test pushes the screen, polls until the page shows, then asks the page's script engine for
 * its user agent.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/native/GtkSupport.h"
#include "platform/native/UserDefaults.h"
#include "platform/native/WindowPresenter.h"
#include "shell/account/tests/AccountFixture.h"
#include "shell/web/KSVServiceAgreementViewController.h"
#include "shell/web/KSVTool.h"

using namespace kestrova::shell;
using namespace std::chrono_literals;

namespace {

// The agreement screen shown in the GTK window with the real page engine,
// on the real clock, against the stand-in's account service.
class AgreementPageTest : public AccountFixture {
 protected:
  void SetUp() override {
    AccountFixture::SetUp();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing runs without a
    // display.
    ASSERT_TRUE(platform::native::GtkSupport::available()) << "no display";
    platform::RunLoop::main().useRealClock();
    presenter = platform::native::WindowPresenter::open(window, "animora");
  }
  void TearDown() override {
    // The presenter was opened on the base fixture's window, so it has to go before the base tears
    // down.
    presenter.reset();
    AccountFixture::TearDown();
  }
  std::unique_ptr<platform::native::WindowPresenter> presenter;
};

TEST_F(AgreementPageTest, ThePageLoadsFromTheAccountServiceInTheContainer) {
  auto screen = std::make_shared<KSVServiceAgreementViewController>();
  navigation->pushViewController(screen, false);
  // Looks the page up afresh at each call, since it may not exist until loading has got far
  // enough; null means not yet.
  auto page = [&] { return screen->webViewSuperView ? screen->webViewSuperView->ksvWebView : nullptr; };
  // While the page loads its loading view turns where the page will be.
  ASSERT_TRUE(screen->webViewSuperView->loadingView);
  EXPECT_TRUE(screen->webViewSuperView->loadingView->isVisible());
  EXPECT_TRUE(driver->findByText("正在加载中..."));
  ASSERT_TRUE(driver->waitUntil([&] { return page() && !page()->isHidden(); }, 30s));
  EXPECT_TRUE(driver->waitUntil([&] { return page()->title() == "墨灵舍服务协议"; }, 30s)) << page()->title();
  EXPECT_EQ(page()->url(), accounts.baseUrl() + "mobile.php?r=user/get-services");
  EXPECT_TRUE(screen->webViewSuperView->noNetWorkView->isHidden());
  EXPECT_FALSE(screen->webViewSuperView->loadingView);
  EXPECT_EQ(platform::native::UserDefaults::standardUserDefaults()
                .objectForKey("WebKitCacheModelPreferenceKey")
                .toString(),
            "0");
  // The page's own load already went with the sub-page tag.
  std::optional<std::string> agent;
  page()->evaluateScript("navigator.userAgent",
                         platform::callable_fn<void(const std::optional<std::string>&, const std::string&)>(
                             owner.get(), [&](const std::optional<std::string>& result, const std::string&) {
                               agent = result.value_or("<none>");
                             }));
  ASSERT_TRUE(driver->waitUntil([&] { return agent.has_value(); }, 10s));
  EXPECT_NE(agent->find(KSVTool::kSubwebTag), std::string::npos) << *agent;
}

}  // namespace
