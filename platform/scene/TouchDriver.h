#pragma once
// Drives touches the way fingers would, for tests and the host: samples go
// to a stage's touch processor (or a scene graph), stamped with the run
// loop's clock; a driver whose stage is gone sends nothing. The
// gesture helpers (tap, drag) advance the run loop's manual clock between
// samples.

#include <functional>
#include <vector>

#include "platform/core/Callable.h"
#include "platform/scene/TouchProcessor.h"

namespace platform {

class Stage;

class TouchDriver {
 public:
  using Sink = Callable<void(const std::vector<TouchSample>&)>;
  explicit TouchDriver(Stage& stage);
  explicit TouchDriver(Sink sink) : sink_(std::move(sink)) {}

  void down(int id, double x, double y) { send({{id, TouchPhase::Began, x, y}}); }
  void move(int id, double x, double y) { send({{id, TouchPhase::Moved, x, y}}); }
  void up(int id, double x, double y) { send({{id, TouchPhase::Ended, x, y}}); }
  void hover(double x, double y, int id = 0) { send({{id, TouchPhase::Hover, x, y}}); }
  void leave(int id = 0) { send({{id, TouchPhase::Hover, 0, 0, true}}); }
  // Several touches changing in one event.
  void batch(const std::vector<TouchSample>& samples) { send(samples); }

  // Down, held for holdMs of run-loop time, up at the same place.
  void tap(double x, double y, double holdMs = 50, int id = 0);
  // Down at the start, `steps` equal moves each stepMs apart, up at the end.
  void drag(double x0, double y0, double x1, double y1, int steps = 5, double stepMs = 16, int id = 0);

 private:
  void send(const std::vector<TouchSample>& s) { sink_(s); }
  Sink sink_;
};

}  // namespace platform
