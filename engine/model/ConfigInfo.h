#pragma once
// The engine's global configuration: service addresses, texture naming,
// frame rates, physics defaults and the current user. One per process, filled
// from the configuration JSON at start-up.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/model/JsonField.h"
#include "platform/core/Object.h"

namespace tarvine {

class RecordTable;

class ConfigInfo : public platform::Object {
  PLATFORM_OBJECT(ConfigInfo)

 public:
  static constexpr double DEFAULT_PLAYER_WIDTH = 854;
  static constexpr double DEFAULT_PLAYER_HEIGHT = 480;
  static constexpr double DEFAULT_IMAGE_PIXEL = 600;

  // The fields, each set by name from the configuration JSON.
  static const RecordTable& fieldTable();

  // The single record, made on first use.
  static std::shared_ptr<ConfigInfo> instance();
  // Drops the single record so that the next instance() makes a fresh one
  // with the defaults; for tests.
  static void resetInstance();

  // Fails with an error whose message is empty when the record exists already.
  ConfigInfo();

  Text loadMaterialUrl;
  Text scriptSaveUrl;
  Text previewSaveUrl;
  Text communityHomeUrl;
  Text communityConcernUrl;
  Text communityMyUrl;
  Text contentStoreUrl;
  Text loginUrl;
  Text createScriptUrl;
  Text communityPublishUrl;
  int64_t serverTimestamp = 0;  // milliseconds
  int64_t localTimestamp = 0;   // milliseconds of the run loop's clock
  int32_t autoSaveInterval = 0;
  Text textureFlag = "00";
  Text textureSuffix = ".png";
  uint32_t imagePixel = 300;
  uint32_t runSpeedX = 40;
  uint32_t runSpeedY = 40;
  uint32_t maxRunSpeedX = 240;
  uint32_t maxRunSpeedY = 240;
  double gravity = 40;
  double jumpAcceleration = 200;
  double fullFrameRate = 60;
  double frameRate = 30;
  double uiFrameRate = 30;
  double focal = 10;
  bool urlCache = true;
  Text currentUser;
  std::vector<double> frameRateRatio;
  std::vector<double> runSpeedRatio;
  std::vector<double> gravityRatio;

  // The server's clock now: serverTimestamp plus the time passed on the run
  // loop's clock since localTimestamp, rounded half up, both stamps read from
  // the current configuration (instance()), whichever record is asked.
  virtual int64_t getCurrentServerTime() const;
  // Stamps both timestamps with the run loop's clock, then sets every field
  // named by a key of obj, converted to the field's type; other keys are
  // ignored. A key naming a constant, or a ratio table given anything but an
  // array, throws; the fields set before keep their values.
  virtual ConfigInfo& copyJSON(const platform::Value& obj);

 private:
  static std::shared_ptr<ConfigInfo>& slot();
};

}  // namespace tarvine
