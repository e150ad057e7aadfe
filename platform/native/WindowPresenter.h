#pragma once
// Shows a Window on the desktop: one GTK 4 window of the window's size in
// points, scaled down (never up) to fit the display, its views painted by
// the same painter as the pictures (ViewPainter) into a drawing area, web
// views' real widgets laid at their frames above it, and views painted
// after a web view drawn again above the web widgets (a toast over a page),
// the phone's status bar over all of it while it is shown. The window is
// presented as Window says: when the interface turns (landscape), the GTK
// window takes the turned size (width and height exchanged), the screen is
// drawn turned, web widgets are laid at their turned places and the mouse
// maps back to the screen's points.
// The mouse is one finger (Ctrl or Alt held when it goes down: two, for
// the stage); keys type into the focused view through an input method (its
// composition shown in the field, its commits typed), Backspace deletes,
// Return is the keyboard's return key. Where a view drawn above a web page
// lies under the pointer (an alert, a share sheet over a page) the page's
// widget takes no pointer: the click reaches the views, as the finger would
// on the phone. Which one takes it is decided for every motion and press
// before GTK picks its widget, so a pointer that jumps onto a page (or onto
// a view over one) and presses at once reaches what lies there.
//
// update() turns the window when the interface turned, redraws when any
// view changed and places the web widgets; call it once per turn of the
// loop. The GTK signal handlers point at this
// presenter; the presenter destroys its window (and with it every handler)
// when it goes.

#include <memory>
#include <string>
#include <vector>

#include "platform/native/Snapshot.h"
#include "platform/native/Window.h"
#include "platform/runtime/BitmapData.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkIMContext GtkIMContext;
typedef struct _GdkSurface GdkSurface;
typedef struct _GdkEvent GdkEvent;

namespace platform::native {

class WebView;

class WindowPresenter {
 public:
  // Throws std::runtime_error when there is no display.
  static std::unique_ptr<WindowPresenter> open(std::shared_ptr<Window> window, const std::string& title);
  ~WindowPresenter();
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  PixelsPerPoint scale() const { return scale_; }
  // The GTK window's content size in pixels (turned with the interface).
  int width() const { return width_; }
  int height() const { return height_; }
  // The size GTK has given the drawing (for checks).
  int allocatedWidth() const;
  int allocatedHeight() const;
  bool isOpen() const { return !closed_; }
  bool isMapped() const;
  int framesDrawn() const { return framesDrawn_; }

  void update();
  // The pointer is over this window point (in window pixels): the web widgets
  // take the pointer only where the window's own hit test finds their view.
  void pointerOver(double x, double y);
  // An event of a surface before GTK delivers it: a pointer motion,
  // entry or press on this window routes the pointer for its place first.
  void surfaceEvent(GdkSurface* surface, GdkEvent* event);
  // The GTK widget the pointer would reach at a window point (for checks).
  GtkWidget* widgetAt(double x, double y) const;
  // Closes the window as its close button does.
  void requestClose();
  // What GTK draws for the window now (its widget tree rendered to pixels;
  // black once the window was closed). A web page's own pixels come from
  // the page engine's compositor and are not part of this picture.
  platform::BitmapDataRef capture() const;

  // GTK callbacks.
  void drawViews(void* cr, bool aboveWebViews);
  void pointer(int phase, double x, double y, bool mirrored);
  bool key(unsigned keyval);
  void commitText(const std::string& text);   // the input method's commit
  void composeText(const std::string& text);  // its composition changed
  GtkIMContext* inputMethod() const { return inputMethod_; }
  void closed() { closed_ = true; }

 private:
  WindowPresenter(std::shared_ptr<Window> window, PixelsPerPoint scale, int width, int height);
  void build(const std::string& title);
  void placeWebViews();
  void turnWhenTurned();
  void sizeFromPresentation();
  void routePointer();

  std::shared_ptr<Window> window_;
  PixelsPerPoint scale_;
  int width_, height_;
  GtkWidget* gtkWindow_ = nullptr;
  GtkWidget* area_ = nullptr;
  GtkWidget* above_ = nullptr;
  GtkWidget* overlay_ = nullptr;
  GtkIMContext* inputMethod_ = nullptr;
  std::vector<std::weak_ptr<WebView>> placed_;
  uint64_t drawnChange_ = ~uint64_t(0);
  int drawnStatusBar_ = -1;
  QuarterTurn shownTurn_;
  int framesDrawn_ = 0;
  bool closed_ = false;
  unsigned long pointingHook_ = 0;  // the surface "event" emission hook routing the pointer
  bool pointerKnown_ = false;
  double pointerX_ = 0, pointerY_ = 0;
};

}  // namespace platform::native
