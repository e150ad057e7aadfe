/*
 * Opens a GTK window for a Window and keeps the two in step. GTK's signals land in the free
 * functions of the anonymous namespace, which get the presenter as their user data and call its
 * methods; input is turned from pixels into points and sent to the Window, and update() then
 * brings the screen after it. The layers, bottom to top, are area_ (all views), the web widgets,
 * and above_ (what is painted over the web widgets). open() must size the presenter before build()
 * makes the widgets, and once closed_ is set the methods stop touching those widgets.
 */
#include "platform/native/WindowPresenter.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "platform/native/GtkSupport.h"
#include "platform/native/StatusBar.h"
#include "platform/native/StatusBarPainter.h"
#include "platform/native/ViewPainter.h"
#include "platform/native/WebView.h"

namespace platform::native {

namespace {

WindowPresenter* presenterOf(gpointer data) { return static_cast<WindowPresenter*>(data); }

// The two drawing areas share drawViews(): false paints the full picture under the web widgets,
// true what belongs over them.
void drawBelow(GtkDrawingArea*, cairo_t* cr, int, int, gpointer data) { presenterOf(data)->drawViews(cr, false); }
void drawAbove(GtkDrawingArea*, cairo_t* cr, int, int, gpointer data) { presenterOf(data)->drawViews(cr, true); }

// Read when a drag begins; the later phases of the drag pass false.
bool mirroredNow(GtkGesture* gesture) {
  const GdkModifierType state = gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(gesture));
  return (state & (GDK_CONTROL_MASK | GDK_ALT_MASK)) != 0;
}

void dragBegin(GtkGestureDrag* g, double x, double y, gpointer data) {
  presenterOf(data)->pointer(0, x, y, mirroredNow(GTK_GESTURE(g)));
}
// GTK reports a drag as an offset from its start, so the start point is added back: a start at
// (100, 50) and an offset of (5, -10) give (105, 40).
void dragUpdate(GtkGestureDrag* g, double dx, double dy, gpointer data) {
  double x = 0, y = 0;
  gtk_gesture_drag_get_start_point(g, &x, &y);
  presenterOf(data)->pointer(1, x + dx, y + dy, false);
}
void dragEnd(GtkGestureDrag* g, double dx, double dy, gpointer data) {
  double x = 0, y = 0;
  gtk_gesture_drag_get_start_point(g, &x, &y);
  presenterOf(data)->pointer(2, x + dx, y + dy, false);
}

void pointerMoved(GtkEventControllerMotion*, double x, double y, gpointer data) {
  presenterOf(data)->pointerOver(x, y);
}

// TRUE tells GTK the key was used; FALSE lets it go on to other handlers.
gboolean keyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType, gpointer data) {
  return presenterOf(data)->key(keyval);
}

void imCommit(GtkIMContext*, const char* text, gpointer data) { presenterOf(data)->commitText(text ? text : ""); }

// GTK hands over a newly allocated string, which is freed here once composeText() has taken its
// text. An empty string means the composition has ended.
void imPreeditChanged(GtkIMContext* im, gpointer data) {
  char* text = nullptr;
  gtk_im_context_get_preedit_string(im, &text, nullptr, nullptr);
  presenterOf(data)->composeText(text ? text : "");
  g_free(text);
}

// A web widget gets exactly the size its view asks for (its frame) at its
// margins: left to itself the overlay would give it the page engine's
// natural size, which can reach past the view's frame over its neighbours.
gboolean placeOverlayChild(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation, gpointer data) {
  if (child == static_cast<GtkWidget*>(data)) return FALSE;  // the layer above the web views fills the window
  int width = 0, height = 0;
  gtk_widget_get_size_request(child, &width, &height);
  // Without a size request there is nothing to go by, and FALSE leaves the placing to the
  // overlay's default.
  if (width <= 0 || height <= 0) return FALSE;
  allocation->x = 0;
  allocation->y = 0;
  // GTK takes the margins out of an allocation before the widget gets it, so they are added here:
  // a margin of 10 and a requested width of 100 need 110 from x = 0 for the widget to come out 100
  // wide at 10.
  allocation->width = gtk_widget_get_margin_start(child) + width;
  allocation->height = gtk_widget_get_margin_top(child) + height;
  return TRUE;
}

