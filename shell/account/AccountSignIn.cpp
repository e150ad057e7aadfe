/*
 * Turns a sign-in reply into a stored login and steers the user home afterwards. store() parses
 * and saves the reply, returnHome() is the separate step that shows the toast and goes on to a
 * waiting destination, and popHome() is the way out without a login. The cookie writer, the home
 * return and the destination share one process-wide record, which starts empty and is emptied
 * again by a reset.
 */
#include "shell/account/AccountSignIn.h"

#include "platform/core/ProcessWide.h"
#include "shell/account/AccountReply.h"
#include "shell/account/KSVArchiverTool.h"
#include "shell/app/KSVViewTool.h"

namespace kestrova::shell {

namespace {

struct Hooks {
  AccountSignIn::CookieWriter cookies;
  AccountSignIn::HomeReturn home;
  AccountSignIn::AfterSignIn next;
};

Hooks& hooks() {
  static Hooks h;
  // A static initializer registers the reset just once, on the first call of hooks().
  static const bool registered = platform::ProcessWide::registerReset("AccountSignIn", [] { h = Hooks(); });
  (void)registered;
  return h;
}

void popToHome(const std::shared_ptr<platform::native::NavigationController>& navigation) {
  if (!navigation) return;
  if (hooks().home)
    hooks().home(*navigation);
  else
    navigation->popToRootViewController(true);
}

}  // namespace

AccountSignIn::Outcome AccountSignIn::store(const platform::Value& reply) {
  AccountReply::SignInRecord record = AccountReply::signInRecord(reply);
  if (!record.tokenId) return Outcome::NoToken;
  if (hooks().cookies) hooks().cookies(record.userId, record.nickname, *record.tokenId);
  KSVArchiverTool::saveToken(record.tokenId, record.userId, record.nickname);
  return Outcome::SignedIn;
}

void AccountSignIn::popHome(const std::shared_ptr<platform::native::NavigationController>& navigation) {
  hooks().next = AfterSignIn();
  popToHome(navigation);
}

void AccountSignIn::returnHome(const std::shared_ptr<platform::native::NavigationController>& navigation) {
  // The destination is taken out and its slot emptied before anything else runs, so one that
  // next() sets itself stays for the following sign-in.
  AfterSignIn next = std::move(hooks().next);
  hooks().next = AfterSignIn();
  popToHome(navigation);
  KSVViewTool::sharedManager()->showToastText(kSignedInToast);
  if (next) next();
}

void AccountSignIn::setAfterSignIn(AfterSignIn next) { hooks().next = std::move(next); }

void AccountSignIn::setCookieWriter(CookieWriter writer) { hooks().cookies = std::move(writer); }

void AccountSignIn::setHomeReturn(HomeReturn homeReturn) { hooks().home = std::move(homeReturn); }

}  // namespace kestrova::shell
