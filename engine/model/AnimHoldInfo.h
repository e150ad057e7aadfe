#pragma once
// A hold: a part of a character pinned to another scene object (a prop in a
// hand). Stored with short keys inside an action ("A53") and with plain keys
// in a film's step records: the stored fields are the rows of fieldTable(),
// whose names are the plain keys.

#include <memory>

#include "engine/model/AnimFrameInfo.h"

namespace tarvine {

class RecordTable;

class AnimHoldInfo : public platform::Object {
  PLATFORM_OBJECT(AnimHoldInfo)

 public:
  Text partAlias;
  Text alias;
  Text id;
  // The held scene object; never stored, left out of clone and equals. Held
  // weakly: the scene owns its objects.
  std::weak_ptr<platform::Object> target;
  double facing = AnimFrameInfo::NOT_SET;
  double centerx = 0.5;
  double centery = 0.5;
  double ox = 0;
  double oy = 0;
  double chamferX = 0;
  double chamferY = 0;
  double sx = 1;
  double sy = 1;

  // The stored fields, in the order of their keys; target is not among them.
  static const RecordTable& fieldTable();

  virtual AnimHoldInfo& copyFrom(const AnimHoldInfo& other);
  // Takes facing, scale, chamfers and offsets from a key frame.
  virtual AnimHoldInfo& copyFromByAnimFrameInfo(const AnimFrameInfo& frame);
  virtual AnimHoldInfo& copyJOSN(const platform::Value& obj);
  virtual platform::Value toJSON() const;
  virtual AnimHoldInfo& copyObject(const platform::Value& obj);
  virtual platform::Value toObject() const;
  virtual std::shared_ptr<AnimHoldInfo> clone() const;
  // The twelve stored fields compare equal (numbers numerically).
  virtual bool equals(const AnimHoldInfo& other) const;
};

using AnimHoldInfoRef = std::shared_ptr<AnimHoldInfo>;

}  // namespace tarvine
