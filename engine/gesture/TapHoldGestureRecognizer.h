#pragma once
// "taphold": a press that reports "possible" at its start and, from 450 ms on
// (config "timeThreshold"), on every repeat tick (16.67 ms) while it stays in
// the drag area (8 px, config "max_dist"; point mode: any move ends it), and
// is recognized at the lift when it never left.

#include <memory>

#include "engine/gesture/GestureRecognizerPlugin.h"
#include "engine/gesture/GestureTimer.h"

namespace vornGesture {

class TapHoldGestureRecognizer : public GestureRecognizerPlugin {
 public:
  explicit TapHoldGestureRecognizer(int priority = 0, bool requireGestureRecognizerToFail = false);

  bool _onInitGesture(const std::shared_ptr<Gesture>& callback, const platform::Value& config,
                      GestureManager* g) override;
  bool checkGesture(const TouchList& ts) override;
  void cancel() override;
  // Timer handlers: the threshold passed; a repeat tick.
  void onTapGestureValidate();
  void onHoldGestureValidate();

  double timeThreshold() const { return _timeThreshold; }
  unsigned maxDragDist() const { return _max_drag_dist; }
  bool pointMode() const { return _pointMode; }

 private:
  void stopTimers();

  double _timeThreshold = 450;
  double _timeThreshold2 = 16.67;
  unsigned _max_drag_dist = 8;
  bool _pointMode = false;
  std::shared_ptr<GestureTimer> _timer;
  std::shared_ptr<GestureTimer> _timer2;
};

}  // namespace vornGesture
