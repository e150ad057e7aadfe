#pragma once
// Preset description of a swipe: its recognized callback.

#include "engine/gesture/Gesture.h"
#include "engine/gesture/GestureType.h"

namespace vornGesture {

class SwipeGesture : public Gesture {
 public:
  explicit SwipeGesture(GestureCallback recognized) : Gesture(GestureType::SWIPE) {
    this->recognized = toFunction(std::move(recognized));
  }
};

}  // namespace vornGesture
