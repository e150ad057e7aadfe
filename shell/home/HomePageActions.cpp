/*
 * Forwards the home page's actions to the shared home view controller and to the share sheet,
 * keeping no state of its own.
 */
#include "shell/home/HomePageActions.h"

#include "platform/core/RunLoop.h"
#include "shell/home/KSVHomeViewController.h"
#include "shell/share/ShareSheet.h"

namespace kestrova::shell {

std::shared_ptr<platform::native::NavigationController> HomePageActions::homeNavigationController() {
  return KSVHomeViewController::sharedHomeViewController()->navigationController();
}

void HomePageActions::logout() { KSVHomeViewController::sharedHomeViewController()->logout(); }

platform::native::ViewControllerRef HomePageActions::makeLoginScreen() {
  return KSVHomeViewController::makeLoginScreen();
}

// A presenter that is null or not a view controller becomes null in the cast, and the sheet's open
// is still called with it.
void HomePageActions::openShareSheet(const std::shared_ptr<shareModel>& model, const platform::ObjectRef& presenter) {
  ShareSheet::open(model, std::dynamic_pointer_cast<platform::native::ViewController>(presenter));
}

}  // namespace kestrova::shell
