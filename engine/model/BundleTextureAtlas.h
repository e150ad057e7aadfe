#pragma once
// The atlas of one facing image of a character. Its regions come from the
// atlas description and are named by the facing angle, "#" and the cell id
// ("90#3"); they carry neither frame nor turn mark, the rig places and turns
// the images itself.

#include <memory>

#include "engine/model/BundleAtlasInfo.h"
#include "engine/model/TextureAtlas.h"

namespace tarvine {

class BundleTextureAtlas : public TextureAtlas {
  PLATFORM_OBJECT(BundleTextureAtlas)

 public:
  BundleTextureAtlas(platform::TextureRef texture, const BundleAtlasInfoRef& atlasData,
                     platform::BitmapDataRef bitmapData = nullptr);

  // data must hold a BundleAtlasInfo; anything else throws NullReferenceError.
  // A cell whose numbers are not finite or out of range throws
  // std::invalid_argument (platform::TextureAtlas::checkRegionNumbers).
  void parseAtlasData(const platform::Value& data) override;
  void parseAtlasData(const BundleAtlasInfo& data);

  static std::string regionName(uint32_t facing, const std::string& cellId) {
    return std::to_string(facing) + "#" + cellId;
  }
};

using BundleTextureAtlasRef = std::shared_ptr<BundleTextureAtlas>;

}  // namespace tarvine
