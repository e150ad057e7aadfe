#pragma once
// Anything a key frame can pose: animate(frame, time) poses the object with
// a key frame (or a plain object naming the fields that change, or a list of
// frames), at once when time is not above 0, else over time seconds.

#include "platform/core/Value.h"

namespace tarvine {

class IAnimatable {
 public:
  virtual ~IAnimatable() = default;
  virtual void animate(const platform::Value& frame, double time = 0) = 0;
};

}  // namespace tarvine