// FALSE lets GTK go on and destroy the window. closed() is called first, so that later calls on
// the presenter find it closed and leave the widgets alone.
gboolean closeRequest(GtkWindow*, gpointer data) {
  presenterOf(data)->closed();
  return FALSE;
}

// Every event of a surface passes here before GTK picks the widget it goes
// to: the pointer is routed (which page takes it) for the place it is
// going, so the pick, and the press after a motion, follow it. Routing
// only on the motion GTK delivers would come one event late: a pointer
// arriving on a page in one move would be picked for what lay there
// before, and its press would go there.
gboolean pointingEvent(GSignalInvocationHint*, guint count, const GValue* params, gpointer data) {
  // The first value is the surface that emits, the second the event. The hook sees the surfaces of
  // the whole process; surfaceEvent() picks out those of its own window.
  if (count < 2) return TRUE;
  auto* surface = static_cast<GdkSurface*>(g_value_get_object(&params[0]));
  auto* event = static_cast<GdkEvent*>(g_value_get_pointer(&params[1]));
  if (surface && event) presenterOf(data)->surfaceEvent(surface, event);
  return TRUE;  // stay installed
}

// Visits a view before its subviews, and these in their order. placeWebViews() stacks the widgets
// by this order and drawViews() takes the last one it meets.
void eachWebView(const ViewRef& v, const std::function<void(const std::shared_ptr<WebView>&)>& fn) {
  if (auto web = std::dynamic_pointer_cast<WebView>(v)) fn(web);
  for (const auto& s : v->subviews()) eachWebView(s, fn);
}

}  // namespace

// The scale is worked out once, for a square with the longer side of the window. A 375 x 667
// window on a 1280 x 720 monitor gives min(1, 1280 / 667, 660 / 667), about 0.99, so the content
// is 371 x 660 upright and 660 x 371 turned. With no monitor listed, or one of no size, the scale
// stays 1.
std::unique_ptr<WindowPresenter> WindowPresenter::open(std::shared_ptr<Window> window, const std::string& title) {
  if (!GtkSupport::available()) throw std::runtime_error("no display for a window");
  // One scale for both ways the window can be held, so turning keeps it.
  const Size portrait = window->frame().size();
  const Size points{std::max(portrait.width, portrait.height), std::max(portrait.width, portrait.height)};
  double scale = 1;
  GListModel* monitors = gdk_display_get_monitors(gdk_display_get_default());
  if (g_list_model_get_n_items(monitors) > 0) {
    GdkMonitor* m = GDK_MONITOR(g_list_model_get_item(monitors, 0));
    GdkRectangle geo{};
    gdk_monitor_get_geometry(m, &geo);
    // The list model returns a reference of our own, given back once the geometry is copied.
    g_object_unref(m);
    if (geo.width > 0 && geo.height > 0)
      scale = std::min({1.0, geo.width / points.width, (geo.height - 60) / points.height});
  }
  // The 1 x 1 size is a placeholder that sizeFromPresentation() replaces before build() reads it.
  // The constructor is private, hence new and not make_unique.
  std::unique_ptr<WindowPresenter> p(new WindowPresenter(std::move(window), {scale}, 1, 1));
  p->sizeFromPresentation();
  p->build(title);
  return p;
}

WindowPresenter::WindowPresenter(std::shared_ptr<Window> window, PixelsPerPoint scale, int width, int height)
    : window_(std::move(window)), scale_(scale), width_(width), height_(height) {}

