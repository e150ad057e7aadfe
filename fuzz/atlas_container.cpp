// The character atlas container (".xmlpng"): split into image and atlas
// description, the description read into its records and cut into regions
// of a texture (the image itself is the PNG target's).
#include <cstddef>
#include <cstdint>
#include <exception>

#include "engine/model/AtlasContainer.h"
#include "engine/model/BundleTextureAtlas.h"
#include "engine/model/TextureAtlasesInfo.h"
#include "platform/scene/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tarvine::AtlasContainer::Contents contents;
  try {
    contents = tarvine::AtlasContainer::unpack(platform::ByteArray(data, size));
  } catch (const tarvine::AtlasContainer::FormatError&) {
    return 0;
  }
  try {
    tarvine::TextureAtlasesInfo info;
    info.copyJSON(contents.atlasData);
    (void)info.toJSON();
    for (uint32_t i = 0; i < 4; ++i) {
      auto atlasInfo = info.getTextureAtlasByIndex(i);
      if (!atlasInfo) continue;
      tarvine::BundleTextureAtlas atlas(platform::Texture::empty(64, 64), atlasInfo);
      (void)atlas.getNames();
    }
  } catch (const std::exception&) {
  }
  return 0;
}
