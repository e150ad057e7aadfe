#pragma once
// Who gets the key window once the stage hands it over: on the first start
// of each application version (the user defaults' "CFBundleVersion"
// differs, as text, from the bundle's, or is missing) the version is stored
// at once and the new-feature pages are shown; otherwise the home screen,
// in a new navigation controller whose swipe-back is off, becomes the root.

#include "platform/native/ViewController.h"

namespace kestrova::shell {

class KSVChooseRoot {
 public:
  KSVChooseRoot() = delete;

  static void featureORHomeToRoot();
  // Sets vc as the root view controller of the key window (none: nothing).
  static void becomeRoot(const platform::native::ViewControllerRef& vc);
};

}  // namespace kestrova::shell
