#include "platform/native/GtkSupport.h"

#include <gtk/gtk.h>

namespace platform::native {

bool GtkSupport::available() {
  static const bool ok = gtk_init_check();
  return ok;
}

bool GtkSupport::iterate() { return g_main_context_iteration(nullptr, FALSE); }

namespace {
gboolean wake(gpointer) { return G_SOURCE_REMOVE; }
}  // namespace

void GtkSupport::runFor(int waitMs) {
  bool ran = false;
  for (int i = 0; i < 64 && g_main_context_iteration(nullptr, FALSE); ++i) ran = true;
  if (ran || waitMs <= 0) return;
  const guint timer = g_timeout_add(static_cast<guint>(waitMs), wake, nullptr);
  g_main_context_iteration(nullptr, TRUE);
  if (GSource* s = g_main_context_find_source_by_id(nullptr, timer)) g_source_destroy(s);
}

}  // namespace platform::native
