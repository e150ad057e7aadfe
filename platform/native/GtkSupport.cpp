#include "platform/native/GtkSupport.h"

#include <gtk/gtk.h>

namespace platform::native {

bool GtkSupport::available() {
  static const bool ok = gtk_init_check();
  return ok;
}

bool GtkSupport::iterate() { return g_main_context_iteration(nullptr, FALSE); }

}  // namespace platform::native
