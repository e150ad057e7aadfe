/*
 * Passes texture, tint and size from the sprite's properties on to the engine Image it displays. A
 * name is looked up in the atlas, the texture found goes through setFrameTexture, and that resizes
 * both the Image and the sprite. Name and atlas may be set in either order, since the later of the
 * two does the lookup. A change of name also rebuilds the base matrix and draws at once. Null and
 * unchanged textures, names and atlases are ignored.
 */
#include "engine/rig/MxImage.h"

#include "engine/model/NullReferenceError.h"
#include "engine/rig/MxGlobal.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& MxImage::staticClassInfo() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<MxImage>("MxImage", &MxSprite::staticClassInfo())
          .custom(
              "textureName", [](const MxImage& i) { return JsonField::toValue(i.textureName()); },
              [](MxImage& i, const Value& v) { i.setTextureName(JsonField::text(v)); })
          .custom(
              "textureAtlas",
              [](const MxImage& i) { return i.textureAtlas() ? Value(i.textureAtlas()) : Value(nullptr); },
              [](MxImage& i, const Value& v) { i.setTextureAtlas(v.as<TextureAtlas>()); })
          .custom(
              "frameTexture",
              [](const MxImage& i) { return i.frameTexture() ? Value(i.frameTexture()) : Value(nullptr); },
              [](MxImage& i, const Value& v) { i.setFrameTexture(v.as<platform::Texture>()); })
          .custom(
              "color", [](const MxImage& i) { return Value(i.color()); },
              [](MxImage& i, const Value& v) { i.setColor(v.toUint32()); })
          .custom(
              "usePixelHitTest", [](const MxImage& i) { return Value(i.usePixelHitTest()); },
              [](MxImage& i, const Value& v) { i.setUsePixelHitTest(v.truthy()); })
          .build();
  return info;
}

// Built on first use and shared by new images, so it must not be drawn into or altered in place.
const platform::TextureRef& MxImage::emptyTexture() {
  static const platform::TextureRef texture = platform::Texture::empty(16, 16);
  return texture;
}

MxImage::MxImage(Key key, bool usePixelHitTest)
    : MxSprite(key, std::make_shared<Image>(emptyTexture(), usePixelHitTest)) {
  // Starts as the texture the Image holds, so setting that same texture later counts as no change.
  _frameTexture = image().texture();
}

MxImage::~MxImage() = default;

// Cast again on each call instead of cached, so a display object of another kind raises the error
// at the point of use.
Image& MxImage::image() const {
  auto* shown = dynamic_cast<Image*>(_display.get());
  if (!shown) throw NullReferenceError("image");
  return *shown;
}

bool MxImage::usePixelHitTest() const {
  return image().usePixelHitTest;
}
void MxImage::setUsePixelHitTest(bool value) {
  image().usePixelHitTest = value;
}

void MxImage::setColor(uint32_t value) {
  if (value == _color) return;
  _color = value;
  image().setColor(value);
}

void MxImage::setFrameTexture(const platform::TextureRef& value) {
  if (!value || value == _frameTexture) return;
  _frameTexture = value;
  Image& shown = image();
  shown.setTexture(value);
  shown.readjustSize();
  setWidth(value->width());
  _originalWidth = value->width();
  setHeight(value->height());
  _originalHeight = value->height();
}

void MxImage::setTextureName(const Text& value) {
  if (!value || value == _textureName) return;
  _textureName = value;
  if (!_textureAtlas || value->empty()) return;
  platform::TextureRef texture = _textureAtlas->getTexture(*value);
  // A name the atlas lacks yields null here, which setFrameTexture ignores.
  setFrameTexture(texture);
  _baseMatrix.identity();
  if (auto region = std::dynamic_pointer_cast<platform::SubTexture>(texture)) {
    _width = _originalWidth = region->width();
    _height = _originalHeight = region->height();
    // A region stored turned is turned back a quarter only where the
    // platform does not already draw it upright (a second turn shows it sideways).
    if (_textureAtlas->getRotation(*value) && !region->rotated()) {
      // With a region height of 40, the stored corner (40, 0) moves to (0, 0) and then stays
      // there, while (0, 0) moves to (-40, 0) and turns to (0, 40), so the upright picture starts
      // at the origin again.
      _baseMatrix.translate(-region->height(), 0);
      _baseMatrix.rotate(-1.57079637);
      _baseMatrix.translate(0, 0);
    }
  }
  draw(MxGlobal::frameDelay);
}

void MxImage::setTextureAtlas(const TextureAtlasRef& value) {
  if (!value || value == _textureAtlas) return;
  image().textureAtlas = value;
  _textureAtlas = value;
  if (_textureName && !_textureName->empty()) setFrameTexture(_textureAtlas->getTexture(*_textureName));
}

void MxImage::setWidth(double value) {
  if (value == _width) return;
  _width = value;
  _display->setWidth(value);
}

void MxImage::setHeight(double value) {
  if (value == _height) return;
  _height = value;
  _display->setHeight(value);
}

}  // namespace tarvine
