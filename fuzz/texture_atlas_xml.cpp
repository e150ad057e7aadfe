// Texture-atlas XML of downloaded UI material: read against a small texture
// (scale from the first byte), then every region drawn as an image on a
// small stage, so what the atlas says reaches drawing.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/runtime/BitmapData.h"
#include "platform/scene/Image.h"
#include "platform/scene/Stage.h"
#include "platform/scene/TextureAtlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform;
  if (size == 0) return 0;
  static const bool ready = [] {
    RunLoop::main().useManualClock();
    return true;
  }();
  (void)ready;
  const double scale = 0.5 + (data[0] % 4) * 0.5;
  const std::string xml(reinterpret_cast<const char*>(data) + 1, size - 1);
  BitmapData pixels(32, 32, true, 0xFF336699);
  auto texture = Texture::fromBitmapData(pixels, false, false, scale);
  std::shared_ptr<TextureAtlas> atlas;
  try {
    atlas = std::make_shared<TextureAtlas>(texture, xml);
  } catch (const std::exception&) {
    return 0;
  }
  auto stage = std::make_shared<Stage>(24, 24, 0xffffff);
  int drawn = 0;
  for (const auto& name : atlas->getNames()) {
    if (++drawn > 8) break;
    try {
      stage->addChild(std::make_shared<Image>(atlas->getTexture(name)));
    } catch (const std::exception&) {
    }
  }
  (void)stage->drawToBitmapData(nullptr, false);
  atlas->dispose();
  return 0;
}
