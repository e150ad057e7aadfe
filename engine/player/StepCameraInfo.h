#pragma once
// The camera of a step: alias, position, focal length and speed.
// JSON keys: "a", "x", "y", "z", "f", "s".

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace tarvine {

class StepCameraInfo {
 public:
  std::optional<std::string> alias;
  double x = 0;
  double y = 0;
  double z = 0;
  double focal = 40;
  double speed = 0;

  // Fills the six fields from a parsed JSON object (texts null and numbers NaN
  // when absent); throws NullReferenceError when o is null or undefined.
  StepCameraInfo& copyJSON(const platform::Value& o);
  StepCameraInfo& copyFrom(const StepCameraInfo& other);
  platform::Value toJSON() const;
  std::shared_ptr<StepCameraInfo> clone() const;
  // alias null, position and speed 0, focal 40.
  void clear();
};

}  // namespace tarvine
