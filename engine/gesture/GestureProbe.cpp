/*
 * Keeps one process-wide observer and hands each reported step first to it, then, in debugger
 * builds, to the trace output.
 */
#include "engine/gesture/GestureProbe.h"

#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/Capabilities.h"

namespace vornGesture {

namespace {
GestureProbe::Observer& observerSlot() {
  static GestureProbe::Observer observer;
  // A static initializer runs once, on first access, so the reset hook is registered a single
  // time.
  static const bool registered = platform::ProcessWide::registerReset("GestureProbe", [] { observer = nullptr; });
  (void)registered;
  return observer;
}
}  // namespace

GestureProbe::Observer GestureProbe::install(Observer observer) {
  Observer previous = std::move(observerSlot());
  observerSlot() = std::move(observer);
  return previous;
}

bool GestureProbe::watching() {
  return static_cast<bool>(observerSlot()) || platform::Capabilities::isDebugger();
}

void GestureProbe::report(const Step& step) {
  // Calling a copy lets the observer replace or remove itself while it runs.
  if (Observer observer = observerSlot()) observer(step);
  if (platform::Capabilities::isDebugger()) platform::trace(step.line);
}

}  // namespace vornGesture
