#pragma once
// A screen profile: a class of device screens (name, selecting condition,
// operating system, density, aspect ratio, resolution) and where its
// user-interface files lie. Layouts are designed for 1920 x 1080 pixels and
// scaled by the class-wide adaptiveScale, which each layout template sets
// from its profile (the short side over 1080 with the design defaults).

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "platform/core/ByteArray.h"
#include "platform/core/Value.h"
#include "platform/runtime/BitmapData.h"

namespace tarvine {

class Dimen {
 public:
  static constexpr double DPI_STANDARD = 160;
  // Set by every layout template that builds; 1 before the first.
  static inline double adaptiveScale = 1;

  Dimen() = default;

  std::string name;
  std::string condition;
  std::string os;
  double ar = kNaN;
  double rx = kNaN;
  double ry = kNaN;
  std::string assetsPath;
  std::string uiTemplatePath;
  std::string uiTexturePath;
  std::string uiTextureAtlasPath;

  double dpi() const { return _dpi; }
  // Also sets dp to value / DPI_STANDARD.
  void setDpi(double value) {
    _dpi = value;
    _dp = value / DPI_STANDARD;
  }
  double dp() const { return _dp; }

  // Loaded user-interface files of the profile.
  const std::shared_ptr<platform::ByteArray>& uiTemplate() const { return _uiTemplate; }
  void setUiTemplate(std::shared_ptr<platform::ByteArray> v) { _uiTemplate = std::move(v); }
  const platform::BitmapDataRef& uiTexture() const { return _uiTexture; }
  void setUiTexture(platform::BitmapDataRef v) { _uiTexture = std::move(v); }
  const std::shared_ptr<platform::ByteArray>& uiTextureAtlas() const { return _uiTextureAtlas; }
  void setUiTextureAtlas(std::shared_ptr<platform::ByteArray> v) { _uiTextureAtlas = std::move(v); }

  // A new map with "name", "os", "dp", "dpi", "rx", "ry" and "ar": the names
  // a profile condition can use (an empty name or os reads as null).
  platform::Value toObject() const;

 private:
  static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  double _dpi = kNaN;
  double _dp = kNaN;
  std::shared_ptr<platform::ByteArray> _uiTemplate;
  platform::BitmapDataRef _uiTexture;
  std::shared_ptr<platform::ByteArray> _uiTextureAtlas;
};

using DimenRef = std::shared_ptr<Dimen>;

}  // namespace tarvine