void WindowPresenter::build(const std::string& title) {
  gtkWindow_ = gtk_window_new();
  // A reference of the presenter's own keeps the pointer valid even after the desktop has closed
  // the window; the destructor gives it back.
  g_object_ref_sink(gtkWindow_);
  gtk_window_set_title(GTK_WINDOW(gtkWindow_), title.c_str());
  gtk_window_set_resizable(GTK_WINDOW(gtkWindow_), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(gtkWindow_), width_, height_);
  g_signal_connect(gtkWindow_, "close-request", G_CALLBACK(closeRequest), this);

  overlay_ = gtk_overlay_new();
  area_ = gtk_drawing_area_new();
  gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area_), width_);
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area_), height_);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_), drawBelow, this, nullptr);
  gtk_widget_set_focusable(area_, TRUE);
  gtk_overlay_set_child(GTK_OVERLAY(overlay_), area_);

  above_ = gtk_drawing_area_new();
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(above_), drawAbove, this, nullptr);
  // This layer covers the whole overlay, so it must let the pointer through, or neither the page
  // widgets nor area_ would get a press.
  gtk_widget_set_can_target(above_, FALSE);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), above_);
  // above_ goes along as the user data so that placeOverlayChild() can tell it from the web
  // widgets.
  g_signal_connect(overlay_, "get-child-position", G_CALLBACK(placeOverlayChild), above_);

  GtkGesture* drag = gtk_gesture_drag_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
  g_signal_connect(drag, "drag-begin", G_CALLBACK(dragBegin), this);
  g_signal_connect(drag, "drag-update", G_CALLBACK(dragUpdate), this);
  g_signal_connect(drag, "drag-end", G_CALLBACK(dragEnd), this);
  gtk_widget_add_controller(area_, GTK_EVENT_CONTROLLER(drag));

  // Keys go through the input method first (the desktop's, or GTK's own
  // simple one): what it commits is typed, its composition is shown in the
  // focused field; keys it does not take (Backspace, Return) come as keys.
  inputMethod_ = gtk_im_multicontext_new();
  gtk_im_context_set_client_widget(inputMethod_, area_);
  g_signal_connect(inputMethod_, "commit", G_CALLBACK(imCommit), this);
  g_signal_connect(inputMethod_, "preedit-changed", G_CALLBACK(imPreeditChanged), this);
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_key_set_im_context(GTK_EVENT_CONTROLLER_KEY(keys), inputMethod_);
  g_signal_connect(keys, "key-pressed", G_CALLBACK(keyPressed), this);
  gtk_widget_add_controller(area_, keys);

  // Seen before any child (a page's widget) takes the motion.
  GtkEventController* motion = gtk_event_controller_motion_new();
  gtk_event_controller_set_propagation_phase(motion, GTK_PHASE_CAPTURE);
  g_signal_connect(motion, "enter", G_CALLBACK(pointerMoved), this);
  g_signal_connect(motion, "motion", G_CALLBACK(pointerMoved), this);
  gtk_widget_add_controller(overlay_, motion);

  gtk_window_set_child(GTK_WINDOW(gtkWindow_), overlay_);
  // An emission hook runs before the handlers of the signal, whichever surface emits it. It
  // belongs to the signal and not to this window, so it does not go away with the widgets and its
  // id is kept for the destructor.
  pointingHook_ = g_signal_add_emission_hook(g_signal_lookup("event", GDK_TYPE_SURFACE), 0, pointingEvent, this,
                                             nullptr);
  gtk_window_present(GTK_WINDOW(gtkWindow_));
  gtk_widget_grab_focus(area_);
  update();
}

