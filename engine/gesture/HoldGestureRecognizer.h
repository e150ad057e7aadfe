#pragma once
// "hold": a touch kept still for 1000 ms (config "timeThreshold"). The timer
// reports the recognition to the manager; any move fails the hold.

#include <memory>

#include "engine/gesture/GestureRecognizerPlugin.h"
#include "engine/gesture/GestureTimer.h"

namespace vornGesture {

class HoldGestureRecognizer : public GestureRecognizerPlugin {
 public:
  explicit HoldGestureRecognizer(int priority = 0, bool requireGestureRecognizerToFail = false);

  bool _onInitGesture(const std::shared_ptr<Gesture>& callback, const platform::Value& config,
                      GestureManager* g) override;
  bool checkGesture(const TouchList& ts) override;
  void cancel() override;
  // Timer handler: the touch stayed still for the threshold.
  void onHoldGestureValidate();

  double timeThreshold() const { return _timeThreshold; }
  bool timerRunning() const { return _timer && _timer->running(); }

 private:
  double _timeThreshold = 1000;
  std::shared_ptr<GestureTimer> _timer;
  bool _validate = false;
};

}  // namespace vornGesture
