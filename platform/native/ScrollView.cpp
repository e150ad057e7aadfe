/*
 * Moves the bounds' origin, either under the finger or on a timer, with moveTo() as the one place
 * that changes it and reports the scroll. A drag goes through touchesBegan, touchesMoved and
 * touchesEnded; the release ends at once or hands a page target to setContentOffset, whose
 * interval calls settleStep until endDecelerating. A nonzero settleTimer_ means a settle is
 * running.
 */
#include "platform/native/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace platform::native {

ScrollView::~ScrollView() {
  // The interval calls settleStep on this view, so it must not outlive it.
  if (settleTimer_) platform::RunLoop::main().clearTimer(settleTimer_);
}

void ScrollView::setContentSize(Size size) {
  contentSize_ = size;
  noteChange();
}

Point ScrollView::clamped(Point o) const {
  const Size s = frame().size();
  // Content smaller than the view leaves only offset 0: 300 wide in a 375-wide view cannot move
  // sideways.
  return {std::clamp(o.x, 0.0, std::max(0.0, contentSize_.width - s.width)),
          std::clamp(o.y, 0.0, std::max(0.0, contentSize_.height - s.height))};
}

void ScrollView::moveTo(Point offset) {
  if (offset == boundsOrigin()) return;
  setBoundsOrigin(offset);
  if (didScroll_) didScroll_(*this);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  // A settle replaced here stops without reporting its end; only endDecelerating() does that. The
  // new offset is used as given, since clamping is left to the drag code.
  if (settleTimer_) {
    platform::RunLoop::main().clearTimer(settleTimer_);
    settleTimer_ = 0;
  }
  if (!animated) return moveTo(offset);
  settleFrom_ = boundsOrigin();
  settleTo_ = offset;
  settleStartMs_ = platform::RunLoop::main().now();
  settleTimer_ = platform::RunLoop::main().setInterval(1000.0 / 60, platform::callable_mp(this, &ScrollView::settleStep));
}

void ScrollView::settleStep() {
  const double t = std::min(1.0, (platform::RunLoop::main().now() - settleStartMs_) / kSettleMs);
  // Eases out: at 150 of the 300 ms, t is 0.5 and e is 0.75, so three quarters of the way is done.
  const double e = 1 - (1 - t) * (1 - t);
  moveTo({settleFrom_.x + (settleTo_.x - settleFrom_.x) * e, settleFrom_.y + (settleTo_.y - settleFrom_.y) * e});
  if (t >= 1) endDecelerating();
}

void ScrollView::endDecelerating() {
  if (settleTimer_) platform::RunLoop::main().clearTimer(settleTimer_);
  // Cleared before the delegate runs, so isDecelerating() is already false there and a new
  // animated move it starts is kept.
  settleTimer_ = 0;
  if (didEndDecelerating_) didEndDecelerating_(*this);
}

void ScrollView::touchesBegan(const Touch& touch) {
  if (!scrollEnabled_) return View::touchesBegan(touch);
  if (settleTimer_) {
    platform::RunLoop::main().clearTimer(settleTimer_);
    settleTimer_ = 0;
  }
  dragging_ = true;
  dragStartOffset_ = boundsOrigin();
  dragStartLocation_ = touch.location;
}

void ScrollView::touchesMoved(const Touch& touch) {
  if (!dragging_) return View::touchesMoved(touch);
  // Measured from the start of the drag, not the last event, so rounding does not add up. A finger
  // moving 30 left raises the offset by 30.
  moveTo(clamped({dragStartOffset_.x - (touch.location.x - dragStartLocation_.x),
                  dragStartOffset_.y - (touch.location.y - dragStartLocation_.y)}));
}

void ScrollView::touchesEnded(const Touch& touch) {
  if (!dragging_) return View::touchesEnded(touch);
  touchesMoved(touch);
  dragging_ = false;
  if (!paging_) return endDecelerating();
  const Size s = frame().size();
  // With pages of 375 and a start at 375, a release at 430 has moved 55 and goes on to 750; one at
  // 420 has moved 45 and rounds back to 375.
  auto page = [&](double start, double now, double size) {
    if (size <= 0) return 0.0;
    const double startPage = std::round(start / size);
    const double moved = now - start;
    if (moved > kPageFlickPoints) return (startPage + 1) * size;
    if (moved < -kPageFlickPoints) return (startPage - 1) * size;
    return std::round(now / size) * size;
  };
  const Point now = boundsOrigin();
  const Point target = clamped({page(dragStartOffset_.x, now.x, s.width), page(dragStartOffset_.y, now.y, s.height)});
  // Already on the page, so the end is reported now; otherwise the last settle step reports it.
  if (target == now) return endDecelerating();
  setContentOffset(target, true);
}

void ScrollView::touchesCancelled(const Touch& touch) {
  if (!dragging_) return View::touchesCancelled(touch);
  // A cancelled drag finishes like a released one, so a paging view still settles on a page and
  // the end is still reported.
  touchesEnded(touch);
}

}  // namespace platform::native
