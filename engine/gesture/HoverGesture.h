#pragma once
// Preset description of a hover: began and ended callbacks.

#include "engine/gesture/Gesture.h"
#include "engine/gesture/GestureType.h"

namespace vornGesture {

class HoverGesture : public Gesture {
 public:
  explicit HoverGesture(GestureCallback began, GestureCallback ended = nullptr)
      : Gesture(GestureType::HOVER) {
    onBegan(std::move(began));
    onEnded(std::move(ended));
  }
};

}  // namespace vornGesture
