#pragma once
// One part of a character (head, arm, ...) with its facings. Parts come from
// the character's atlas description; the rig adds the mirrored facings.

#include <memory>
#include <vector>

#include "engine/model/FacingInfo.h"

namespace tarvine {

class RecordTable;

class PartInfo : public platform::Object {
  PLATFORM_OBJECT(PartInfo)

 public:
  // The fields, in the order of their keys.
  static const RecordTable& fieldTable();

  Text alias;
  Text label;
  std::vector<FacingInfoRef> facings;

  virtual FacingInfoRef getFacingInfoByDegree(int32_t degree) const;
  // For each facing present before the call whose degree is 1..179 and whose
  // mirror degree (360 - degree) was not present, appends a mirrored clone.
  virtual void generateReverseFacings();
  // Reads "id" as the alias, "label" and the required "facing" array.
  virtual PartInfo& copyJSON(const platform::Value& obj);
  virtual std::shared_ptr<PartInfo> clone() const;
};

using PartInfoRef = std::shared_ptr<PartInfo>;

}  // namespace tarvine
