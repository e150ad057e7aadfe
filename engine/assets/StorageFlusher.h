#pragma once
// Writes the persistent cache (StorageManager) to disk when the application
// is deactivated, when the host stops (a normal exit, or SIGTERM/SIGINT,
// which the host turns into a normal exit), and every kPendingInterval while
// entries put since the last write are pending, so a user's cache and drafts
// survive a restart and a kill loses at most one interval. A flush writes
// only what changed. Only an enabled cache is written. A write that fails is
// logged as an error, never thrown at the application.

#include <chrono>
#include <memory>

#include "engine/foundation/Logger.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/RunLoop.h"

namespace tarvine {

class StorageFlusher : public std::enable_shared_from_this<StorageFlusher> {
  struct Key {
    explicit Key() = default;
  };

 public:
  // How often pending entries are written while the application runs.
  static constexpr std::chrono::seconds kPendingInterval{30};

  // Made listening to the application's "deactivate" event, with the
  // periodic check on the main run loop.
  static std::shared_ptr<StorageFlusher> create();
  explicit StorageFlusher(Key) : logger_(Logger::getLogger(this)) {}
  ~StorageFlusher();

  // The host's last step before it exits.
  void flushAtExit();

 private:
  void onDeactivate(platform::Event& event);
  void onInterval();
  void flush(const char* when);

  Logger logger_;
  platform::RunLoop::Id timer_ = 0;
};

}  // namespace tarvine