WindowPresenter::~WindowPresenter() {
  // The hook holds a bare pointer to this presenter, so it is removed before anything else is
  // taken apart.
  if (pointingHook_) g_signal_remove_emission_hook(g_signal_lookup("event", GDK_TYPE_SURFACE), pointingHook_);
  // Web widgets belong to their views: take them out before the window goes
  // (a window closed on the desktop has already let them go).
  for (const auto& weak : placed_) {
    if (closed_) break;
    // A widget may have moved to another window's overlay since it was placed; it is removed only
    // while its parent is still this one.
    if (auto web = weak.lock(); web && web->widget() && gtk_widget_get_parent(web->widget()) == overlay_)
      gtk_overlay_remove_overlay(GTK_OVERLAY(overlay_), web->widget());
  }
  // The key controller holds a reference to the input method too, so our unref need not end it.
  // Its handlers are disconnected first, so that none can call a presenter that is gone.
  if (inputMethod_) {
    g_signal_handlers_disconnect_by_data(inputMethod_, this);
    gtk_im_context_set_client_widget(inputMethod_, nullptr);
    g_object_unref(inputMethod_);
  }
  if (gtkWindow_) {
    g_signal_handlers_disconnect_by_data(gtkWindow_, this);
    // A window closed on the desktop has been destroyed by GTK already; then just our reference is
    // left to give back.
    if (!closed_) gtk_window_destroy(GTK_WINDOW(gtkWindow_));
    g_object_unref(gtkWindow_);
  }
}

void WindowPresenter::requestClose() {
  if (!closed_) gtk_window_close(GTK_WINDOW(gtkWindow_));
}

bool WindowPresenter::isMapped() const { return !closed_ && gtk_widget_get_mapped(area_); }

int WindowPresenter::allocatedWidth() const { return closed_ ? 0 : gtk_widget_get_width(area_); }
int WindowPresenter::allocatedHeight() const { return closed_ ? 0 : gtk_widget_get_height(area_); }

// Takes the turn and the size together, so shownTurn_ tells which way width_ and height_ were
// measured. A side that rounds to 0 becomes 1.
void WindowPresenter::sizeFromPresentation() {
  shownTurn_ = window_->presentationTurn();
  const Size points = window_->presentedSize();
  width_ = std::max(1, static_cast<int>(std::lround(points.width * scale_.value)));
  height_ = std::max(1, static_cast<int>(std::lround(points.height * scale_.value)));
}

void WindowPresenter::turnWhenTurned() {
  if (window_->presentationTurn() == shownTurn_) return;
  sizeFromPresentation();
  gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area_), width_);
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area_), height_);
  gtk_window_set_default_size(GTK_WINDOW(gtkWindow_), width_, height_);
  // Makes the comparison in update() fail, so the new size is drawn even if no view has counted a
  // change.
  drawnChange_ = ~uint64_t(0);
}

// The order matters: the turn comes first, since it changes where web widgets lie and resets
// drawnChange_ before it is compared. Web widgets are placed on each call, drawn change or not.
void WindowPresenter::update() {
  if (closed_) return;
  turnWhenTurned();
  placeWebViews();
  // Packs both status bar settings into one number from 0 to 3, such as 3 for hidden with light
  // content. The initial -1 of drawnStatusBar_ matches none of them, so the first update() draws.
  const int statusBar = (StatusBar::isHidden() ? 2 : 0) + (StatusBar::style() == StatusBarStyle::LightContent ? 1 : 0);
  if (View::changeCount() == drawnChange_ && statusBar == drawnStatusBar_) return;
  drawnChange_ = View::changeCount();
  drawnStatusBar_ = statusBar;
  gtk_widget_queue_draw(area_);
  gtk_widget_queue_draw(above_);
}

