#pragma once
// The system's low-memory warnings. startMonitoring() watches GLib's memory
// monitor ("low-memory-warning" of GMemoryMonitor); each warning it reports,
// like each post() (the platform's own path, which the monitor takes too),
// reaches, on the main thread's next turn: every loaded screen of the key
// window's tree (ViewController::didReceiveMemoryWarning, the root first,
// then the screens a navigation controller holds, bottom to top), then the
// handlers added with addHandler, in the order added (handlers whose owner
// is gone are dropped). delivered() counts the warnings handed out.

#include "platform/core/Callable.h"

namespace platform::native {

class MemoryWarning {
 public:
  static void startMonitoring();
  static void post();
  static void addHandler(platform::Callable<void()> handler);
  static void removeHandler(const platform::Callable<void()>& handler);
  static int delivered();

 private:
  static void deliver();
};

}  // namespace platform::native
