#pragma once
// What the page actions need of the home screen, installed by the shell
// (qorWindow::setHost): the home screen's navigation controller (where every
// pushed screen goes), its logout (empties the tab pages, selects the first
// tab), the share sheet for a film the share API reported ready, and a new
// login screen (for the comment page's login prompt).

#include <memory>

#include "platform/native/NavigationController.h"
#include "platform/native/ViewController.h"
#include "platform/core/Object.h"
#include "shell/app/shareModel.h"

namespace kestrova::shell {

class PageActionHost {
 public:
  virtual ~PageActionHost() = default;
  virtual std::shared_ptr<platform::native::NavigationController> homeNavigationController() = 0;
  virtual void logout() = 0;
  virtual platform::native::ViewControllerRef makeLoginScreen() = 0;
  virtual void openShareSheet(const std::shared_ptr<shareModel>& model,
                              const platform::ObjectRef& presenter) = 0;
};

}  // namespace kestrova::shell
