// The account roads from a fresh start: the create button without a login
// opens the login screen; registering (number, code, nickname and
// password) signs in and goes on to the editor the user was going to. A
// login with a password from a tab that needs it ends on home with the
// sign-in toast, on that tab, after which the create button opens the
// editor at once.
// The WeChat sign-in from the create button goes on to the editor too.

#include "apps/journeys/Journey.h"

namespace journeys {
namespace {

// The stand-in's own user and its sign-in code (see the host's stand-in).
constexpr const char* kMobile = "13800000001";
constexpr const char* kPassword = "standin.pass";
constexpr const char* kAuthcode = "123456";

class AccountJourney : public Journey {
 protected:
  Point create() const { return {width() / 2, height() - 30}; }
  Point lastTab() const { return {width() - (width() - 66) / 8, height() - 24}; }
  // The login screen: fields and buttons at fixed heights, across the width.
  Point accountField() const { return {width() / 2, 109}; }
  Point passwordField() const { return {width() / 2, 169}; }
  Point registerButton() const { return {25 + (width() - 60) / 4, 244}; }
  Point loginButton() const { return {width() - 25 - (width() - 60) / 4, 244}; }
  Point weChatButton() const { return {width() / 2, 334}; }
};

TEST_P(AccountJourney, RegistrationGoesOnToTheEditor) {
  ASSERT_TRUE(start(dataDir("registration", true)));
  ASSERT_TRUE(throughFeaturePages());
  tap(create());
  ASSERT_TRUE(reaches("login"));
  tap(registerButton());
  ASSERT_TRUE(reaches("registration"));
  EXPECT_TRUE(looksLike("registration"));
  typeInto({width() / 2 + 30, 106}, "13900139000");
  tap({width() / 2, 171});
  ASSERT_TRUE(reaches("authcode"));
  typeInto({width() / 3, 146}, kAuthcode);
  tap({width() / 2, 211});
  ASSERT_TRUE(reaches("user-register"));
  typeInto({width() / 2, 99}, "walker");
  typeInto({width() / 2, 159}, "secret1");
  tap({width() / 2, 226});
  ASSERT_TRUE(reaches("logged-in"));
  ASSERT_TRUE(reaches("editor")) << "the registration did not go on to the editor";
  stop();
}

TEST_P(AccountJourney, LoginFromATabThenCreate) {
  ASSERT_TRUE(start(dataDir("login", true)));
  ASSERT_TRUE(throughFeaturePages());
  tap(lastTab());
  ASSERT_TRUE(reaches("login"));
  EXPECT_TRUE(looksLike("login"));
  typeInto(accountField(), kMobile);
  typeInto(passwordField(), kPassword);
  tap(loginButton());
  ASSERT_TRUE(reaches("signed-in"));
  ASSERT_TRUE(reaches("page-4")) << "the sign-in did not go on to the tab the user was going to";
  tap(create());
  ASSERT_TRUE(reaches("editor"));
  stop();
}

TEST_P(AccountJourney, WeChatSignInGoesOnToTheEditor) {
  ASSERT_TRUE(start(dataDir("wechat", true)));
  ASSERT_TRUE(throughFeaturePages());
  tap(create());
  ASSERT_TRUE(reaches("login"));
  tap(weChatButton());
  ASSERT_TRUE(reaches("logged-in"));
  ASSERT_TRUE(reaches("editor")) << "the WeChat sign-in did not go on to the editor";
  stop();
}

INSTANTIATE_TEST_SUITE_P(Profiles, AccountJourney, ::testing::ValuesIn(kProfiles), profileName);

}  // namespace
}  // namespace journeys
