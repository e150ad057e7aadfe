#pragma once
// How the shell shows and hides the stage's screen on its navigation
// stacks, for the interactive context's host: push puts a view controller,
// animated, on the navigation controller of a screen; pop takes exactly
// that view controller off the stack it is on, leaving the others where
// they are. Objects that are not view controllers are refused.

#include "platform/core/Object.h"

namespace kestrova::shell {

class ShellNavigation {
 public:
  ShellNavigation() = delete;

  // False, pushing nothing, when screen has no navigation controller or
  // viewController is already on a navigation stack.
  static bool pushViewController(const platform::ObjectRef& screen, const platform::ObjectRef& viewController);
  // False when viewController is on no stack.
  static bool popViewController(const platform::ObjectRef& viewController);
};

}  // namespace kestrova::shell
