#pragma once
// One facing of an action: key frames of the whole figure and the part tracks.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/model/AnimPartInfo.h"

namespace tarvine {

class RecordTable;

class AnimFacingInfo : public platform::Object {
  PLATFORM_OBJECT(AnimFacingInfo)

 public:
  int32_t facing = 0;  // degrees, 0 to 180
  std::vector<AnimFrameInfoRef> frames;
  std::vector<AnimPartInfoRef> parts;

  // The fields, in the order of their keys.
  static const RecordTable& fieldTable();

  // Reads "A13" (facing), appends the frames of "A16" and the part tracks of "A14".
  virtual AnimFacingInfo& copyJOSN(const platform::Value& obj);
  virtual platform::Value toJSON() const;
  virtual std::shared_ptr<AnimFacingInfo> clone() const;
};

using AnimFacingInfoRef = std::shared_ptr<AnimFacingInfo>;

}  // namespace tarvine