// Works in two passes: the first adds and places the widgets of the web views now in the window,
// the second removes those of placed_ that were not met again. Safe to repeat, since a widget
// already in the overlay is just placed anew.
void WindowPresenter::placeWebViews() {
  std::vector<std::weak_ptr<WebView>> now;
  eachWebView(window_, [&](const std::shared_ptr<WebView>& web) {
    GtkWidget* w = web->widget();
    if (!w) return;
    if (gtk_widget_get_parent(w) != overlay_) {
      if (gtk_widget_get_parent(w)) return;  // shown by another window
      gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), w);
      // gtk_overlay_add_overlay() puts the widget on top of all others; moving it to just before
      // above_ keeps that layer over the pages. A later web view so lies over an earlier one.
      gtk_widget_insert_before(w, overlay_, above_);
      gtk_widget_set_halign(w, GTK_ALIGN_START);
      gtk_widget_set_valign(w, GTK_ALIGN_START);
    }
    // Place and size are rounded each by itself. A presented rectangle of (0, 64, 375, 603) at
    // scale 0.5 gives a top margin of 32 and a size of 188 x 302, halves rounding up. Sizes stay
    // at least 1, as placeOverlayChild() passes over a request of 0.
    const Rect f = window_->presentedRect(web->frameInWindow());
    const double s = scale_.value;
    gtk_widget_set_margin_start(w, static_cast<int>(std::lround(f.x * s)));
    gtk_widget_set_margin_top(w, static_cast<int>(std::lround(f.y * s)));
    gtk_widget_set_size_request(w, std::max(1, static_cast<int>(std::lround(f.width * s))),
                                std::max(1, static_cast<int>(std::lround(f.height * s))));
    // The widget of a hidden web view stays in the overlay, so showing the view again needs no new
    // parent.
    gtk_widget_set_visible(w, web->isVisible());
    now.push_back(web);
  });
  // Web views that left the window leave the overlay.
  for (const auto& weak : placed_) {
    auto web = weak.lock();
    // placed_ holds weak references, so a web view may have been destroyed since the last pass; it
    // is then passed over.
    if (!web || !web->widget()) continue;
    const bool still = std::any_of(now.begin(), now.end(), [&](const auto& n) { return n.lock() == web; });
    if (!still && gtk_widget_get_parent(web->widget()) == overlay_)
      gtk_overlay_remove_overlay(GTK_OVERLAY(overlay_), web->widget());
  }
  placed_ = std::move(now);
  // Views may have moved under a pointer that rests, so the choice is made again without a new
  // motion.
  routePointer();
}

void WindowPresenter::pointerOver(double x, double y) {
  // Until a first position arrives there is nothing to test, and the web widgets keep the
  // targeting they have.
  pointerKnown_ = true;
  pointerX_ = x;
  pointerY_ = y;
  routePointer();
}

// Passes over events of other surfaces, such as those of a second window, and kinds that do not
// place the pointer. The event itself goes on to GTK untouched.
void WindowPresenter::surfaceEvent(GdkSurface* surface, GdkEvent* event) {
  if (closed_ || !gtkWindow_ || gtk_native_get_surface(GTK_NATIVE(gtkWindow_)) != surface) return;
  const GdkEventType type = gdk_event_get_event_type(event);
  if (type != GDK_MOTION_NOTIFY && type != GDK_ENTER_NOTIFY && type != GDK_BUTTON_PRESS) return;
  double x = 0, y = 0;
  if (!gdk_event_get_position(event, &x, &y)) return;
  // Surface coordinates to the overlay's.
  double nx = 0, ny = 0;
  // The surface can be larger than the window widget, by its shadow for one. With an offset of 20,
  // surface x = 120 is 100 in the window, which is then translated to the overlay.
  gtk_native_get_surface_transform(GTK_NATIVE(gtkWindow_), &nx, &ny);
  double ox = 0, oy = 0;
  if (!gtk_widget_translate_coordinates(gtkWindow_, overlay_, x - nx, y - ny, &ox, &oy)) return;
  pointerOver(ox, oy);
}

// Asks the window's hit test once and sets for each placed web widget whether it can be a pointer
// target. A hit on a view that contains the web view counts for the page too, while a hit on a
// sibling drawn over it does not.
void WindowPresenter::routePointer() {
  if (closed_ || !pointerKnown_) return;
  const ViewRef hit =
      window_->hitTest(window_->windowPointFromPresented(Point{pointerX_ / scale_.value, pointerY_ / scale_.value}));
  for (const auto& weak : placed_) {
    auto web = weak.lock();
    if (!web || !web->widget()) continue;
    // The page takes the pointer where it is what a finger would touch: its
    // own view (or nothing at all) is hit, not a view drawn above it.
    const bool page = !hit || hit == web || hit->isDescendantOf(*web) || web->isDescendantOf(*hit);
    if (gtk_widget_get_can_target(web->widget()) != page) gtk_widget_set_can_target(web->widget(), page);
  }
}

