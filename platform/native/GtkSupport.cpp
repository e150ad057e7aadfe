#include "platform/native/GtkSupport.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include "platform/native/RendererChoice.h"

namespace platform::native {

bool GtkSupport::available() {
  static const bool ok = [] {
    RendererChoice::apply();
    return gtk_init_check();
  }();
  return ok;
}

bool GtkSupport::iterate() { return g_main_context_iteration(nullptr, FALSE); }

namespace {
gboolean wake(gpointer) { return G_SOURCE_REMOVE; }
gboolean readable(gint, GIOCondition, gpointer) { return G_SOURCE_CONTINUE; }
}  // namespace

void GtkSupport::runFor(int waitMs) {
  bool ran = false;
  for (int i = 0; i < 64 && g_main_context_iteration(nullptr, FALSE); ++i) ran = true;
  if (ran || waitMs <= 0) return;
  const guint timer = g_timeout_add(static_cast<guint>(waitMs), wake, nullptr);
  g_main_context_iteration(nullptr, TRUE);
  if (GSource* s = g_main_context_find_source_by_id(nullptr, timer)) g_source_destroy(s);
}

// One blocking iteration: whatever GLib work is ready (or becomes ready)
// runs and ends the wait, so work it hands to the run loop (posts, timers)
// is seen on the loop's next turn, never after a stale time limit.
void GtkSupport::waitFor(const std::vector<int>& fds, int waitMs) {
  if (waitMs == 0) {
    g_main_context_iteration(nullptr, FALSE);
    return;
  }
  // The descriptors and the time limit join the context as sources for this
  // one wait; whichever is ready first ends it.
  std::vector<GSource*> sources;
  for (int fd : fds) {
    GSource* s = g_unix_fd_source_new(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR));
    g_source_set_callback(s, G_SOURCE_FUNC(readable), nullptr, nullptr);
    sources.push_back(s);
  }
  if (waitMs > 0) {
    GSource* s = g_timeout_source_new(static_cast<guint>(waitMs));
    g_source_set_callback(s, wake, nullptr, nullptr);
    sources.push_back(s);
  }
  for (GSource* s : sources) g_source_attach(s, nullptr);
  // Attaching (and destroying) sources signals the context's own wake-up;
  // a first turn that does not block takes that signal in (and runs what is
  // ready), else the blocking one would end at once and the loop spin.
  if (!g_main_context_iteration(nullptr, FALSE)) g_main_context_iteration(nullptr, TRUE);
  for (GSource* s : sources) {
    g_source_destroy(s);
    g_source_unref(s);
  }
}

}  // namespace platform::native
