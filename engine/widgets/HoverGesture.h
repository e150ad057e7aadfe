#pragma once
// Preset description of a hover: began and ended callbacks.

#include "engine/widgets/Gesture.h"
#include "engine/widgets/GestureType.h"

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
