#pragma once
// What the community pages' actions reach through the home screen: its
// navigation controller (where pushed screens go), its logout, and a new
// login screen from the home screen's login maker, and the share flow's
// share sheet for a film the share API reported ready, over the presenter.

#include "shell/web/PageActionHost.h"

namespace kestrova::shell {

class HomePageActions : public PageActionHost {
 public:
  std::shared_ptr<platform::native::NavigationController> homeNavigationController() override;
  void logout() override;
  platform::native::ViewControllerRef makeLoginScreen() override;
  void openShareSheet(const std::shared_ptr<shareModel>& model, const platform::ObjectRef& presenter) override;
};

}  // namespace kestrova::shell
