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

  static constexpr const char* kSignedInToast = "登录成功";
  static constexpr const char* kNoTokenMessage = "登录失败请重新登录";

  AccountSignIn() = delete;

  static Outcome store(const platform::Value& reply);
  static void returnHome(const std::shared_ptr<platform::native::NavigationController>& navigation);
  // Back to the home screen without a toast (the account screens' back buttons).
  static void popHome(const std::shared_ptr<platform::native::NavigationController>& navigation);

  static void setCookieWriter(CookieWriter writer);
  static void setHomeReturn(HomeReturn homeReturn);
};

}  // namespace kestrova::shell
