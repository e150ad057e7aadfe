#pragma once
// Worker threads that draw parts of a frame at the same time. run(count, fn)
// calls fn(0) .. fn(count - 1), spread over the workers and the calling
// thread, and returns when every call has returned; the calls must touch
// disjoint data. The workers start on first use, at most one fewer than
// threads(); while one run is going on (another thread drawing), a second
// run does all its calls on its own thread.

#include <functional>

namespace platform {

class RenderWorkers {
 public:
  // The threads a frame may be drawn with: the CPUs this process may run
  // on, at most the limit (0: no limit).
  static int threads();
  static void setLimit(int limit);

  static void run(int count, const std::function<void(int)>& fn);
};

}  // namespace platform
