/*
 * Owns the process-wide stack and delivers a back event to the entry on top. Entries are shared
 * pointers, so a pushed screen stays alive at least until it is popped.
 */
#include "app/shell/BackManager.h"

#include "platform/core/ProcessWide.h"

namespace kestrova::app {

namespace {
std::unique_ptr<BackManager>& slot() {
  static std::unique_ptr<BackManager> manager;
  static const bool registered = platform::ProcessWide::registerReset("BackManager", [] { manager.reset(); });
  (void)registered;
  return manager;
}
}  // namespace

BackManager& BackManager::instance() {
  if (!slot()) slot() = std::make_unique<BackManager>();
  return *slot();
}

// Destroys the stack too; references taken earlier from instance() dangle afterwards.
void BackManager::resetInstance() { slot().reset(); }

void BackManager::push(std::shared_ptr<platform::EventDispatcher> screen) { mScreenStack.push_back(std::move(screen)); }

void BackManager::pop() {
  if (!mScreenStack.empty()) mScreenStack.pop_back();
}

std::shared_ptr<platform::EventDispatcher> BackManager::top() const {
  return mScreenStack.empty() ? nullptr : mScreenStack.back();
}

void BackManager::call(const platform::Value& data) {
  // This copy keeps the screen alive while its handler runs, even if the handler pops it.
  std::shared_ptr<platform::EventDispatcher> screen = top();
  if (!screen) return;
  screen->dispatchEventWith(EVENT_BACK, false, data);
}

}  // namespace kestrova::app
