#pragma once
// The engine's timer service, run once per frame tick. Callbacks (Callback:
// a Callable bound weakly to its owner, or a function Value) are scheduled in
// milliseconds of the run loop's clock (doLoop, doOnce) or in frames
// (doFrameLoop, doFrameOnce), and called with the scheduled arguments; an
// entry whose owner is gone is dropped unrun. A repeat count of 0 (or negative, NaN,
// a fraction) means without end. A function has at most one pending entry:
// scheduling it again replaces the old one. Due callbacks of one tick run from
// the most recently scheduled to the oldest.
//
// init(stage) drives the ticker from the stage's "enterFrame" event (the stage
// is not kept alive by the ticker); init()
// without a stage drives it from the run loop's own frame ticks. Scheduling
// before init throws std::logic_error.

#include <memory>

#include "engine/foundation/Callback.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Value.h"

namespace tarvine {

class Ticker {
 public:
  static void init(const std::shared_ptr<platform::EventDispatcher>& stage);
  static void init();
  // Milliseconds on the run loop's clock at the start of the current tick (NaN before init).
  static double now();

  static void doLoop(double interval, const Callback& call, bool callImmediately = false, double times = 0,
                     platform::ValueList args = {});
  static void doOnce(double interval, const Callback& call, platform::ValueList args = {});
  static void doFrameLoop(double interval, const Callback& call, bool callImmediately = false,
                          double times = 0, platform::ValueList args = {});
  static void doFrameOnce(double interval, const Callback& call, platform::ValueList args = {});
  static void removeListener(const Callback& call);
  // Back to the state before init: every entry dropped, nothing driving it.
  static void reset();

  // Number of pending entries (tests and diagnostics).
  static size_t pendingCount();

 private:
  static void addListener(double interval, const Callback& call, bool useFrame, bool callImmediately,
                          double times, platform::ValueList args);
  static void onFrame();
};

}  // namespace tarvine
