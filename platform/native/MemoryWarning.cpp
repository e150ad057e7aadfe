/*
 * Passes low-memory warnings on to screens and handlers. The monitor's signal and direct callers
 * both go through post, which queues deliver on the main run loop; handlers and the count live in
 * one process-wide record.
 */
#include "platform/native/MemoryWarning.h"

#include <gio/gio.h>

#include <vector>

#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"
#include "platform/native/NavigationController.h"
#include "platform/native/Window.h"

namespace platform::native {

namespace {

struct Warnings {
  std::vector<platform::Callable<void()>> handlers;
  int delivered = 0;
};

Warnings& warnings() {
  static Warnings w;
  // Handlers go with their owners; a reset only restarts the count.
  static const bool registered = platform::ProcessWide::registerReset("MemoryWarning", [] { w.delivered = 0; });
  (void)registered;
  return w;
}

void lowMemory(GMemoryMonitor*, GMemoryMonitorWarningLevel, gpointer) { MemoryWarning::post(); }

void warnTree(const ViewControllerRef& screen) {
  // A screen without a loaded view is passed over, together with the screens it holds if it is a
  // navigation controller.
  if (!screen || !screen->isViewLoaded()) return;
  screen->didReceiveMemoryWarning();
  if (auto navigation = std::dynamic_pointer_cast<NavigationController>(screen)) {
    const auto stack = navigation->viewControllers();  // a handler may change it
    for (const auto& held : stack) warnTree(held);
  }
}

}  // namespace

void MemoryWarning::startMonitoring() {
  // The static initialiser runs once, so repeated calls do not connect the signal again. The
  // monitor reference is kept for the life of the process.
  static GMemoryMonitor* monitor = [] {
    GMemoryMonitor* m = g_memory_monitor_dup_default();
    if (m) g_signal_connect(m, "low-memory-warning", G_CALLBACK(lowMemory), nullptr);
    return m;
  }();
  (void)monitor;
}

void MemoryWarning::post() {
  // The monitor may report on another thread; the screens hear it on the main one.
  platform::RunLoop::main().postFromThread(std::function<void()>([] { deliver(); }));
}

void MemoryWarning::deliver() {
  auto& w = warnings();
  // Counted first, so a screen or handler that asks delivered() sees the current warning included.
  ++w.delivered;
  if (auto window = Window::keyWindow()) warnTree(window->rootViewController());
  // Done after the screens were told, so handlers whose owners went away during that step are
  // dropped too.
  std::erase_if(w.handlers, [](const platform::Callable<void()>& h) { return !h.alive(); });
  // A handler added during the loop waits for the next warning.
  const auto handlers = w.handlers;  // a handler may add another
  for (const auto& h : handlers) h();
}

void MemoryWarning::addHandler(platform::Callable<void()> handler) { warnings().handlers.push_back(std::move(handler)); }

void MemoryWarning::removeHandler(const platform::Callable<void()>& handler) {
  // Erases every equal entry, so a handler added twice goes with one call.
  std::erase(warnings().handlers, handler);
}

int MemoryWarning::delivered() { return warnings().delivered; }

}  // namespace platform::native
