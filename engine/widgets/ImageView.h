#pragma once
// Shows one image of the scene graph, taken from a texture or from the
// region of a texture atlas named by textureName (layout element "Image").
// Its width and height are the image's (0 until the image exists); setting
// them sizes the image without scaling the view or asking for a relayout.
// A view that has no texture when it comes under the stage shows nothing
// until it gets one.

#include <memory>
#include <string>

#include "engine/layout/ViewControl.h"
#include "platform/scene/Image.h"
#include "platform/scene/TextureAtlas.h"

namespace tarvine {

class ImageView : public ViewControl {
  PLATFORM_OBJECT(ImageView)
 public:
  ImageView();
  ~ImageView() override;

  double width() const override;
  void setWidth(double value) override;
  double height() const override;
  void setHeight(double value) override;
  void initialize() override;

  const platform::TextureAtlasRef& textureAtlas() const { return _textureAtlas; }
  // Null or the current atlas is ignored.
  void setTextureAtlas(const platform::TextureAtlasRef& atlas);
  const std::string& textureName() const { return _textureName; }
  // The current name is ignored (null names are ignored by the by-name setter).
  void setTextureName(const std::string& name);
  const platform::TextureRef& texture() const { return _texture; }
  // Null or the current texture is ignored.
  void setTexture(const platform::TextureRef& texture);

  const platform::ImageRef& image() const { return _image; }

 protected:
  // Stores a name without looking it up.
  void storeTextureName(const std::string& name) { _textureName = name; }
  // The layout size as last set (0 while unset).
  double layoutWidth() const { return layoutWidth_; }
  double layoutHeight() const { return layoutHeight_; }

 private:
  // Puts the texture on the image (making the image once the view is
  // initialised and a texture exists).
  void showTexture();

  platform::ImageRef _image;
  platform::TextureRef _texture;
  std::string _textureName;
  platform::TextureAtlasRef _textureAtlas;
  double layoutWidth_ = 0;
  double layoutHeight_ = 0;
  bool _ready = false;  // initialize has begun: the image may be made
};

using ImageViewRef = std::shared_ptr<ImageView>;

}  // namespace tarvine
