#pragma once
// A rectangle of the phone UI: a frame in its superview's points, a
// background colour, alpha, tag, hidden flag, corner radius and clipping,
// and subviews drawn in order (the last on top). A view owns its subviews
// and points back to its superview weakly. Touches go to the deepest
// visible, interaction-enabled view under the finger (hitTest); what a view
// does not handle goes up to its superview. The bounds' origin is the
// scrolled offset of the content (scroll views move it).
//
// A view may carry a quarter turn about its centre (turn()): its frame is
// then the rectangle it covers in its superview, its bounds have the
// frame's size with width and height exchanged for an odd turn, and its
// content and subviews are laid out in the bounds and drawn turned.
// Converting points, hit testing and painting all go through the turn.
//
// Animations change the model at once (frame(), alpha() give the target)
// while the painted presentation moves towards it (presentationFrame(),
// presentationAlpha()). Every change counts in changeCount(), so a window
// on screen knows when to draw again, and marks the rectangle the view and
// its subviews are painted in as the window's damage (a view that moves,
// turns, hides or leaves marks its old place too), so the window paints
// again only there.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/native/Color.h"
#include "platform/native/Geometry.h"
#include "platform/native/QuarterTurn.h"
#include "platform/native/Touch.h"

typedef struct _cairo cairo_t;

namespace platform::native {

class View;
class Window;
class ViewAnimation;
using ViewRef = std::shared_ptr<View>;

enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center };

class View : public platform::Object {
 public:
  View() = default;
  explicit View(Rect frame) : frame_(frame) {}
  ~View() override;

  template <class T = View, class... A>
  static std::shared_ptr<T> make(A&&... args) {
    return std::make_shared<T>(std::forward<A>(args)...);
  }

  Rect frame() const { return frame_; }
  virtual void setFrame(const Rect& frame);
  Rect bounds() const {
    const Size size = turn_.apply(frame_.size());
    return {boundsOrigin_.x, boundsOrigin_.y, size.width, size.height};
  }
  // The turn about the centre. Setting it keeps the frame: the bounds take
  // the turned size at once.
  QuarterTurn turn() const { return turn_; }
  void setTurn(QuarterTurn turn);
  Point center() const { return frame_.center(); }
  void setCenter(Point center);

  Color backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const Color& c);
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool clips);
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode);

  // Subviews in drawing order. Adding a view that has a superview moves it;
  // adding a view already here brings it to the front.
  void addSubview(const ViewRef& view);
  void insertSubview(const ViewRef& view, size_t index);
  void removeFromSuperview();
  void bringSubviewToFront(const ViewRef& view);
  const std::vector<ViewRef>& subviews() const { return subviews_; }
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  bool isDescendantOf(const View& ancestor) const;
  // This view or the first descendant (depth first, in order) with the tag.
  ViewRef viewWithTag(int tag);
  // The window at the root of this view's tree, or null.
  Window* window() const;

  // Between this view's coordinates (its bounds) and its superview's.
  Point convertToSuperview(Point p) const;
  Point convertFromSuperview(Point p) const;
  // Between this view's coordinates (its bounds) and the window's.
  Point convertToWindow(Point p) const;
  Point convertFromWindow(Point p) const;
  // The rectangle the bounds cover in the window.
  Rect frameInWindow() const;
  // Visible on screen: this view and every ancestor not hidden, alpha above 0.01.
  bool isVisible() const;

  // Touches. p is in this view's coordinates.
  virtual bool pointInside(Point p) const;
  virtual ViewRef hitTest(Point p);
  virtual void touchesBegan(const Touch& touch);
  virtual void touchesMoved(const Touch& touch);
  virtual void touchesEnded(const Touch& touch);
  virtual void touchesCancelled(const Touch& touch);

  // Keyboard focus: views that take typed text.
  virtual bool acceptsText() const { return false; }
  virtual void insertText(const std::string&) {}
  virtual void deleteBackward() {}
  // The keyboard's return key.
  virtual void returnKey() {}
  // An input method's text being composed (shown, not yet part of the text;
  // empty when the composition ends or is dropped).
  virtual void setMarkedText(const std::string&) {}

  // The text a person reads on this view itself (labels, buttons, fields).
  virtual std::string displayText() const { return {}; }

  // Draws what the view shows above its background, in its own
  // coordinates (its bounds at the origin, unscrolled).
  virtual void drawContent(cairo_t* cr, Size size) const;

  // What is painted now (the model while no animation runs).
  Rect presentationFrame() const { return presentationFrame_ ? *presentationFrame_ : frame_; }
  // The size of the bounds as painted now (the presented frame, turned back).
  Size presentationBoundsSize() const { return turn_.apply(presentationFrame().size()); }
  double presentationAlpha() const { return presentationAlpha_ ? *presentationAlpha_ : alpha_; }
  void setPresentation(std::optional<Rect> frame, std::optional<double> alpha);
  void keepAnimation(const std::shared_ptr<ViewAnimation>& animation);
  void dropAnimation(const ViewAnimation* animation);
  bool isAnimating() const { return !animations_.empty(); }
  // Ends every running animation (their completions get false).
  void cancelAnimations();

  // Counts every change of any view (drawing is due when it moved).
  static uint64_t changeCount() { return changeCount_; }
  // The view changed how it looks: counted, and its painted rectangle
  // marked as its window's damage.
  void noteChange();
  // The rectangle this view and its visible subviews are painted in, in
  // window points, as presented now (clipped to the view when it clips).
  Rect paintedRectInWindow() const;

 protected:
  Point boundsOrigin() const { return boundsOrigin_; }
  void setBoundsOrigin(Point origin);
  // Called after the view joined or left a window.
  virtual void didMoveToWindow() {}

 private:
  void attach(const ViewRef& view, size_t index);
  // The painted extent in the view's own unscrolled coordinates.
  Rect paintedExtent() const;
  // A point of the unscrolled coordinates in the superview's, as painted.
  Point presentedToSuperview(Point p) const;
  void notifyMovedToWindow();

  Rect frame_;
  QuarterTurn turn_;
  Point boundsOrigin_;
  Color backgroundColor_;
  double alpha_ = 1;
  int tag_ = 0;
  bool hidden_ = false;
  bool clipsToBounds_ = false;
  double cornerRadius_ = 0;
  bool userInteractionEnabled_ = true;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  std::vector<ViewRef> subviews_;
  std::weak_ptr<View> superview_;
  std::optional<Rect> presentationFrame_;
  std::optional<double> presentationAlpha_;
  std::vector<std::shared_ptr<ViewAnimation>> animations_;
  static inline uint64_t changeCount_ = 0;
};

}  // namespace platform::native
