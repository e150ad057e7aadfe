#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>

#include "platform/core/RunLoop.h"
#include "platform/native/Button.h"
#include "platform/native/GtkSupport.h"
#include "platform/native/Label.h"
#include "platform/native/Screen.h"
#include "platform/native/UIDriver.h"
#include "platform/native/WebView.h"
#include "platform/native/WindowPresenter.h"
#include "platform/runtime/PNGCodec.h"

namespace platform::native {
namespace {

using namespace std::chrono_literals;

// Views added after a web page are drawn over its real widget (a toast
// over a page); views before it stay below.
TEST(ZOrderTest, AToastAddedAfterAPageIsDrawnAboveIt) {
  ASSERT_TRUE(GtkSupport::available()) << "no display";
  platform::RunLoop::main().reset();
  platform::RunLoop::main().useManualClock(0);
  Screen::setMain({375, 667}, 2);
  auto window = Window::make(Screen::mainBounds());
  window->setBackgroundColor(Color::white());
  auto under = View::make(Rect{0, 100, 375, 100});
  under->setBackgroundColor(Color::rgb(0, 200, 0));
  window->addSubview(under);
  auto web = std::make_shared<WebView>(Rect{0, 64, 375, 603});
  window->addSubview(web);
  auto toast = View::make(Rect{80, 580, 215, 40});
  toast->setBackgroundColor(Color::rgb(200, 0, 0));
  window->addSubview(toast);
  UIDriver driver(window);
  auto presenter = WindowPresenter::open(window, "z-order");
  web->loadHTMLString("<html><body style='margin:0;background:#0000ff'></body></html>", "http://127.0.0.1/");
  ASSERT_TRUE(driver.waitUntil([&] { return web->loadsFinished() > 0 && presenter->framesDrawn() > 0; }, 20s));
  // (The page's own pixels come from the engine's compositor, which this
  // picture of the widget tree does not include: the test reads the views.)
  // On a loaded machine GTK may not have laid the window out yet when the
  // first frame is drawn: the picture is read once the window shows.
  platform::BitmapDataRef shown;
  ASSERT_TRUE(driver.waitUntil(
      [&] {
        shown = presenter->capture();
        return shown->getPixel(187, 30) == 0xFFFFFFu;
      },
      20s));
  std::filesystem::create_directories(ANIMORA_TEST_OUTPUT_DIR);
  platform::PNGCodec::writeFile(*shown, std::string(ANIMORA_TEST_OUTPUT_DIR) + "/z-order.png");
  EXPECT_EQ(shown->getPixel(187, 600), 0xC80000u);  // the toast, over the page
  EXPECT_NE(shown->getPixel(187, 150), 0x00C800u);  // the green view, under the page
  EXPECT_EQ(shown->getPixel(187, 30), 0xFFFFFFu);   // the window above the page's frame
  presenter.reset();
  platform::RunLoop::main().reset();
}

// A view over a page (an alert, a share sheet) takes the pointer where it
// lies; where it does not, and once it is gone, the page takes it again.
TEST(ZOrderTest, AViewOverAPageTakesThePointerAndThePageGetsItBackWhenItGoes) {
  ASSERT_TRUE(GtkSupport::available()) << "no display";
  platform::RunLoop::main().reset();
  platform::RunLoop::main().useManualClock(0);
  Screen::setMain({375, 667}, 2);
  auto window = Window::make(Screen::mainBounds());
  window->setBackgroundColor(Color::white());
  auto web = std::make_shared<WebView>(Rect{0, 64, 375, 603});
  window->addSubview(web);
  auto alert = View::make(Rect{40, 250, 295, 160});
  alert->setBackgroundColor(Color::rgb(200, 0, 0));
  window->addSubview(alert);
  UIDriver driver(window);
  auto presenter = WindowPresenter::open(window, "z-order pointer");
  web->loadHTMLString("<html><body style='margin:0;background:#0000ff'></body></html>", "http://127.0.0.1/");
  ASSERT_TRUE(driver.waitUntil([&] { return web->loadsFinished() > 0 && presenter->framesDrawn() > 0; }, 20s));
  const double s = presenter->scale().value;
  auto pageTakes = [&](double x, double y) {
    presenter->pointerOver(x * s, y * s);
    GtkWidget* picked = presenter->widgetAt(x * s, y * s);
    return picked && (picked == web->widget() || gtk_widget_is_ancestor(picked, web->widget()));
  };
  struct Row {
    const char* where;
    double x, y;
    bool page;
  };
  for (const Row& row : {Row{"on the alert", 187, 330, false}, Row{"beside it, on the page", 187, 600, true},
                         Row{"on the alert again", 60, 260, false}})
    EXPECT_EQ(pageTakes(row.x, row.y), row.page) << row.where;
  alert->removeFromSuperview();
  presenter->update();
  EXPECT_TRUE(pageTakes(187, 330)) << "the alert has gone";
  presenter.reset();
  platform::RunLoop::main().reset();
}

// The real pointer jumping in one move and pressing at once (a person's
// quick click, the journeys' finger): the press reaches what lies where it
// lands, a page after a view over it, a view over a page after the page.
TEST(ZOrderTest, APressRightAfterAJumpReachesWhatLiesThere) {
  ASSERT_TRUE(GtkSupport::available()) << "no display";
  GdkDisplay* gdkDisplay = gdk_display_get_default();
  if (!GDK_IS_X11_DISPLAY(gdkDisplay)) GTEST_SKIP() << "the pointer is driven through X";
  Display* x = gdk_x11_display_get_xdisplay(gdkDisplay);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(x, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTest";
  platform::RunLoop::main().reset();
  platform::RunLoop::main().useManualClock(0);
  Screen::setMain({375, 667}, 2);
  auto window = Window::make(Screen::mainBounds());
  window->setBackgroundColor(Color::white());
  auto web = std::make_shared<WebView>(Rect{0, 64, 375, 603});
  window->addSubview(web);
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect{40, 250, 295, 160});
  button->setBackgroundColor(Color::rgb(200, 0, 0));
  int taps = 0;
  button->addTarget(platform::callable_fn<void()>(button.get(), [&] { ++taps; }), ControlEvent::TouchUpInside);
  window->addSubview(button);
  UIDriver driver(window);
  auto presenter = WindowPresenter::open(window, "z-order press");
  web->loadHTMLString(
      "<html><body style='margin:0;height:100vh;background:#0000ff' "
      "onmousedown='document.title = \"down \" + (++window.downs)'><script>window.downs = 0;</script></body></html>",
      "http://127.0.0.1/");
  ASSERT_TRUE(driver.waitUntil([&] { return web->loadsFinished() > 0 && presenter->framesDrawn() > 0; }, 20s));
  GtkWidget* gtkWindow = GTK_WIDGET(gtk_widget_get_root(web->widget()));
  ASSERT_TRUE(gtkWindow);
  const ::Window xid = gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(gtkWindow)));
  const double s = presenter->scale().value;
  auto press = [&](double px, double py) {
    int ox = 0, oy = 0;
    ::Window child = 0;
    XTranslateCoordinates(x, xid, DefaultRootWindow(x), 0, 0, &ox, &oy, &child);
    XTestFakeMotionEvent(x, -1, ox + static_cast<int>(px * s), oy + static_cast<int>(py * s), CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XFlush(x);
  };
  // From the view over the page onto the page: the page has the press.
  presenter->pointerOver(187 * s, 330 * s);
  press(187, 600);
  EXPECT_TRUE(driver.waitUntil([&] { return web->title() == "down 1"; }, 10s)) << "the page: " << web->title();
  EXPECT_EQ(taps, 0);
  // From the page onto the view over it: the view has it, the page not.
  press(187, 330);
  EXPECT_TRUE(driver.waitUntil([&] { return taps == 1; }, 10s)) << "the view over the page was not tapped";
  EXPECT_EQ(web->title(), "down 1") << "the page under the view took the press";
  presenter.reset();
  platform::RunLoop::main().reset();
}

}  // namespace
}  // namespace platform::native
