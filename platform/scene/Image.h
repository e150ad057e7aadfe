#pragma once
// A quad showing a texture. Corners and texture coordinates can be changed
// one by one (a distorted image is drawn as the triangles (0, 1, 2) and
// (1, 3, 2), each mapping its texture coordinates affinely). The colour
// tints the texture (white: unchanged).

#include "platform/runtime/BitmapData.h"
#include "platform/scene/Quad.h"
#include "platform/scene/Texture.h"

namespace platform {

class Image : public Quad {
  PLATFORM_OBJECT(Image)
 public:
  // Throws std::invalid_argument for a null texture.
  explicit Image(TextureRef texture);
  ~Image() override;

  const TextureRef& texture() const { return texture_; }
  // Swaps the texture; size, corners and texture coordinates stay.
  void setTexture(TextureRef texture);
  // Size (and corners) from the texture and its frame again.
  void readjustSize();

  Point getTexCoords(int index) const;
  void setTexCoords(int index, double u, double v);

  // "bilinear" (default) or "none" (nearest pixel).
  const std::string& textureSmoothing() const { return smoothing_; }
  void setTextureSmoothing(const std::string& s) { smoothing_ = s; }

  void render(Painter& painter, double parentAlpha) override;

 private:
  TextureRef texture_;
  std::array<Point, 4> texCoords_;
  std::string smoothing_ = "bilinear";
  // Tinted copy of the texture's pixels, rebuilt when the key changes.
  BitmapDataRef tinted_;
  const void* tintRoot_ = nullptr;
  uint64_t tintVersion_ = 0;
  uint32_t tintColor_ = 0xffffff;
  Rectangle tintRegion_;
};

using ImageRef = std::shared_ptr<Image>;

}  // namespace platform
