#pragma once
// A per-part scale and offset ratio of a character, found by the part's alias.

#include <memory>

#include "engine/model/JsonField.h"
#include "platform/core/Object.h"

namespace tarvine {

class RecordTable;

class PartRatio : public platform::Object {
  PLATFORM_OBJECT(PartRatio)

 public:
  // The fields, in the order of their keys.
  static const RecordTable& fieldTable();

  Text alias;
  double ox = 1;
  double oy = 1;
  double sx = 1;
  double sy = 1;

  // Reads "alias" as text and each number when truthy, else 1.
  virtual PartRatio& copyJSON(const platform::Value& obj);
  virtual platform::Value toJSON() const;
  virtual std::shared_ptr<PartRatio> clone() const;
};

using PartRatioRef = std::shared_ptr<PartRatio>;

}  // namespace tarvine
