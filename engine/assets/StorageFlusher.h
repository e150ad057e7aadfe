#pragma once
// Writes the persistent cache (StorageManager) to disk when the application
// is deactivated and when the host exits normally, so a user's cache and
// drafts survive a restart. Only an enabled cache is written. A write that
// fails is logged as an error, never thrown at the application.

#include <memory>

#include "engine/foundation/Logger.h"
#include "platform/core/EventDispatcher.h"

namespace tarvine {

class StorageFlusher : public std::enable_shared_from_this<StorageFlusher> {
  struct Key {
    explicit Key() = default;
  };

 public:
  // Made listening to the application's "deactivate" event.
  static std::shared_ptr<StorageFlusher> create();
  explicit StorageFlusher(Key) : logger_(Logger::getLogger(this)) {}

  // The host's last step before a normal exit.
  void flushAtExit();

 private:
  void onDeactivate(platform::Event& event);
  void flush(const char* when);

  Logger logger_;
};

}  // namespace tarvine
