#pragma once
// Key frames given as values, the way animate takes them, turned into the
// frames a cursor plays. A key frame record is taken as it is; a plain
// object is laid over the current frame (its fields replace the current
// ones); in a list a null repeats the frame before it (a blank frame at the
// start). Durations count full frames of MxGlobal::fullFrameDelay seconds.

#include <memory>
#include <vector>

#include "engine/model/AnimFrameInfo.h"
#include "platform/core/Value.h"

namespace tarvine {

class KeyFrameList {
 public:
  using Frames = std::shared_ptr<std::vector<AnimFrameInfoRef>>;

  // A new frame: a copy of a record, the current frame laid over with a
  // plain object's fields, or a blank frame for null.
  static AnimFrameInfoRef frame(const platform::Value& value, const AnimFrameInfo& current);
  // The frames of an array value (records shared, not copied).
  static Frames list(const platform::Value& array, const AnimFrameInfo& current);
  // frame as the one key frame of a move lasting seconds.
  static Frames timed(const AnimFrameInfoRef& frame, double seconds);
};

}  // namespace tarvine
