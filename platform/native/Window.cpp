/*
 * Runs the window at the root of the view tree: it swaps root controllers, passes typed text to
 * the focused view, turns one finger into view touches and collects damage for repainting.
 * sendTouch is a state machine over finger_, with tracked_ as the view that currently receives the
 * touch; touchAt builds the touches and moves last_ along. A touch must open with Began, which
 * fixes the start point, the tap count and whether a swipe back is possible. Damage gathers
 * through addDamage until takeDamage empties it.
 */
#include "platform/native/Window.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/RunLoop.h"
#include "platform/native/AlertView.h"
#include "platform/native/ScrollView.h"
#include "platform/native/StatusBar.h"

namespace platform::native {

namespace {
// Longest time in milliseconds and farthest distance in points between a lift and the next touch
// for the tap count to go on; both must hold.
constexpr double kDoubleTapMs = 350;
constexpr double kDoubleTapPoints = 30;
}  // namespace

Window::Window(Rect frame) : View(frame) {}

// The key window is held weakly, so making a window key does not keep it alive, and keyWindow()
// gives null once it is gone. The window must already be owned by a shared_ptr.
void Window::makeKeyAndVisible() {
  key_ = std::static_pointer_cast<Window>(shared_from_this());
  setHidden(false);
}

std::shared_ptr<Window> Window::keyWindow() { return key_.lock(); }

QuarterTurn Window::presentationTurn() const {
  switch (StatusBar::orientation()) {
    // Three quarter turns one way equal a single one the other way, which is how the two
    // landscapes come out opposite.
    case Orientation::LandscapeRight: return QuarterTurn(3);
    case Orientation::LandscapeLeft: return QuarterTurn(1);
    case Orientation::PortraitUpsideDown: return QuarterTurn(2);
    default: return QuarterTurn(0);
  }
}

void Window::setRootViewController(const ViewControllerRef& vc) {
  if (vc == root_) return;
  auto old = root_;
  // Set before the appearance calls, so a controller that asks the window for its root during them
  // gets the new one.
  root_ = vc;
  if (old) old->beginAppearanceTransition(false, false);
  if (vc) vc->beginAppearanceTransition(true, false);
  // Asking isViewLoaded first avoids calling view() on a controller whose view was not loaded,
  // merely to remove it.
  if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
  if (vc) {
    auto v = vc->view();
    v->setFrame(bounds());
    // Index 0 puts the new root view beneath the other subviews, so alerts already showing stay on
    // top.
    insertSubview(v, 0);
  }
  if (old) old->endAppearanceTransition();
  if (vc) vc->endAppearanceTransition();
}

ViewControllerRef Window::topViewController() const {
  ViewControllerRef vc = root_;
  while (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) {
    auto top = nav->topViewController();
    // An empty navigation controller is itself the answer, so the result is null just when there
    // is no root.
    if (!top) break;
    vc = top;
  }
  return vc;
}

// The innermost suitable controller wins. With two screens in the outer stack and one in the
// inner, the outer is returned; once the inner has two as well and allows the swipe, the inner is.
std::shared_ptr<NavigationController> Window::swipeBackTarget() const {
  std::shared_ptr<NavigationController> found;
  ViewControllerRef vc = root_;
  while (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) {
    if (nav->viewControllers().size() > 1 && nav->isSwipeBackEnabled()) found = nav;
    vc = nav->topViewController();
  }
  return found;
}

// The window check matters because focused_ may still point to a view that has since left this
// window; input is then dropped. The other typing methods share this guard.
void Window::typeText(const std::string& text) {
  if (auto v = focusedView(); v && v->acceptsText() && v->window() == this) v->insertText(text);
}

void Window::typeBackspace() {
  if (auto v = focusedView(); v && v->acceptsText() && v->window() == this) v->deleteBackward();
}

void Window::typeMarkedText(const std::string& text) {
  if (auto v = focusedView(); v && v->acceptsText() && v->window() == this) v->setMarkedText(text);
}

void Window::typeReturn() {
  if (auto v = focusedView(); v && v->acceptsText() && v->window() == this) v->returnKey();
}

std::shared_ptr<AlertView> Window::visibleAlert() const {
  // Searched from the back, since later subviews lie above earlier ones.
  for (auto it = subviews().rbegin(); it != subviews().rend(); ++it)
    if (auto alert = std::dynamic_pointer_cast<AlertView>(*it); alert && !alert->isHidden()) return alert;
  return nullptr;
}

// Has a side effect: last_ becomes location once the old value has gone into previousLocation.
// Calling it twice for one move would make the second touch look motionless.
Touch Window::touchAt(TouchPhase phase, Point location) {
  Touch t;
  t.phase = phase;
  t.location = location;
  t.previousLocation = last_;
  t.startLocation = start_;
  t.tapCount = tapCount_;
  t.mirrored = mirrored_;
  last_ = location;
  return t;
}

void Window::sendTouch(TouchPhase phase, Point location, bool mirrored) {
  auto keep = shared_from_this();
  switch (phase) {
    case TouchPhase::Began: {
      // A new finger while one is still down first cancels the old touch, so its view is not left
      // waiting for an end.
      if (finger_ != Finger::Up) sendTouch(TouchPhase::Cancelled, last_);
      const double now = platform::RunLoop::main().now();
      // Measured from the last lift delivered as touchesEnded. After a lift at 1000 ms at (50,
      // 50), a finger down at 1300 ms at (60, 50) is 300 ms and 10 points away and gets tap count
      // 2; at 1400 ms it would start again at 1.
      const bool again = now - lastTapMs_ <= kDoubleTapMs && std::hypot(location.x - lastTapAt_.x,
                                                                          location.y - lastTapAt_.y) <= kDoubleTapPoints;
      tapCount_ = again ? tapCount_ + 1 : 1;
      mirrored_ = mirrored;
      start_ = last_ = location;
      fromEdge_ = location.x <= kEdgePoints && !visibleAlert() && swipeBackTarget();
      tracked_ = hitTest(location);
      if (!tracked_) {
        finger_ = fromEdge_ ? Finger::SwipingBack : Finger::Up;
        return;
      }
      finger_ = Finger::OnView;
      tracked_->touchesBegan(touchAt(phase, location));
      return;
    }
    case TouchPhase::Moved: {
      if (finger_ == Finger::OnView && fromEdge_ && location.x - start_.x > kScrollSlop) {
        // A drag to the right from the edge: the view lets go, the swipe back takes it.
        auto target = tracked_;
        // State is settled before the view is called, since its handler may send touches again;
        // target keeps the view alive meanwhile.
        tracked_.reset();
        finger_ = Finger::SwipingBack;
        target->touchesCancelled(touchAt(TouchPhase::Cancelled, location));
        return;
      }
      if (finger_ == Finger::OnView &&
          std::hypot(location.x - start_.x, location.y - start_.y) > kScrollSlop) {
        // A scroll view above the touched view takes the drag over.
        for (auto v = tracked_->superview(); v; v = v->superview()) {
          auto scroll = std::dynamic_pointer_cast<ScrollView>(v);
          if (!scroll || !scroll->isScrollEnabled()) continue;
          tracked_->touchesCancelled(touchAt(TouchPhase::Cancelled, last_));
          tracked_ = scroll;
          finger_ = Finger::Scrolling;
          // Building this touch sets last_ back to start_, so the move sent below covers the whole
          // drag. Down at y 100 and now at 112, the scroll view gets 12 points and loses none to
          // the slop.
          Touch began = touchAt(TouchPhase::Began, start_);
          began.location = start_;
          scroll->touchesBegan(began);
          break;
        }
      }
      if (finger_ == Finger::OnView || finger_ == Finger::Scrolling) tracked_->touchesMoved(touchAt(phase, location));
      last_ = location;
      return;
    }
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
      const Finger was = finger_;
      finger_ = Finger::Up;
      if (was == Finger::SwipingBack) {
        // At a width of 300 the finger must end more than 100 points right of its start. The
        // target is looked up again because the stack may have changed during the drag.
        if (phase == TouchPhase::Ended && location.x - start_.x > frame().width / 3)
          if (auto nav = swipeBackTarget()) nav->popViewController(true);
        return;
      }
      if (was == Finger::Up) return;
      auto target = tracked_;
      tracked_.reset();
      const Touch t = touchAt(phase, location);
      if (phase == TouchPhase::Ended) {
        lastTapMs_ = platform::RunLoop::main().now();
        lastTapAt_ = location;
        target->touchesEnded(t);
      } else {
        target->touchesCancelled(t);
      }
      return;
    }
  }
}

