#pragma once
// One character or prop in a scene of a step: material id, alias, position,
// scale, facing, the argument lists of its actions, owner and type. The
// stored fields are the rows of fieldTable() (JSON keys "i", "a", "x", "y",
// "z", "s", "f", "ai", "ais", "o", "t"); reading, writing and copying run
// over them.

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Value.h"

namespace tarvine {

class RecordTable;
class StepBundleInfo;
using StepBundleList = std::vector<std::shared_ptr<StepBundleInfo>>;

class StepBundleInfo : public platform::Object {
  PLATFORM_OBJECT(StepBundleInfo)

 public:
  std::optional<std::string> id;
  std::optional<std::string> alias;
  double x = std::numeric_limits<double>::quiet_NaN();
  double y = std::numeric_limits<double>::quiet_NaN();
  double z = std::numeric_limits<double>::quiet_NaN();
  double scale = std::numeric_limits<double>::quiet_NaN();
  int facing = 0;
  std::optional<std::string> owner;
  int type = 0;

  StepBundleInfo() = default;
  StepBundleInfo(const StepBundleInfo&) = delete;
  StepBundleInfo& operator=(const StepBundleInfo&) = delete;

  static const RecordTable& fieldTable();

  // Fills the record from a parsed JSON object: texts null and numbers NaN
  // when absent, facing and type 0; an absent "ai"/"ais" leaves that list as
  // it is. Throws NullReferenceError when o is null or undefined, and
  // std::invalid_argument when "ai"/"ais" is neither an array nor absent.
  StepBundleInfo& copyJSON(const platform::Value& o);
  // All eleven keys; "ai" and "ais" carry the record's own arrays.
  platform::Value toJSON() const;
  // Copies everything but type (the target keeps its own).
  StepBundleInfo& copyFrom(const StepBundleInfo& other);
  // A copy with type 0.
  std::shared_ptr<StepBundleInfo> clone() const;

  // The argument lists of the character's actions in the step; the first
  // element of the main list is the action's material id. The arrays keep
  // their identity: the setters empty them and append a deep copy of each
  // element; null or the own array is ignored; anything else but an array
  // throws std::invalid_argument.
  platform::Value mainAnimArg() const { return _mainAnimArg; }
  void setMainAnimArg(const platform::Value& values);
  platform::Value secondAnimArg() const { return _secondAnimArg; }
  void setSecondAnimArg(const platform::Value& values);

 private:
  static void assignArgs(platform::Value& own, const platform::Value& values);

  platform::Value _mainAnimArg = platform::Value::array();
  platform::Value _secondAnimArg = platform::Value::array();
};

}  // namespace tarvine
