#pragma once
// Preset description of a tap: its recognized and possible callbacks.

#include "engine/gesture/Gesture.h"
#include "engine/gesture/GestureType.h"

namespace vornGesture {

class TapGesture : public Gesture {
 public:
  explicit TapGesture(GestureCallback recognized, GestureCallback possible = nullptr)
      : Gesture(GestureType::TAP) {
    onRecognized(std::move(recognized));
    onPossible(std::move(possible));
  }
};

}  // namespace vornGesture
