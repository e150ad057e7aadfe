#pragma once
// Preset description of a pan: began, changed and ended callbacks.

#include "engine/gesture/Gesture.h"
#include "engine/gesture/GestureType.h"

namespace vornGesture {

class PanGesture : public Gesture {
 public:
  PanGesture(GestureCallback began, GestureCallback changed, GestureCallback ended = nullptr)
      : Gesture(GestureType::PAN) {
    onBegan(std::move(began));
    onChanged(std::move(changed));
    onEnded(std::move(ended));
  }
};

}  // namespace vornGesture
