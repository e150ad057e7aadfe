#pragma once
// One key frame of an action: the pose of a whole figure or of one part.
// Stored with the short keys "A13".."A54"; fields that a key frame may leave
// out hold NOT_SET. The fields are plain members for the per-frame code; their
// keys, read fallbacks, empty values and which of them merge and interpolate
// are the rows of fieldTable().

#include <memory>
#include <string>

#include "engine/model/JsonField.h"
#include "platform/core/Object.h"

namespace tarvine {

class RecordTable;

class AnimFrameInfo : public platform::Object {
  PLATFORM_OBJECT(AnimFrameInfo)

 public:
  static constexpr double NOT_SET = 2147483647;
  static constexpr const char* FRAME_NONE = "none";
  static constexpr const char* TWEEN_TYPE_NONE = "none";
  static constexpr const char* TWEEN_TYPE_MOTION = "motion";
  static constexpr int FACING_REVERSE = -1;
  static constexpr int FACING_LEFT = -2;
  static constexpr int FACING_RIGHT = -3;

  double x = NOT_SET;
  double y = NOT_SET;
  double z = NOT_SET;
  double facing = NOT_SET;
  Text cell;
  double duration = 1;
  std::string tweenType = TWEEN_TYPE_MOTION;
  double sx = 1;
  double sy = 1;
  double sxa = 0;
  double sya = 0;
  double rotate = 0;
  Text slot;
  double centerx = NOT_SET;
  double centery = NOT_SET;
  double chamferX = 0;
  double chamferY = 0;
  double ox = 0;
  double oy = 0;
  double oz = 0;
  double oo = 0;
  Text front;
  double ax = 0;
  double ay = 0;
  double bx = 0;
  double by = 0;
  double cx = 0;
  double cy = 0;
  double dx = 0;
  double dy = 0;
  Text sound;
  Text peg;
  double alpha = 1;
  std::string transition = "linear";
  Text mask;
  Text effects;
  bool visible = true;

  // The field table: one row per field, in the order of the stored keys.
  static const RecordTable& fieldTable();

  AnimFrameInfo() = default;
  AnimFrameInfo(const AnimFrameInfo&) = default;
  AnimFrameInfo& operator=(const AnimFrameInfo&) = default;

  // Every field back to its default.
  virtual AnimFrameInfo& reset();
  // Sets each field named by a key of the plain object from its value; other keys are ignored.
  virtual AnimFrameInfo& copyAnim(const platform::Value& obj);
  // Lays the fields of other that are set (differ from their empty value) over this frame.
  virtual AnimFrameInfo& merge(const AnimFrameInfo& other);
  virtual AnimFrameInfo& copyJOSN(const platform::Value& obj);
  virtual platform::Value toJSON() const;
  // Mirrors the frame: rotate, chamfers and ox change sign, facing becomes 360 - facing.
  virtual AnimFrameInfo& reverse();
  // This frame becomes the interpolation of prev and next at ratio.
  virtual AnimFrameInfo& resetTween(const AnimFrameInfo& prev, const AnimFrameInfo& next, double ratio);
  virtual std::shared_ptr<AnimFrameInfo> clone() const;
  virtual AnimFrameInfo& copyFrom(const AnimFrameInfo& other);
  virtual std::string toString() const;
};

using AnimFrameInfoRef = std::shared_ptr<AnimFrameInfo>;

}  // namespace tarvine
