#pragma once
// The agreement links of the login screen and of registration step 1: open
// pushes a new service agreement screen, made by the maker installed at
// start-up, onto the given navigation stack (animated); a new screen for
// each visit. Without a maker (or when it makes none) a link does nothing.
// The maker is reset with the process's shared instances. Main thread only.

#include <memory>

#include "platform/core/Callable.h"
#include "platform/native/NavigationController.h"
#include "platform/native/ViewController.h"

namespace kestrova::shell {

class ServiceAgreementLink {
 public:
  using ScreenMaker = platform::Callable<platform::native::ViewControllerRef()>;

  ServiceAgreementLink() = delete;

  static void setScreenMaker(ScreenMaker maker);
  static void open(const std::shared_ptr<platform::native::NavigationController>& navigation);
};

}  // namespace kestrova::shell
