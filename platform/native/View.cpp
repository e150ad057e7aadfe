/*
 * Keeps the view tree, its coordinate conversions, touch routing and the damage that tells a
 * window what to repaint. Setters return early on an equal value; otherwise they change the field
 * and call noteChange, which raises the shared count and sends paintedRectInWindow to the window
 * at the root. Conversions and hit testing use the model frame, while damage uses the presented
 * one, so an animated view is repainted where it is seen.
 */
#include "platform/native/View.h"

#include <algorithm>
#include <cmath>

#include "platform/native/ViewAnimation.h"
#include "platform/native/Window.h"

namespace platform::native {

View::~View() = default;

// A setter that keeps the value changes nothing on screen: the window is
// not asked to draw again (pages and screens set their views' places each
// turn whether they moved or not).
void View::setFrame(const Rect& frame) {
  if (frame == frame_) return;
  // noteChange works out the rectangle from the fields as they are now, so it must run before the
  // assignment to mark the old place and again after it for the new one.
  noteChange();  // the old place
  frame_ = frame;
  noteChange();
}

void View::setTurn(QuarterTurn turn) {
  if (turn == turn_) return;
  noteChange();  // the old place
  turn_ = turn;
  noteChange();
}

void View::setCenter(Point center) {
  Rect f = frame_;
  f.x = center.x - f.width / 2;
  f.y = center.y - f.height / 2;
  // Goes through the virtual setFrame so that overrides see the move too. A 40 by 20 view centred
  // on (100, 50) gets the origin (80, 40).
  setFrame(f);
}

void View::setBackgroundColor(const Color& c) {
  if (c == backgroundColor_) return;
  backgroundColor_ = c;
  noteChange();
}

void View::setAlpha(double alpha) {
  // Clamped before comparing, so setting 1.5 on an opaque view changes nothing.
  const double clamped = std::clamp(alpha, 0.0, 1.0);
  if (clamped == alpha_) return;
  alpha_ = clamped;
  noteChange();
}

void View::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  noteChange();  // the old place
  hidden_ = hidden;
  noteChange();
}

void View::setClipsToBounds(bool clips) {
  if (clips == clipsToBounds_) return;
  noteChange();  // the old place
  clipsToBounds_ = clips;
  noteChange();
}

void View::setCornerRadius(double radius) {
  const double r = std::max(0.0, radius);
  if (r == cornerRadius_) return;
  cornerRadius_ = r;
  noteChange();
}

void View::setContentMode(ContentMode mode) {
  if (mode == contentMode_) return;
  contentMode_ = mode;
  noteChange();
}

void View::setBoundsOrigin(Point origin) {
  if (origin == boundsOrigin_) return;
  noteChange();  // the old place
  boundsOrigin_ = origin;
  noteChange();
}

void View::attach(const ViewRef& view, size_t index) {
  if (!view || view.get() == this) return;
  const bool sameParent = view->superview().get() == this;
  // Window and old place are taken while the view still hangs in its old tree; once superview_
  // changes they can't be found.
  Window* before = view->window();
  if (before) view->noteChange();  // the old place
  if (sameParent) {
    subviews_.erase(std::find(subviews_.begin(), subviews_.end(), view));
  } else if (auto old = view->superview()) {
    auto& list = old->subviews_;
    list.erase(std::remove(list.begin(), list.end(), view), list.end());
  }
  // The index counts after the view has been taken out. Moving A of [A, B, C] to index 3 leaves
  // two views, so the index becomes 2 and the result is [B, C, A].
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
  view->superview_ = std::static_pointer_cast<View>(shared_from_this());
  // Moves within one window, such as bringing a view to the front, send no notice.
  if (before != view->window()) view->notifyMovedToWindow();
  view->noteChange();
}

void View::addSubview(const ViewRef& view) { attach(view, subviews_.size()); }

void View::insertSubview(const ViewRef& view, size_t index) { attach(view, index); }

void View::bringSubviewToFront(const ViewRef& view) {
  if (view && view->superview().get() == this) attach(view, subviews_.size());
}

