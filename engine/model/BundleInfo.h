#pragma once
// The record of a character, prop, effect or scene element ("bundle"), read
// from its material JSON. Its parts come from the atlas description, never
// from this JSON.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/model/PartInfo.h"
#include "engine/model/PartRatio.h"

namespace tarvine {

class RecordTable;

class BundleInfo : public platform::Object {
  PLATFORM_OBJECT(BundleInfo)

 public:
  // The fields, in the order of their keys. partInfos is not among them: the
  // parts come from the atlas description and are neither stored nor cloned.
  static const RecordTable& fieldTable();

  BundleInfo();

  Text id;
  Text templateId;
  Text name;
  int32_t gravity = 5;
  double initZoom = std::numeric_limits<double>::quiet_NaN();
  int32_t initFacing = 0;
  Text initAnim;
  platform::Value holds;   // Array of plain objects, carried untouched
  std::vector<PartInfoRef> partInfos;
  platform::Value layer;   // Array of {"facing", "order"}
  platform::Value pixels;  // Array, [600] at first
  std::vector<PartRatioRef> partRatios;

  // The "order" array of the first layer entry of that facing, or null.
  virtual platform::Value getLayerByFacing(int32_t facing) const;
  // The "facing" of every layer entry, in order.
  virtual platform::Value facings() const;
  // Fills the record from its material JSON; "init" is required. Lists are
  // appended to, "pixels" and "partRatios" replaced.
  virtual BundleInfo& copyJSON(const platform::Value& obj);
  // Every key but the parts; "holds", "layer" and "pixels" are the record's own arrays.
  virtual platform::Value toJSON() const;
  virtual std::shared_ptr<BundleInfo> clone() const;
  virtual PartRatioRef getPartRatioByAlias(const std::string& alias) const;
};

using BundleInfoRef = std::shared_ptr<BundleInfo>;

}  // namespace tarvine
