/*
 * Connects three moments to one guarded cache write: the application's deactivation, a timer and
 * the host's exit all end in flush(). Both hooks are set in create() and not in the constructor,
 * because they bind to the shared pointer. StorageManager keeps the pending state; this class has
 * only its timer to clear.
 */
#include "engine/assets/StorageFlusher.h"

#include "engine/assets/StorageManager.h"
#include "platform/runtime/NativeApplication.h"

namespace tarvine {

std::shared_ptr<StorageFlusher> StorageFlusher::create() {
  auto flusher = std::make_shared<StorageFlusher>(Key());
  platform::NativeApplication::nativeApplication()->addEventListener(
      platform::NativeApplication::DEACTIVATE, platform::callable_mp(flusher, &StorageFlusher::onDeactivate));
  const double intervalMs = std::chrono::duration<double, std::milli>(kPendingInterval).count();
  flusher->timer_ =
      platform::RunLoop::main().setInterval(intervalMs, platform::callable_mp(flusher, &StorageFlusher::onInterval));
  return flusher;
}

StorageFlusher::~StorageFlusher() {
  if (timer_) platform::RunLoop::main().clearTimer(timer_);
}

void StorageFlusher::onDeactivate(platform::Event&) {
  flush("on deactivation");
}

void StorageFlusher::onInterval() {
  if (StorageManager::instance().isFlushed()) return;  // nothing pending
  flush("with entries pending");
}

void StorageFlusher::flushAtExit() {
  flush("at exit");
}

// Errors end here in the log because the callers are an event handler, a timer and the exit step,
// none of which catches them.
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