GtkWidget* WindowPresenter::widgetAt(double x, double y) const {
  if (closed_) return nullptr;
  return gtk_widget_pick(overlay_, x, y, GTK_PICK_DEFAULT);
}

// Both passes scale the context first, so the painters work in points. The lower pass alone counts
// in framesDrawn_, which therefore grows by one per picture and not by two.
void WindowPresenter::drawViews(void* crp, bool aboveWebViews) {
  auto* cr = static_cast<cairo_t*>(crp);
  cairo_scale(cr, scale_.value, scale_.value);
  if (!aboveWebViews) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    ViewPainter::paintScreen(cr, *window_);
    ++framesDrawn_;
    return;
  }
  // Ends as the last web view in window order that is visible and has a widget. With none, the
  // views need no second painting and just the status bar is drawn here.
  std::shared_ptr<WebView> last;
  eachWebView(window_, [&](const std::shared_ptr<WebView>& web) {
    if (web->isVisible() && web->widget()) last = web;
  });
  if (last) ViewPainter::paintScreenAbove(cr, *window_, *last);
  // The phone's status bar lies over everything, web pages included, along
  // the top of the window as it is held.
  StatusBarPainter::paint(cr, window_->presentedSize().width);
}

void WindowPresenter::pointer(int phase, double x, double y, bool mirrored) {
  const Point p = window_->windowPointFromPresented(Point{x / scale_.value, y / scale_.value});
  // A page may hold the keyboard focus; taking it back to area_ lets keys reach the views again
  // after a press on them.
  gtk_widget_grab_focus(area_);
  window_->sendTouch(phase == 0 ? TouchPhase::Began : phase == 1 ? TouchPhase::Moved : TouchPhase::Ended, p, mirrored);
  update();
}

// Gets the keys the input method left over. A key without a character, such as Shift alone, or
// with a control character is refused, so that GTK can pass it on.
bool WindowPresenter::key(unsigned keyval) {
  if (keyval == GDK_KEY_BackSpace) {
    window_->typeBackspace();
  } else if (keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter) {
    window_->typeReturn();
  } else {
    const gunichar c = gdk_keyval_to_unicode(keyval);
    if (c == 0 || g_unichar_iscntrl(c)) return false;
    // g_unichar_to_utf8() writes no closing zero and at most 6 bytes; the zeroed buffer of 8 ends
    // the string.
    char utf8[8] = {};
    g_unichar_to_utf8(c, utf8);
    window_->typeText(utf8);
  }
  update();
  return true;
}

void WindowPresenter::commitText(const std::string& text) {
  // The composition is cleared before the text is typed, so the commit takes its place and does
  // not stand beside it. An empty commit just clears it.
  window_->typeMarkedText("");
  if (!text.empty()) window_->typeText(text);
  update();
}

void WindowPresenter::composeText(const std::string& text) {
  window_->typeMarkedText(text);
  update();
}

// Records the overlay's drawing as a render node and renders that with GSK's cairo renderer, off
// screen. The bitmap starts opaque black, and stays so when the window is closed, nothing was
// recorded or the renderer cannot be realized.
platform::BitmapDataRef WindowPresenter::capture() const {
  auto out = platform::BitmapData::create(width_, height_, true, 0xFF000000);
  if (closed_) return out;
  GdkPaintable* paintable = gtk_widget_paintable_new(overlay_);
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable, snapshot, width_, height_);
  // This call also frees the snapshot, so it has no unref of its own; the node is ours to release.
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  g_object_unref(paintable);
  if (!node) return out;
  GskRenderer* renderer = gsk_cairo_renderer_new();
  if (gsk_renderer_realize(renderer, nullptr, nullptr)) {
    graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width_), static_cast<float>(height_));
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &viewport);
    gdk_texture_download(texture, out->data(), static_cast<gsize>(out->stride()));
    g_object_unref(texture);
    gsk_renderer_unrealize(renderer);
  }
  g_object_unref(renderer);
  gsk_render_node_unref(node);
  out->markDirty();
  return out;
}

}  // namespace platform::native
