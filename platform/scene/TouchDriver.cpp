/*
 * Feeds samples into a stage's touch processor and plays whole gestures by alternating samples
 * with steps of the run loop's clock.
 */
#include "platform/scene/TouchDriver.h"

#include "platform/core/RunLoop.h"
#include "platform/scene/Stage.h"

namespace platform {

TouchDriver::TouchDriver(Stage& stage)
    : sink_(callable_fn<void(const std::vector<TouchSample>&)>(
          &stage, [st = &stage](const std::vector<TouchSample>& samples) {
            st->touchProcessor().process(samples);
          })) {}

void TouchDriver::tap(double x, double y, double holdMs, int id) {
  down(id, x, y);
  RunLoop::main().advance(holdMs);
  up(id, x, y);
}

void TouchDriver::drag(double x0, double y0, double x1, double y1, int steps, double stepMs, int id) {
  down(id, x0, y0);
  for (int i = 1; i <= steps; ++i) {
    RunLoop::main().advance(stepMs);
    // From 0 to 100 in 5 steps this gives 20, 40, 60, 80, 100; with no steps the loop and its
    // division are skipped.
    move(id, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  }
  RunLoop::main().advance(stepMs);
  up(id, x1, y1);
}

}  // namespace platform
