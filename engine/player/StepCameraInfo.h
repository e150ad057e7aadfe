#pragma once
// The camera of a step: alias, position, focal length and speed. The stored
// fields are the rows of fieldTable() (JSON keys "a", "x", "y", "z", "f",
// "s"); reading, writing, copying and clearing all run over them.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Value.h"

namespace tarvine {

class RecordTable;

class StepCameraInfo : public platform::Object {
  PLATFORM_OBJECT(StepCameraInfo)

 public:
  std::optional<std::string> alias;
  double x = 0;
  double y = 0;
  double z = 0;
  double focal = 40;
  double speed = 0;

  StepCameraInfo() = default;
  StepCameraInfo(const StepCameraInfo&) = delete;
  StepCameraInfo& operator=(const StepCameraInfo&) = delete;

  static const RecordTable& fieldTable();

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
