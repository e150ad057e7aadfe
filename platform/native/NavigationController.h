#pragma once
// A stack of screens, the top one shown filling the controller's view.
// push puts a screen on top, pop takes the top one off (never the root),
// popTo takes off every screen above the one given, popToRoot all but the
// root. While the controller itself is shown, the screens going and coming
// get their disappear / appear calls (the leaving one's "will" first, then
// the coming one's, then the "did"s in the same order). Its own bar is only
// a flag here (the shell's screens hide it and draw their own); the
// swipe-back flag says whether a finger dragged from the left edge pops.

#include <vector>

#include "platform/native/ViewController.h"

namespace platform::native {

class NavigationController : public ViewController {
 public:
  // Made with its root screen.
  static std::shared_ptr<NavigationController> withRoot(const ViewControllerRef& root);

  const std::vector<ViewControllerRef>& viewControllers() const { return stack_; }
  ViewControllerRef topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }

  void pushViewController(const ViewControllerRef& vc, bool animated);
  ViewControllerRef popViewController(bool animated);
  std::vector<ViewControllerRef> popToViewController(const ViewControllerRef& vc, bool animated);
  std::vector<ViewControllerRef> popToRootViewController(bool animated);

  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden) { barHidden_ = hidden; }
  bool isSwipeBackEnabled() const { return swipeBack_; }
  void setSwipeBackEnabled(bool enabled) { swipeBack_ = enabled; }

  void beginAppearanceTransition(bool appearing, bool animated) override;
  void endAppearanceTransition() override;

 protected:
  void loadView() override;

 private:
  // Shows `coming` in place of `going` (either may be null).
  void transition(const ViewControllerRef& going, const ViewControllerRef& coming, bool animated);

  std::vector<ViewControllerRef> stack_;
  bool barHidden_ = false;
  bool swipeBack_ = true;
};

}  // namespace platform::native
