// A real pointer (X test events) that jumps from a view beside a page onto
// the page and presses at once, as a touch screen or a scripted finger
// does: the page gets the press. (GTK sends a press to the widget it picked
// for the last motion, so the choice of whether the page takes the pointer
// has to be made before GTK picks, from the motion itself.)

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cmath>

#include "platform/core/RunLoop.h"
#include "platform/native/GtkSupport.h"
#include "platform/native/Screen.h"
#include "platform/native/UIDriver.h"
#include "platform/native/WebView.h"
#include "platform/native/WindowPresenter.h"

// X's headers last: their macros (None, Bool, Status) would rename the names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/x11/gdkx.h>

namespace platform::native {
namespace {

using namespace std::chrono_literals;

TEST(PointerJumpTest, APressRightAfterAJumpFromAViewOntoAPageReachesThePage) {
  ASSERT_TRUE(GtkSupport::available()) << "no display";
  if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) GTEST_SKIP() << "X test events need an X display";
  platform::RunLoop::main().reset();
  platform::RunLoop::main().useManualClock(0);
  Screen::setMain({375, 667}, 2);
  auto window = Window::make(Screen::mainBounds());
  auto web = std::make_shared<WebView>(Rect{0, 0, 375, 600});
  window->addSubview(web);
  auto bar = View::make(Rect{0, 600, 375, 67});  // a tab bar beside the page
  bar->setBackgroundColor(Color::rgb(200, 0, 0));
  window->addSubview(bar);
  UIDriver driver(window);
  auto presenter = WindowPresenter::open(window, "pointer jump");
  web->loadHTMLString(
      "<html><body style='margin:0'><button style='width:100%;height:600px' "
      "onclick=\"document.title='pressed'\">page</button></body></html>",
      "http://127.0.0.1/");
  ASSERT_TRUE(driver.waitUntil(
      [&] { return web->loadsFinished() > 0 && presenter->framesDrawn() > 0 && presenter->isMapped(); }, 20s));

  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  GtkNative* native = gtk_widget_get_native(web->widget());
  ASSERT_NE(native, nullptr);
  ::Window child = 0;
  int left = 0, top = 0;
  XTranslateCoordinates(x, gdk_x11_surface_get_xid(gtk_native_get_surface(native)), DefaultRootWindow(x), 0, 0,
                        &left, &top, &child);
  const double s = presenter->scale().value;
  auto moveTo = [&](double px, double py) {
    XTestFakeMotionEvent(x, -1, left + static_cast<int>(std::lround(px * s)),
                         top + static_cast<int>(std::lround(py * s)), CurrentTime);
    XFlush(x);
  };

  // Over the bar: the page's widget takes no pointer there.
  moveTo(187, 630);
  ASSERT_TRUE(driver.waitUntil([&] { return !gtk_widget_get_can_target(web->widget()); }, 10s));
  // A jump onto the page and a press with no motion between.
  moveTo(187, 300);
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
  XFlush(x);
  EXPECT_TRUE(driver.waitUntil([&] { return web->title() == "pressed"; }, 10s)) << "the press did not reach the page";
  XCloseDisplay(x);
  presenter.reset();
  platform::RunLoop::main().reset();
}

}  // namespace
}  // namespace platform::native
