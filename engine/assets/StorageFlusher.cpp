#include "engine/assets/StorageFlusher.h"

#include "engine/assets/StorageManager.h"
#include "platform/runtime/NativeApplication.h"

namespace tarvine {

std::shared_ptr<StorageFlusher> StorageFlusher::create() {
  auto flusher = std::make_shared<StorageFlusher>(Key());
  platform::NativeApplication::nativeApplication()->addEventListener(
      platform::NativeApplication::DEACTIVATE, platform::callable_mp(flusher, &StorageFlusher::onDeactivate));
  return flusher;
}

void StorageFlusher::onDeactivate(platform::Event&) {
  flush("on deactivation");
}

void StorageFlusher::flushAtExit() {
  flush("at exit");
}

void StorageFlusher::flush(const char* when) {
  StorageManager& storage = StorageManager::instance();
  if (!storage.enabled()) return;
  try {
    storage.flush();
    logger_.info(std::string("local cache flushed ") + when);
  } catch (const std::exception& e) {
    logger_.error(0, std::string("the local cache could not be written ") + when, e.what());
  }
}

}  // namespace tarvine
