#pragma once
// Preset description of a two-finger rotation: began, changed and ended callbacks.

#include "engine/gesture/Gesture.h"
#include "engine/gesture/GestureType.h"

namespace vornGesture {

class RotationGesture : public Gesture {
 public:
  RotationGesture(GestureCallback began, GestureCallback changed, GestureCallback ended = nullptr)
      : Gesture(GestureType::ROTATE) {
    onBegan(std::move(began));
    onChanged(std::move(changed));
    onEnded(std::move(ended));
  }
};

}  // namespace vornGesture
