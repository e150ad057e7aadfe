#pragma once
// Preset description of a hold: its recognized callback.

#include "engine/gesture/Gesture.h"
#include "engine/gesture/GestureType.h"

namespace vornGesture {

class HoldGesture : public Gesture {
 public:
  explicit HoldGesture(GestureCallback recognized) : Gesture(GestureType::HOLD) {
    onRecognized(std::move(recognized));
  }
};

}  // namespace vornGesture
