/*
 * Decides which screen fills the key window by comparing the version text in the user defaults
 * with the one from MainBundle. Equal texts lead to the shared home screen; a missing or different
 * one leads to KSVNewFeatureVC, whose start button later comes back through becomeRoot.
 */
#include "shell/home/KSVChooseRoot.h"

#include "platform/native/NavigationController.h"
#include "platform/native/StatusBar.h"
#include "platform/native/UserDefaults.h"
#include "platform/native/Window.h"
#include "shell/home/KSVHomeViewController.h"
#include "shell/home/KSVNewFeatureVC.h"
#include "shell/home/MainBundle.h"

namespace kestrova::shell {

void KSVChooseRoot::featureORHomeToRoot() {
  auto& defaults = platform::native::UserDefaults::standardUserDefaults();
  const auto stored = defaults.stringForKey(MainBundle::kBundleVersionKey);
  const auto bundle = MainBundle::objectForInfoDictionaryKey(MainBundle::kBundleVersionKey).value_or("");
  if (stored && *stored == bundle) {
    auto navigation =
        platform::native::NavigationController::withRoot(KSVHomeViewController::sharedHomeViewController());
    navigation->setSwipeBackEnabled(false);
    platform::native::StatusBar::setHidden(false);
    becomeRoot(navigation);
    return;
  }
  // Stored before the pages show, so an application closed halfway through them opens on the home
  // screen next time.
  defaults.setObject(platform::Value(bundle), MainBundle::kBundleVersionKey);
  defaults.synchronize();
  becomeRoot(std::make_shared<KSVNewFeatureVC>());
}

void KSVChooseRoot::becomeRoot(const platform::native::ViewControllerRef& vc) {
  if (auto window = platform::native::Window::keyWindow()) window->setRootViewController(vc);
}

}  // namespace kestrova::shell
