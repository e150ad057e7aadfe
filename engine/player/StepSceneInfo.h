#pragma once
// One scene of a step: alias, background colour, scene-template id and the
// characters in it. The stored fields are the rows of fieldTable() (JSON
// keys "a", "c", "i", "b"); reading, writing and cloning run over them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/player/StepBundleInfo.h"
#include "platform/core/Object.h"
#include "platform/core/Value.h"

namespace tarvine {

class RecordTable;
class StepSceneInfo;
using StepSceneList = std::vector<std::shared_ptr<StepSceneInfo>>;

class StepSceneInfo : public platform::Object {
  PLATFORM_OBJECT(StepSceneInfo)

 public:
  std::optional<std::string> alias;
  uint32_t color = 0;
  std::optional<std::string> id;
  StepBundleList bundles;

  StepSceneInfo() = default;
  StepSceneInfo(const StepSceneInfo&) = delete;
  StepSceneInfo& operator=(const StepSceneInfo&) = delete;

  static const RecordTable& fieldTable();

  // Fills alias, colour (as uint32, wrapping) and id, and appends one new
  // character per element of "b" (the list is not emptied first). Throws
  // NullReferenceError when o or an element of "b" is null or undefined.
  StepSceneInfo& copyJSON(const platform::Value& o);
  platform::Value toJSON() const;
  // A copy with clones of every character.
  std::shared_ptr<StepSceneInfo> clone() const;

  // The first character with that alias, or null.
  std::shared_ptr<StepBundleInfo> getBundleInfoByAlias(const std::optional<std::string>& alias) const;
  // Appends to out every character whose id equals id; returns out.
  StepBundleList& loadBundleInfoById(const std::optional<std::string>& id, StepBundleList& out) const;
  StepBundleList loadBundleInfoById(const std::optional<std::string>& id) const;
  // Removes the first character with that alias, if any.
  void delBundleInfoByAlias(const std::optional<std::string>& alias);
  // Copies b into the character with b's alias and returns it; null (and
  // nothing added) when there is none.
  std::shared_ptr<StepBundleInfo> mergeBundleInfo(const StepBundleInfo& b);
};

}  // namespace tarvine