void View::removeFromSuperview() {
  auto parent = superview();
  if (!parent) return;
  // The parent's list may hold the last reference; this one keeps the view alive until the method
  // ends.
  ViewRef self = std::static_pointer_cast<View>(shared_from_this());
  const bool hadWindow = window() != nullptr;
  noteChange();  // the place it leaves
  auto& list = parent->subviews_;
  list.erase(std::remove(list.begin(), list.end(), self), list.end());
  superview_.reset();
  if (hadWindow) notifyMovedToWindow();
  // The view no longer reaches a window, so only the count is raised here; the damage was marked
  // before it left.
  ++changeCount_;
}

void View::notifyMovedToWindow() {
  didMoveToWindow();
  // Walks a copy, because didMoveToWindow may add or remove subviews.
  for (const auto& v : std::vector<ViewRef>(subviews_)) v->notifyMovedToWindow();
}

bool View::isDescendantOf(const View& ancestor) const {
  // The walk starts at the view itself, so a view counts as its own descendant.
  for (const View* v = this; v; v = v->superview_.lock().get())
    if (v == &ancestor) return true;
  return false;
}

ViewRef View::viewWithTag(int tag) {
  if (tag_ == tag) return std::static_pointer_cast<View>(shared_from_this());
  for (const auto& v : subviews_)
    if (auto found = v->viewWithTag(tag)) return found;
  return nullptr;
}

Window* View::window() const {
  const View* v = this;
  while (auto parent = v->superview_.lock()) v = parent.get();
  return dynamic_cast<Window*>(const_cast<View*>(v));
}

Point View::convertToSuperview(Point p) const {
  // Scroll offset off first, then the turn, then the frame's origin. Unturned, with frame origin
  // (10, 20) and bounds origin (0, 50), the point (5, 60) becomes (5, 10) and then (15, 30).
  const Point local{p.x - boundsOrigin_.x, p.y - boundsOrigin_.y};
  const Point turned = turn_.applyInBox(local, bounds().size());
  return {turned.x + frame_.x, turned.y + frame_.y};
}

Point View::convertFromSuperview(Point p) const {
  // Undoes convertToSuperview in reverse order. The box is the frame's size, since the point is
  // still in the turned layout.
  const Point local = turn_.inverse().applyInBox(Point{p.x - frame_.x, p.y - frame_.y}, frame_.size());
  return {local.x + boundsOrigin_.x, local.y + boundsOrigin_.y};
}

Point View::convertToWindow(Point p) const {
  // Stops at the root, whose own frame is not applied: window coordinates are the root's bounds.
  for (const View* v = this; v->superview_.lock(); v = v->superview_.lock().get()) p = v->convertToSuperview(p);
  return p;
}

Point View::convertFromWindow(Point p) const {
  // From the window down: the view below the window first.
  std::vector<const View*> chain;
  for (const View* v = this; v->superview_.lock(); v = v->superview_.lock().get()) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->convertFromSuperview(p);
  return p;
}

Rect View::frameInWindow() const {
  const Rect b = bounds();
  const Point a = convertToWindow(b.origin());
  const Point c = convertToWindow(Point{b.maxX(), b.maxY()});
  // A turn can swap which corner comes out left or top, so the smaller coordinates give the origin
  // and the absolute differences the size.
  return {std::min(a.x, c.x), std::min(a.y, c.y), std::abs(c.x - a.x), std::abs(c.y - a.y)};
}

bool View::isVisible() const {
  for (const View* v = this; v; v = v->superview_.lock().get())
    if (v->hidden_ || v->alpha_ <= 0.01) return false;
  return true;
}

bool View::pointInside(Point p) const { return bounds().contains(p); }

ViewRef View::hitTest(Point p) {
  // A point outside the bounds ends the search here, so a subview reaching past its superview gets
  // no touch there, even when it is drawn unclipped.
  if (hidden_ || alpha_ <= 0.01 || !userInteractionEnabled_ || !pointInside(p)) return nullptr;
  // Drawing order reversed, so the topmost of overlapping subviews is asked first.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    const auto& v = *it;
    if (auto hit = v->hitTest(v->convertFromSuperview(p))) return hit;
  }
  return std::static_pointer_cast<View>(shared_from_this());
}

void View::touchesBegan(const Touch& touch) {
  // The touch is passed on unchanged, still not in the superview's coordinates; at the root it is
  // dropped.
  if (auto parent = superview()) parent->touchesBegan(touch);
}
void View::touchesMoved(const Touch& touch) {
  if (auto parent = superview()) parent->touchesMoved(touch);
}
void View::touchesEnded(const Touch& touch) {
  if (auto parent = superview()) parent->touchesEnded(touch);
}
void View::touchesCancelled(const Touch& touch) {
  if (auto parent = superview()) parent->touchesCancelled(touch);
}

