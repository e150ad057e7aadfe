/*
 * Keeps a stack of screens and swaps their views and appearance calls as it changes. Push and the
 * pops alter the stack first and then call transition, so topViewController already answers the
 * coming screen during those calls. A leaving screen loses its link to the controller only after
 * the transition, and can still reach it while disappearing. Appearance changes of the controller
 * itself are passed on to the top screen.
 */
#include "platform/native/NavigationController.h"

#include <algorithm>

namespace platform::native {

std::shared_ptr<NavigationController> NavigationController::withRoot(const ViewControllerRef& root) {
  auto nav = std::make_shared<NavigationController>();
  // The push uses shared_from_this, which needs the shared pointer made above; a constructor could
  // not do it.
  if (root) nav->pushViewController(root, false);
  return nav;
}

void NavigationController::loadView() {
  ViewController::loadView();
  // Screens pushed before the view existed were only put on the stack, so the top one is added
  // now.
  if (auto top = topViewController()) {
    auto v = top->view();
    v->setFrame(view()->bounds());
    view()->addSubview(v);
  }
}

void NavigationController::transition(const ViewControllerRef& going, const ViewControllerRef& coming,
                                      bool animated) {
  // Read once, so every begin call gets its matching end call.
  const bool shown = appearance() == Appearance::Appeared;
  if (shown && going) going->beginAppearanceTransition(false, animated);
  if (shown && coming) coming->beginAppearanceTransition(true, animated);
  // Without a loaded view there is nothing to swap; loadView adds the top screen later.
  if (isViewLoaded()) {
    if (going && going->isViewLoaded()) going->view()->removeFromSuperview();
    if (coming) {
      auto v = coming->view();
      Rect b = view()->frame();
      // The child starts at the origin of this view: a frame of (10, 20, 320, 480) gives (0, 0,
      // 320, 480).
      v->setFrame({0, 0, b.width, b.height});
      view()->addSubview(v);
    }
  }
  if (shown && going) going->endAppearanceTransition();
  if (shown && coming) coming->endAppearanceTransition();
}

void NavigationController::pushViewController(const ViewControllerRef& vc, bool animated) {
  // A null screen or one already on the stack is ignored, so no screen is held twice.
  if (!vc || std::find(stack_.begin(), stack_.end(), vc) != stack_.end()) return;
  auto going = topViewController();
  vc->navigation_ = std::static_pointer_cast<NavigationController>(shared_from_this());
  stack_.push_back(vc);
  transition(going, vc, animated);
}

ViewControllerRef NavigationController::popViewController(bool animated) {
  if (stack_.size() < 2) return nullptr;
  auto going = stack_.back();
  stack_.pop_back();
  transition(going, topViewController(), animated);
  going->navigation_.reset();
  return going;
}

std::vector<ViewControllerRef> NavigationController::popToViewController(const ViewControllerRef& vc,
                                                                          bool animated) {
  auto it = std::find(stack_.begin(), stack_.end(), vc);
  // Nothing is popped when the screen is not on the stack or is already the top.
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  // Copied before the erase, lowest first: from A, B, C, D back to B this holds C and D. Only D,
  // the one shown, goes through the transition.
  std::vector<ViewControllerRef> popped(it + 1, stack_.end());
  auto going = stack_.back();
  stack_.erase(it + 1, stack_.end());
  transition(going, vc, animated);
  for (const auto& p : popped) p->navigation_.reset();
  return popped;
}

std::vector<ViewControllerRef> NavigationController::popToRootViewController(bool animated) {
  if (stack_.empty()) return {};
  return popToViewController(stack_.front(), animated);
}

void NavigationController::beginAppearanceTransition(bool appearing, bool animated) {
  ViewController::beginAppearanceTransition(appearing, animated);
  if (auto top = topViewController()) top->beginAppearanceTransition(appearing, animated);
}

void NavigationController::endAppearanceTransition() {
  ViewController::endAppearanceTransition();
  if (auto top = topViewController()) top->endAppearanceTransition();
}

}  // namespace platform::native
