/*
 * Drives one X window with synthetic input and reads its pixels back. The constructor opens the
 * display connection, which every later call uses. findWindow() must succeed before any gesture,
 * key, close or capture call, because it stores the window's id, origin, size and scale and gives
 * it the focus. Gestures are built from press, moveTo and release. These turn points into root
 * pixels, flush each event to the server and then pause for one step.
 */
#include "apps/journeys/XFinger.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace journeys {

namespace {

// A finger moves at about a frame per step.
constexpr auto kStepPace = std::chrono::milliseconds(16);

bool titled(Display* d, Window w, const char* title) {
  char* name = nullptr;
  bool same = false;
  if (XFetchName(d, w, &name) && name) {
    same = std::strcmp(name, title) == 0;
    XFree(name);
  }
  return same;
}

// Searches depth first and skips unmapped windows with all their children. A depth of 2 covers
// three levels below the starting window, so a client that a window manager has wrapped in its
// frame is still found.
Window findTitled(Display* d, Window under, const char* title, int depth) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, under, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    if (titled(d, children[i], title)) found = children[i];
    else if (depth > 0) found = findTitled(d, children[i], title, depth - 1);
  }
  // The server's child list belongs to the caller, so each recursion level frees its own.
  if (children) XFree(children);
  return found;
}

// A window may go between listing and asking about it: such errors are
// answers, not failures.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

XFinger::XFinger(double pointsWide) : pointsWide_(pointsWide) {
  display_ = XOpenDisplay(nullptr);
  if (!display_) throw std::runtime_error("no X display");
  // Xlib's default handler ends the process on a protocol error. The replacement holds for the
  // whole process, not just this connection.
  XSetErrorHandler(&ignoreErrors);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) throw std::runtime_error("no XTest");
}

XFinger::~XFinger() {
  if (display_) XCloseDisplay(display_);
}

bool XFinger::findWindow(std::chrono::milliseconds bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < until) {
    window_ = findTitled(display_, DefaultRootWindow(display_), "animora", 2);
    XWindowAttributes a{};
    if (window_ && XGetWindowAttributes(display_, window_, &a) && a.width > 1) {
      // The origin is measured once, in root coordinates, so a window moved afterwards needs
      // another findWindow().
      Window child = 0;
      XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &originX_, &originY_, &child);
      width_ = a.width;
      height_ = a.height;
      // Pixels per point: a window 300 pixels wide showing 375 points gives 0.8.
      scale_ = width_ / pointsWide_;
      XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
      sync();
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

void XFinger::sync() { XSync(display_, False); }

void XFinger::movePointer(double x, double y) {
  // With scale 0.8 and origin 100, x = 187 gives 149.6, rounds to 150 and lands on root pixel 250.
  XTestFakeMotionEvent(display_, -1, originX_ + static_cast<int>(std::lround(x * scale_)),
                       originY_ + static_cast<int>(std::lround(y * scale_)), CurrentTime);
  sync();
}

void XFinger::press(double x, double y) {
  movePointer(x, y);
  std::this_thread::sleep_for(kStepPace);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  sync();
  std::this_thread::sleep_for(kStepPace);
}

void XFinger::moveTo(double x, double y) {
  movePointer(x, y);
  std::this_thread::sleep_for(kStepPace);
}

void XFinger::release() {
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  sync();
  std::this_thread::sleep_for(kStepPace);
}

void XFinger::tap(double x, double y) {
  press(x, y);
  moveTo(x, y);  // a tap that moves at all is a drag to targets in point mode
  release();
}

void XFinger::drag(double x, double y, double toX, double toY, int steps) {
  press(x, y);
  // Starts at i = 1 because press already stands on the start point. From 0 to 120 in 12 steps it
  // moves to 10, 20 and so on, ending exactly on 120.
  for (int i = 1; i <= steps; ++i) moveTo(x + (toX - x) * i / steps, y + (toY - y) * i / steps);
  release();
}

void XFinger::type(const std::string& text) {
  for (char c : text) {
    const char name[2] = {c, 0};
    KeySym sym = XStringToKeysym(name);
    // Punctuation has keysym names such as "period", so looking up "." finds nothing. Latin-1
    // keysyms equal their character codes, so 0x2E serves directly.
    if (sym == NoSymbol) sym = static_cast<KeySym>(static_cast<unsigned char>(c));
    const KeyCode code = XKeysymToKeycode(display_, sym);
    if (!code) continue;
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    sync();
    std::this_thread::sleep_for(kStepPace);
  }
}

void XFinger::closeWindow() {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the message to the client that created the
  // window.
  XSendEvent(display_, window_, False, NoEventMask, &event);
  sync();
}

platform::BitmapDataRef XFinger::capture() const {
  XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                            AllPlanes, ZPixmap);
  if (!image) throw std::runtime_error("the window's picture was not read");
  auto picture = platform::BitmapData::create(width_, height_, false);
  // Copied in window pixels, not points, with alpha forced to opaque.
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      picture->setPixel32(x, y, 0xFF000000u | static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
  XDestroyImage(image);
  return picture;
}

}  // namespace journeys
