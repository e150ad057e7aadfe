/*
 * Shows a texture through one child image that is created late and then reused. Texture, name and
 * atlas may be set in any order: each setter stores its value, resolves the name once both atlas
 * and name are known, and calls showTexture. Before initialize that call only leaves the texture
 * stored; initialize then makes the image.
 */
#include "engine/widgets/ImageView.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& ImageView::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<ImageView>("ImageView", &ViewControl::staticClassInfo())
          .custom(
              "textureAtlas",
              [](const ImageView& v) { return v.textureAtlas() ? Value(v.textureAtlas()) : Value(nullptr); },
              [](ImageView& v, const Value& a) { v.setTextureAtlas(a.as<platform::TextureAtlas>()); })
          .custom(
              "textureName", [](const ImageView& v) { return Value(v.textureName()); },
              [](ImageView& v, const Value& a) {
                // Without this test a null would be turned into text and looked up as a texture
                // name.
                if (!a.isNullish()) v.setTextureName(a.toString());
              })
          .custom(
              "texture", [](const ImageView& v) { return v.texture() ? Value(v.texture()) : Value(nullptr); },
              [](ImageView& v, const Value& a) { v.setTexture(a.as<platform::Texture>()); })
          .build();
  return info;
}

ImageView::ImageView() = default;
ImageView::~ImageView() = default;

double ImageView::width() const { return _image ? _image->width() : 0; }
double ImageView::height() const { return _image ? _image->height() : 0; }

void ImageView::setWidth(double value) {
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
  if (!(value > 0) || value == layoutWidth_) return;
  // The layout size is kept without scaling the view's own sprite.
  double sx = scaleX();
  storeWidth(value);
  setScaleX(sx);
  layoutWidth_ = value;
  if (_image) _image->setWidth(value);
}

void ImageView::setHeight(double value) {
  if (!(value > 0) || value == layoutHeight_) return;
  double sy = scaleY();
  storeHeight(value);
  setScaleY(sy);
  layoutHeight_ = value;
  if (_image) _image->setHeight(value);
}

void ImageView::initialize() {
  _ready = true;
  if (_textureAtlas && !_textureName.empty()) {
    // Needed for a name put in by storeTextureName, which does no lookup. A region that is not
    // found leaves a texture set earlier in place.
    if (auto t = _textureAtlas->getTexture(_textureName)) _texture = t;
  }
  showTexture();
}

void ImageView::showTexture() {
  if (!_texture) return;
  if (_image) {
    _image->setTexture(_texture);
    return;
  }
  if (!_ready) return;  // made by initialize
  _image = std::make_shared<platform::Image>(_texture);
  // Both sizes must be set before they are applied here; with only one, the new image starts at
  // its texture's own size.
  if (layoutWidth_ > 0 && layoutHeight_ > 0) {
    _image->setWidth(layoutWidth_);
    _image->setHeight(layoutHeight_);
  }
  addChild(_image);
}

void ImageView::setTexture(const platform::TextureRef& texture) {
  if (!texture || texture == _texture) return;
  _texture = texture;
  showTexture();
}

void ImageView::setTextureName(const std::string& name) {
  if (name == _textureName) return;
  // Kept even without an atlas; setTextureAtlas or initialize resolves it later.
  _textureName = name;
  if (_textureAtlas) {
    _texture = _textureAtlas->getTexture(name);
    showTexture();
  }
}

void ImageView::setTextureAtlas(const platform::TextureAtlasRef& atlas) {
  if (!atlas || atlas == _textureAtlas) return;
  _textureAtlas = atlas;
  if (!_textureName.empty()) {
    _texture = atlas->getTexture(_textureName);
    showTexture();
  }
}

}  // namespace tarvine
