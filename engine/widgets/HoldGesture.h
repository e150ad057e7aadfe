#pragma once
// Preset description of a hold: its recognized callback.

#include "engine/widgets/Gesture.h"
#include "engine/widgets/GestureType.h"

namespace vornGesture {

class HoldGesture : public Gesture {
 public:
  explicit HoldGesture(GestureCallback recognized) : Gesture(GestureType::HOLD) {
    onRecognized(std::move(recognized));
  }
};

}  // namespace vornGesture
