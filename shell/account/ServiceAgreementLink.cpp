/*
 * Holds one screen maker for the process and calls it at each open to get the screen to push.
 */
#include "shell/account/ServiceAgreementLink.h"

#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"

namespace kestrova::shell {

namespace {

ServiceAgreementLink::ScreenMaker& maker() {
  static ServiceAgreementLink::ScreenMaker m;
  // Registered at first use; after a process reset the maker is empty, and open only traces until
  // setScreenMaker is called again.
  static const bool registered = platform::ProcessWide::registerReset("ServiceAgreementLink", [] { m = {}; });
  (void)registered;
  return m;
}

}  // namespace

void ServiceAgreementLink::setScreenMaker(ScreenMaker screenMaker) { maker() = std::move(screenMaker); }

void ServiceAgreementLink::open(const std::shared_ptr<platform::native::NavigationController>& navigation) {
  if (!navigation) return;
  auto& make = maker();
  platform::native::ViewControllerRef screen = make ? make() : nullptr;
  if (!screen) {
    platform::trace("agreement link: no agreement screen to open");
    return;
  }
  navigation->pushViewController(screen, true);
}

}  // namespace kestrova::shell
