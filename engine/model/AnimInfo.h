#pragma once
// An action: a key-frame animation of a character, per facing, with its holds.
// Stored as JSON with the short keys "A0".."A56".

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/model/AnimFacingInfo.h"
#include "engine/model/AnimHoldInfo.h"

namespace tarvine {

class RecordTable;

class AnimInfo : public platform::Object {
  PLATFORM_OBJECT(AnimInfo)

 public:
  static constexpr const char* EMBED_TYPE_RANDOM = "random";
  static constexpr const char* EMBED_TYPE_LOOPED = "looped";
  static constexpr int STATUS_RUN = 1;

  // The fields, in the order of their keys.
  static const RecordTable& fieldTable();

  AnimInfo();

  Text id;
  Text templateId;
  Text bundleId;
  uint32_t makever = 0;
  Text label;
  uint32_t speed = 0;
  bool looped = false;
  bool finality = true;
  Text next;
  bool movable = false;
  double range = 0;
  double duration = 0;
  platform::Value embeds;  // Array of {embed type: [{action id: [a, b]}, ...]}
  double frameRate = 60;
  std::vector<AnimFacingInfoRef> facings;
  std::vector<AnimHoldInfoRef> holds;

  // The ids of the embedded actions, in order.
  virtual platform::Value getEmbedsList() const;
  // The key frames of the first facing record of the folded facing, or null.
  virtual const std::vector<AnimFrameInfoRef>* getFrames(int32_t facing) const;
  virtual std::vector<AnimPartInfoRef> loadAnimPartInfoByFacing(int32_t facing) const;
  virtual AnimPartInfoRef getAnimPartInfo(int32_t facing, const std::string& alias) const;
  // Movable, looped, with a positive range and duration.
  virtual bool isMovable() const;
  virtual platform::Value toJSON() const;
  virtual AnimInfo& copyJSON(const platform::Value& obj);
  virtual std::shared_ptr<AnimInfo> clone() const;

  // Facings above 180 are stored as their mirror, 360 - facing.
  static int32_t foldFacing(int32_t facing) { return facing <= 180 ? facing : 360 - facing; }
};

using AnimInfoRef = std::shared_ptr<AnimInfo>;

}  // namespace tarvine
