#pragma once
// A film sprite showing one engine Image: a region of an atlas chosen by
// name, or a texture given directly, with a tint colour. A fresh image shows
// a shared empty 16 x 16 texture and reads colour 0x7FFFFFFF (the image's
// own colour is kept until another value is set).
//
// textureName: with an atlas and a non-empty name the region becomes the
// texture (a name the atlas lacks leaves texture and size), the base matrix
// is reset, a region gives its size as width and original width, height and
// original height, and the sprite is drawn at once. A region the atlas
// stores turned is shown upright once: the platform's sub-texture draws it
// upright, so the base matrix adds no quarter turn of its own (it does,
// translate(-h, 0) then rotate(-1.57079637), only for a turned region whose
// sub-texture does not). textureAtlas only looks the held name up again.
// frameTexture shows a texture and takes its size. width and height resize
// the display image without raising the size-changed flag. The colour,
// texture, atlas and pixel-hit-test operations throw NullReferenceError
// once the display object is no engine Image.

#include <cstdint>
#include <memory>

#include "engine/model/TextureAtlas.h"
#include "engine/rig/Image.h"
#include "engine/rig/MxSprite.h"

namespace tarvine {

class MxImage : public MxSprite {
  PLATFORM_OBJECT(MxImage)
 public:
  static constexpr uint32_t NO_COLOR = 0x7FFFFFFF;

  explicit MxImage(Key key, bool usePixelHitTest = true);
  ~MxImage() override;

  // The texture every new MxImage shows.
  static const platform::TextureRef& emptyTexture();

  void setWidth(double value) override;
  void setHeight(double value) override;
  bool usePixelHitTest() const;
  void setUsePixelHitTest(bool value);
  const platform::TextureRef& frameTexture() const { return _frameTexture; }
  virtual void setFrameTexture(const platform::TextureRef& value);
  const TextureAtlasRef& textureAtlas() const { return _textureAtlas; }
  virtual void setTextureAtlas(const TextureAtlasRef& value);
  const Text& textureName() const { return _textureName; }
  virtual void setTextureName(const Text& value);
  uint32_t color() const { return _color; }
  virtual void setColor(uint32_t value);

 protected:
  Image& image() const;

  platform::TextureRef _frameTexture;
  Text _textureName;
  TextureAtlasRef _textureAtlas;
  uint32_t _color = NO_COLOR;
};

using MxImageRef = std::shared_ptr<MxImage>;

}  // namespace tarvine
