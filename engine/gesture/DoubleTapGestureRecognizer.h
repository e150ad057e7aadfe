#pragma once
// "doubleTap": a second lift within 300 ms of the first and less than 80 px
// from it in x and in y. When the 300 ms run out it fails, and reports the
// failure to the manager when another gesture waits for it.

#include <memory>

#include "engine/gesture/GestureRecognizerPlugin.h"
#include "engine/gesture/GestureTimer.h"

namespace vornGesture {

class DoubleTapGestureRecognizer : public GestureRecognizerPlugin {
 public:
  explicit DoubleTapGestureRecognizer(int priority = 0, bool requireGestureRecognizerToFail = false);

  bool _onInitGesture(const std::shared_ptr<Gesture>& callback, const platform::Value& config,
                      GestureManager* g) override;
  bool checkGesture(const TouchList& ts) override;
  void cancel() override;
  // Timer handler: the time for the second lift ran out.
  void onCheck();

  unsigned count() const { return _count; }
  bool timerRunning() const { return _t && _t->running(); }

 private:
  double _interval = 300;
  double _max_dist = 80;
  std::shared_ptr<GestureTimer> _t;
  unsigned _count = 0;
  bool _validate = false;
  double _sx = 0;
  double _sy = 0;
};

}  // namespace vornGesture
