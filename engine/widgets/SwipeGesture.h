#pragma once
// Preset description of a swipe: its recognized callback.

#include "engine/widgets/Gesture.h"
#include "engine/widgets/GestureType.h"

namespace vornGesture {

class SwipeGesture : public Gesture {
 public:
  explicit SwipeGesture(GestureCallback recognized) : Gesture(GestureType::SWIPE) {
    this->recognized = toFunction(std::move(recognized));
  }
};

}  // namespace vornGesture
