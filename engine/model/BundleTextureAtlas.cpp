/*
 * Fills a texture atlas with one named region per cell of a character's atlas description. The
 * constructor hands texture and bitmap to the base class, then walks facings, parts and cells; the
 * Value overload unwraps the record and forwards to the same walk. A null entry throws in
 * mid-walk, after the regions before it were added.
 */
#include "engine/model/BundleTextureAtlas.h"

#include "engine/model/NullReferenceError.h"
#include "platform/scene/TextureAtlas.h"

namespace tarvine {

const platform::ClassInfo& BundleTextureAtlas::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<BundleTextureAtlas>("BundleTextureAtlas", &TextureAtlas::staticClassInfo()).build();
  return info;
}

BundleTextureAtlas::BundleTextureAtlas(platform::TextureRef texture, const BundleAtlasInfoRef& atlasData,
                                       platform::BitmapDataRef bitmapData)
    : TextureAtlas(std::move(texture), std::move(bitmapData)) {
  if (atlasData) parseAtlasData(*atlasData);
}

void BundleTextureAtlas::parseAtlasData(const platform::Value& data) {
  auto info = data.as<BundleAtlasInfo>();
  if (!info) throw NullReferenceError("character atlas data");
  parseAtlasData(*info);
}

void BundleTextureAtlas::parseAtlasData(const BundleAtlasInfo& data) {
  // Cell numbers are divided by the texture scale: at scale 2, x 100 and width 50 become 50 and
  // 25.
  const double s = textureScale();
  for (const auto& facing : data.facings) {
    if (!facing) throw NullReferenceError("facing atlas");
    for (const auto& part : facing->parts) {
      if (!part) throw NullReferenceError("part atlas");
      for (const auto& cell : part->cells) {
        if (!cell) throw NullReferenceError("cell");
        // The part is not in the name, so cell ids have to differ across the parts of one facing.
        // A cell without id is named like "90#null".
        const std::string name = regionName(facing->index, cell->id.value_or("null"));
        platform::TextureAtlas::checkRegionNumbers(name, cell->x, cell->y, cell->width, cell->height);
        // A turned cell lies on its side in the image, so width and height swap: 30 by 80 covers
        // 80 by 30.
        platform::Rectangle region = cell->rotated
                                         ? platform::Rectangle(cell->x / s, cell->y / s, cell->height / s, cell->width / s)
                                         : platform::Rectangle(cell->x / s, cell->y / s, cell->width / s, cell->height / s);
        addRegion(name, region, std::nullopt, false);
      }
    }
  }
}

}  // namespace tarvine