void View::drawContent(cairo_t*, Size) const {}

void View::noteChange() {
  ++changeCount_;
  if (Window* w = window()) w->addDamage(paintedRectInWindow());
}

namespace {
Rect boxAround(Point a, Point b, Point c, Point d) {
  const double x0 = std::min({a.x, b.x, c.x, d.x}), y0 = std::min({a.y, b.y, c.y, d.y});
  const double x1 = std::max({a.x, b.x, c.x, d.x}), y1 = std::max({a.y, b.y, c.y, d.y});
  return {x0, y0, x1 - x0, y1 - y0};
}
Rect unite(const Rect& a, const Rect& b) {
  // An empty rectangle must not stretch the union: (0, 0, 0, 0) with (50, 50, 10, 10) gives the
  // second, not a box from the origin.
  if (a.width <= 0 || a.height <= 0) return b;
  if (b.width <= 0 || b.height <= 0) return a;
  const double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0};
}
}  // namespace

Point View::presentedToSuperview(Point p) const {
  // Unlike convertToSuperview, takes p already free of the scroll offset and uses the frame as
  // painted now.
  const Point turned = turn_.applyInBox(p, presentationBoundsSize());
  const Rect f = presentationFrame();
  return {turned.x + f.x, turned.y + f.y};
}

Rect View::paintedExtent() const {
  const Size size = presentationBoundsSize();
  Rect extent{0, 0, size.width, size.height};
  // Clipped subviews can't paint outside the view, so they need no walk.
  if (clipsToBounds_) return extent;
  for (const auto& sub : subviews_) {
    if (sub->hidden_) continue;
    const Rect r = sub->paintedExtent();
    auto up = [&](double x, double y) {
      const Point p = sub->presentedToSuperview(Point{x, y});
      // The subview's place is in this view's bounds; taking off the scroll offset brings it to
      // the unscrolled coordinates of the extent.
      return Point{p.x - boundsOrigin_.x, p.y - boundsOrigin_.y};
    };
    extent = unite(extent, boxAround(up(r.x, r.y), up(r.maxX(), r.y), up(r.x, r.maxY()), up(r.maxX(), r.maxY())));
  }
  return extent;
}

Rect View::paintedRectInWindow() const {
  Rect r = paintedExtent();
  for (const View* v = this; auto parent = v->superview_.lock(); v = parent.get()) {
    auto up = [&](double x, double y) {
      const Point p = v->presentedToSuperview(Point{x, y});
      return Point{p.x - parent->boundsOrigin_.x, p.y - parent->boundsOrigin_.y};
    };
    r = boxAround(up(r.x, r.y), up(r.maxX(), r.y), up(r.x, r.maxY()), up(r.maxX(), r.maxY()));
    if (parent->clipsToBounds_) {
      const Size s = parent->presentationBoundsSize();
      const double x0 = std::max(r.x, 0.0), y0 = std::max(r.y, 0.0);
      const double x1 = std::min(r.maxX(), s.width), y1 = std::min(r.maxY(), s.height);
      // Without overlap the size is held at 0: a box from 120 to 150 in a clipping parent 100 wide
      // gives x0 = 120 and x1 = 100, so width 0 rather than -20.
      r = {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
    }
  }
  return r;
}

void View::setPresentation(std::optional<Rect> frame, std::optional<double> alpha) {
  // A change of alpha alone repaints the same rectangle, so the call below covers it.
  if (frame != presentationFrame_) noteChange();  // the place it was painted in
  presentationFrame_ = frame;
  presentationAlpha_ = alpha;
  noteChange();
}

void View::keepAnimation(const std::shared_ptr<ViewAnimation>& animation) { animations_.push_back(animation); }

void View::dropAnimation(const ViewAnimation* animation) {
  animations_.erase(std::remove_if(animations_.begin(), animations_.end(),
                                   [&](const auto& a) { return a.get() == animation; }),
                    animations_.end());
}

void View::cancelAnimations() {
  // The copy keeps the loop valid and each animation alive if cancel() leads to dropAnimation.
  for (const auto& a : std::vector<std::shared_ptr<ViewAnimation>>(animations_)) a->cancel();
}

}  // namespace platform::native