namespace {
Rect around(const Rect& a, const Rect& b) {
  const double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0};
}
// Shared edges count as meeting, so rectangles that merely touch are merged too.
bool meet(const Rect& a, const Rect& b) {
  return a.x <= b.maxX() && b.x <= a.maxX() && a.y <= b.maxY() && b.y <= a.maxY();
}
}  // namespace

// Leaves no two stored rectangles meeting. With x ranges 0 to 10 and 30 to 40 stored on one row,
// adding 10 to 30 swallows both and leaves 0 to 40. Growth can reach a rectangle already passed
// over, hence the repeated passes.
void Window::addDamage(const Rect& rect) {
  if (rect.width <= 0 || rect.height <= 0) return;
  Rect merged = rect;
  // Whatever the new rectangle meets joins it (again, as it grows).
  for (bool grew = true; grew;) {
    grew = false;
    for (auto it = damage_.begin(); it != damage_.end();) {
      if (meet(*it, merged)) {
        merged = around(*it, merged);
        it = damage_.erase(it);
        grew = true;
      } else {
        ++it;
      }
    }
  }
  damage_.push_back(merged);
  if (damage_.size() > kDamageRects) {
    Rect all = damage_.front();
    for (const Rect& r : damage_) all = around(all, r);
    damage_.assign(1, all);
  }
}

std::vector<Rect> Window::takeDamage() { return std::exchange(damage_, {}); }

}  // namespace platform::native
