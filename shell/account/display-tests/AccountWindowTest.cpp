/*
 * Drives a whole password login through a real GTK window: typed number and password, tap, reply
 * from the test service, return home. Replies and animations take real time here, so each stage is
 * awaited with a limit instead of advancing a clock.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/native/GtkSupport.h"
#include "platform/native/WindowPresenter.h"
#include "shell/account/KSVLoginViewController.h"
#include "shell/account/tests/AccountFixture.h"

using namespace kestrova::shell;
using namespace std::chrono_literals;

namespace {

// The account screens shown in the GTK window, on the real clock.
class AccountWindowTest : public AccountFixture {
 protected:
  void SetUp() override {
    AccountFixture::SetUp();
    ASSERT_TRUE(platform::native::GtkSupport::available()) << "no display";
    // Must follow the fixture's SetUp, which puts the UI on a manual clock.
    platform::RunLoop::main().useRealClock();
    presenter = platform::native::WindowPresenter::open(window, "animora");
  }
  void TearDown() override {
    // The presenter goes first, while the window it shows still has its content.
    presenter.reset();
    AccountFixture::TearDown();
  }
  std::unique_ptr<platform::native::WindowPresenter> presenter;
};

TEST_F(AccountWindowTest, ALoginInTheWindowSignsIn) {
  std::string token = accounts.addUser("13912345678", "ann", "secret1");
  auto login = KSVLoginViewController::shardManager();
  navigation->pushViewController(login, false);
  // Taps wait until the login screen has fully appeared.
  ASSERT_TRUE(driver->waitUntil([&] { return login->appearance() == platform::native::Appearance::Appeared; }, 10s));
  driver->tap(*login->accountField());
  driver->type("13912345678");
  driver->tap(*login->passwordTextField());
  driver->type("secret1");
  driver->tap(*login->loginButton());
  ASSERT_TRUE(driver->waitUntil([&] { return navigation->topViewController() == home; }, 30s));
  ASSERT_TRUE(this->token());
  // The stored token must be the one the service gave out for this user.
  EXPECT_EQ(this->token()->tokenId, token);
}

}  // namespace
