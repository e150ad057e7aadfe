#pragma once
// The scene template record: its colour, the characters and props it places
// and a camera object carried for the editor.

#include <cstdint>
#include <memory>

#include "engine/model/JsonField.h"
#include "platform/core/Object.h"

namespace tarvine {

class RecordTable;

class SceneInfo : public platform::Object {
  PLATFORM_OBJECT(SceneInfo)

 public:
  // The fields, in the order of their keys; the fixed stage values are not stored.
  static const RecordTable& fieldTable();

  SceneInfo();

  Text id;
  uint32_t color = 0;
  platform::Value paths;    // Array, carried untouched
  platform::Value bundles;  // Array of placements {"id", "facing", "scale", "point", "a"}
  platform::Value camera;   // Object or null, carried untouched
  double stageWidth = 854;
  double stageHeight = 480;
  double imagePixel = 600;

  // One uniform placement {"id", "facing", "scale", "x", "y", "z", "a"} per entry of bundles.
  virtual platform::Value getBundleInfos() const;
  // Reads the template JSON; arrays are appended to. A missing or 0 colour reads as white.
  virtual SceneInfo& copyJSON(const platform::Value& obj);
  virtual platform::Value toJSON() const;
  virtual std::shared_ptr<SceneInfo> clone() const;
};

using SceneInfoRef = std::shared_ptr<SceneInfo>;

}  // namespace tarvine
