#pragma once
// The key-frame track of one part within one facing of an action.

#include <memory>
#include <vector>

#include "engine/model/AnimFrameInfo.h"

namespace tarvine {

class RecordTable;

class AnimPartInfo : public platform::Object {
  PLATFORM_OBJECT(AnimPartInfo)

 public:
  Text alias;
  std::vector<AnimFrameInfoRef> frames;

  // The fields, in the order of their keys.
  static const RecordTable& fieldTable();

  // Reads "A15" (alias) and appends the key frames of "A16".
  virtual AnimPartInfo& copyJOSN(const platform::Value& obj);
  virtual platform::Value toJSON() const;
  virtual std::shared_ptr<AnimPartInfo> clone() const;
};

using AnimPartInfoRef = std::shared_ptr<AnimPartInfo>;

}  // namespace tarvine
