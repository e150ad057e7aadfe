/*
 * Casts the given objects to view controllers and changes the navigation stack they belong to,
 * answering false before a stack is touched when a cast or lookup fails. Push adds on top; pop has
 * a short path for the top screen and a rebuild for one deeper down.
 */
#include "shell/home/ShellNavigation.h"

#include <vector>

#include "platform/native/NavigationController.h"

namespace kestrova::shell {

using platform::native::NavigationController;
using platform::native::ViewController;

bool ShellNavigation::pushViewController(const platform::ObjectRef& screen, const platform::ObjectRef& viewController) {
  auto from = std::dynamic_pointer_cast<ViewController>(screen);
  auto pushed = std::dynamic_pointer_cast<ViewController>(viewController);
  if (!from || !pushed || pushed->navigationController()) return false;
  auto navigation = std::dynamic_pointer_cast<NavigationController>(from);
  // The screen may itself be a navigation controller; otherwise the one it sits on is used.
  if (!navigation) navigation = from->navigationController();
  if (!navigation) return false;
  navigation->pushViewController(pushed, true);
  return true;
}

bool ShellNavigation::popViewController(const platform::ObjectRef& viewController) {
  auto leaving = std::dynamic_pointer_cast<ViewController>(viewController);
  if (!leaving) return false;
  auto navigation = leaving->navigationController();
  if (!navigation) return false;
  const auto& stack = navigation->viewControllers();
  if (stack.empty()) return false;
  if (stack.back() == leaving) {
    if (stack.size() == 1) return false;  // a root stays
    navigation->popViewController(true);
    return true;
  }
  // Below the top: the screens above it stay, so the stack goes back to the
  // one under it and the others are put on again without animation.
  std::vector<platform::native::ViewControllerRef> above;
  size_t at = 0;
  while (at < stack.size() && stack[at] != leaving) ++at;
  if (at == 0 || at == stack.size()) return false;
  // With a stack A, B, C, D and B leaving, at is 1 and above keeps C and D; going back to A and
  // pushing both gives A, C, D.
  for (size_t i = at + 1; i < stack.size(); ++i) above.push_back(stack[i]);
  navigation->popToViewController(stack[at - 1], false);
  for (const auto& vc : above) navigation->pushViewController(vc, false);
  return true;
}

}  // namespace kestrova::shell
