#include "shell/home/HomePageActions.h"

#include "platform/core/RunLoop.h"
#include "shell/home/KSVHomeViewController.h"

namespace kestrova::shell {

std::shared_ptr<platform::native::NavigationController> HomePageActions::homeNavigationController() {
  return KSVHomeViewController::sharedHomeViewController()->navigationController();
}

void HomePageActions::logout() { KSVHomeViewController::sharedHomeViewController()->logout(); }

platform::native::ViewControllerRef HomePageActions::makeLoginScreen() {
  return KSVHomeViewController::makeLoginScreen();
}

void HomePageActions::openShareSheet(const std::shared_ptr<shareModel>&, const platform::ObjectRef&) {
  platform::trace("HomePageActions: no share sheet installed");
}

}  // namespace kestrova::shell
