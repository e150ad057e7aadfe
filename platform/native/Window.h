#pragma once
// The window: the root of the view tree, the size of the main screen. It
// shows its root view controller's view (setting a new root makes the old
// one disappear and the new one appear), keeps the focused text field, and
// turns fingers into touches for views:
//  - a finger that goes down is given to the deepest view under it;
//  - once it has moved more than kScrollSlop points, a scroll view above
//    that view takes it over (the view gets touchesCancelled);
//  - one that goes down within kEdgePoints of the left edge while the
//    shown navigation controller allows swipe-back and has a screen to go
//    back to is a swipe back once it has moved more than kScrollSlop points
//    to the right (the view under it gets touchesCancelled; with no view
//    under it, it is one at once); a swipe back pops that screen when
//    lifted more than a third of the width to the right. Lifted before
//    that, it is an ordinary touch of the view under it (a tap near the
//    edge reaches the view).
// Alerts are views laid over everything (see AlertView). keyWindow() is the
// last window made key.
//
// The window's own points are the phone's screen held upright (portrait).
// While the interface is held otherwise (the status bar's orientation), the
// window is presented turned: landscape right shows the screen a quarter
// turn to the left, landscape left a quarter to the right, upside down a
// half turn, so a screen that turned its own view to landscape reads
// upright in a presentation whose width and height are exchanged.
// Presented points map back to window points for touches.
// The window gathers its views' damage (View::noteChange): the rectangles,
// in window points, painted differently since it was last taken; rectangles
// that overlap are merged, and more than kDamageRects become one.

#include <memory>
#include <vector>

#include "platform/native/NavigationController.h"
#include "platform/native/View.h"
#include "platform/native/ViewController.h"

namespace platform::native {

class AlertView;

class Window : public View {
 public:
  static constexpr double kScrollSlop = 10;
  static constexpr double kEdgePoints = 20;
  static constexpr size_t kDamageRects = 8;

  explicit Window(Rect frame);
  static std::shared_ptr<Window> make(Rect frame) { return std::make_shared<Window>(frame); }

  void makeKeyAndVisible();
  static std::shared_ptr<Window> keyWindow();

  ViewControllerRef rootViewController() const { return root_; }
  void setRootViewController(const ViewControllerRef& vc);
  // The screen on top: the root, or the top of the navigation stacks below it.
  ViewControllerRef topViewController() const;

  ViewRef focusedView() const { return focused_.lock(); }
  void setFocusedView(const ViewRef& view) { focused_ = view; }
  // Keyboard input for the focused view.
  void typeText(const std::string& text);
  void typeBackspace();
  void typeReturn();
  void typeMarkedText(const std::string& text);

  // The alert on top, or null.
  std::shared_ptr<AlertView> visibleAlert() const;

  // How the window is presented now: the turn, the presented size (the
  // frame's size, exchanged for landscape), and points and rectangles
  // between the presentation and the window.
  QuarterTurn presentationTurn() const;
  Size presentedSize() const { return presentationTurn().apply(frame().size()); }
  Point windowPointFromPresented(Point p) const { return presentationTurn().inverse().applyInBox(p, presentedSize()); }
  Rect presentedRect(const Rect& r) const { return presentationTurn().applyInBox(r, frame().size()); }

  void addDamage(const Rect& rect);
  // The damage gathered since the last call; none after it.
  std::vector<Rect> takeDamage();

  // One finger, in window points; mirrored asks for a second finger
  // (read when the finger goes down).
  void sendTouch(TouchPhase phase, Point location, bool mirrored = false);

 private:
  enum class Finger { Up, OnView, Scrolling, SwipingBack };
  std::shared_ptr<NavigationController> swipeBackTarget() const;
  Touch touchAt(TouchPhase phase, Point location);

  ViewControllerRef root_;
  std::weak_ptr<View> focused_;
  Finger finger_ = Finger::Up;
  // The finger went down at the left edge with a screen to swipe back to.
  bool fromEdge_ = false;
  ViewRef tracked_;
  Point start_;
  Point last_;
  int tapCount_ = 0;
  bool mirrored_ = false;
  double lastTapMs_ = -1e9;
  Point lastTapAt_;
  std::vector<Rect> damage_;
  static inline std::weak_ptr<Window> key_;
};

}  // namespace platform::native
