#pragma once
// One image of a part facing: its rectangle in the atlas image, its offset in
// the full image, the full size and whether it is stored turned by a quarter.

#include <limits>
#include <memory>

#include "engine/model/JsonField.h"
#include "platform/core/Object.h"

namespace tarvine {

class RecordTable;

class CellInfo : public platform::Object {
  PLATFORM_OBJECT(CellInfo)

 public:
  static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

  // The cell JSON, in the order of its keys.
  static const RecordTable& fieldTable();

  Text id;
  double x = NaN;
  double y = NaN;
  double width = NaN;
  double height = NaN;
  double ox = NaN;
  double oy = NaN;
  bool normal = false;  // the facing's default cell ("default")
  double originalWidth = NaN;
  double originalHeight = NaN;
  bool rotated = false;

  virtual CellInfo& copyJSON(const platform::Value& obj);
  virtual platform::Value toJSON() const;
  virtual std::shared_ptr<CellInfo> clone() const;
};

}  // namespace tarvine
