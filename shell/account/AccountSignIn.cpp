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
};

Hooks& hooks() {
  static Hooks h;
  static const bool registered = platform::ProcessWide::registerReset("AccountSignIn", [] { h = Hooks(); });
  (void)registered;
  return h;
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
  if (!navigation) return;
  if (hooks().home)
    hooks().home(*navigation);
  else
    navigation->popToRootViewController(true);
}

void AccountSignIn::returnHome(const std::shared_ptr<platform::native::NavigationController>& navigation) {
  popHome(navigation);
  KSVViewTool::sharedManager()->showToastText(kSignedInToast);
}

void AccountSignIn::setCookieWriter(CookieWriter writer) { hooks().cookies = std::move(writer); }

void AccountSignIn::setHomeReturn(HomeReturn homeReturn) { hooks().home = std::move(homeReturn); }

}  // namespace kestrova::shell
