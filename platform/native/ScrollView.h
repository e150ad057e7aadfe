#pragma once
// A view whose content (its subviews) is larger than itself and moves under
// the finger: the content offset is the bounds' origin, kept between zero
// and contentSize - size. With paging, a released drag settles on a page
// (a page is the view's size): the next one when dragged more than
// kPageFlickPoints towards it, else the nearest; settling is animated over
// 0.3 s on the run loop and ends with "did end decelerating". Without
// paging the content stays where the finger left it and decelerating ends
// at once. A drag that starts on a control inside takes the touch from it
// once it moves (the window decides, see Window).

#include "platform/core/Callable.h"
#include "platform/core/RunLoop.h"
#include "platform/native/View.h"

namespace platform::native {

class ScrollView : public View {
 public:
  using Delegate = platform::Callable<void(ScrollView&)>;
  static constexpr double kPageFlickPoints = 50;
  static constexpr double kSettleMs = 300;

  using View::View;
  ~ScrollView() override;

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size);
  Point contentOffset() const { return boundsOrigin(); }
  void setContentOffset(Point offset, bool animated = false);
  bool isPagingEnabled() const { return paging_; }
  void setPagingEnabled(bool paging) { paging_ = paging; }
  bool bounces() const { return bounces_; }
  void setBounces(bool bounces) { bounces_ = bounces; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
  bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontal_ = shows; }
  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return settleTimer_ != 0; }

  void setDidScroll(Delegate d) { didScroll_ = std::move(d); }
  void setDidEndDecelerating(Delegate d) { didEndDecelerating_ = std::move(d); }

  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;

 private:
  Point clamped(Point offset) const;
  void moveTo(Point offset);
  void settleStep();
  void endDecelerating();

  Size contentSize_;
  bool paging_ = false;
  bool bounces_ = true;
  bool scrollEnabled_ = true;
  bool showsHorizontal_ = true;
  bool showsVertical_ = true;
  bool dragging_ = false;
  Point dragStartOffset_;
  Point dragStartLocation_;
  Point settleFrom_, settleTo_;
  double settleStartMs_ = 0;
  platform::RunLoop::Id settleTimer_ = 0;
  Delegate didScroll_;
  Delegate didEndDecelerating_;
};

}  // namespace platform::native
