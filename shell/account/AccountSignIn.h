#pragma once
// The one way a successful account reply becomes a login. store() takes
// the reply's user record: with a token it writes the login cookies (user
// id, nickname, token) through the installed cookie writer, then the token
// record; without one it writes nothing at all (no cookies, no record) and
// answers NoToken. returnHome() pops the navigation controller to its root
// (the home screen) through the installed home return, animated, and shows
// the toast "登录成功". The cookie writer and the home return are installed
// by the application (the web helper's cookies, the home screen's stack);
// without a writer no cookie is written, without a home return the stack is
// popped to its root. Nothing of the record is logged.
//
// A screen that sends the user to sign in on the way somewhere (the create
// button on the way to the editor) leaves where it was going with
// setAfterSignIn: a successful sign-in returns home and then goes on there;
// leaving the account screens without signing in (popHome) forgets it. One
// destination is kept at a time, the latest; it runs once.

#include <string>

#include "platform/core/Callable.h"
#include "platform/core/Value.h"
#include "platform/native/NavigationController.h"

namespace kestrova::shell {

class AccountSignIn {
 public:
  enum class Outcome { SignedIn, NoToken };
  using CookieWriter =
      platform::Callable<void(const std::string& userId, const std::string& nickname, const std::string& token)>;
  using HomeReturn = platform::Callable<void(platform::native::NavigationController&)>;
  using AfterSignIn = platform::Callable<void()>;

  static constexpr const char* kSignedInToast = "登录成功";
  static constexpr const char* kNoTokenMessage = "登录失败请重新登录";

  AccountSignIn() = delete;

  static Outcome store(const platform::Value& reply);
  static void returnHome(const std::shared_ptr<platform::native::NavigationController>& navigation);
  // Back to the home screen without a toast (the account screens' back buttons).
  static void popHome(const std::shared_ptr<platform::native::NavigationController>& navigation);

  // Where a sign-in started now is going (empty: home itself).
  static void setAfterSignIn(AfterSignIn next);

  static void setCookieWriter(CookieWriter writer);
  static void setHomeReturn(HomeReturn homeReturn);
};

}  // namespace kestrova::shell
