#pragma once
// The engine's textured image: the scene graph's image with a back-reference
// to the film object that shows it (kept weakly), an optional clip rectangle
// in its own coordinates, a pixel hit test against the kept bitmap of an
// atlas, and direct access to vertex positions and texture coordinates.
//
// Clip: drawing is limited to the stage-aligned bounds of the clip
// rectangle transformed to the stage, intersected with the clip already in
// force; an empty result draws nothing. The inverse of the image's transform
// to the stage is kept and computed again only when that transform changes. Pixel hit test (with
// usePixelHitTest, on a region of a larger texture): a point outside the
// region misses; otherwise the point is moved into the root texture's
// pixels and hits when it lies on the bitmap that the image's atlas keeps
// (every pixel counts, its alpha being at least the threshold 0); without an
// atlas or a kept bitmap nothing hits. Other textures use the bounds.

#include <memory>
#include <optional>

#include "engine/model/TextureAtlas.h"
#include "platform/scene/Image.h"

namespace tarvine {

class Image : public platform::Image {
  PLATFORM_OBJECT(Image)
 public:
  explicit Image(platform::TextureRef texture, bool usePixelHitTest = true);
  ~Image() override;

  std::shared_ptr<platform::Object> owner() const { return _owner.lock(); }
  void setOwner(const std::shared_ptr<platform::Object>& value) { _owner = value; }
  const std::optional<platform::Rectangle>& clipRect() const { return mClipRect; }
  void setClipRect(const std::optional<platform::Rectangle>& value);
  // The clip rectangle's bounds in targetSpace (null: the root's space), or none.
  std::optional<platform::Rectangle> getClipRect(const platform::DisplayObject* targetSpace,
                                                 platform::Rectangle* resultRect = nullptr) const;

  void render(platform::Painter& painter, double parentAlpha) override;
  platform::DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;
  // Texture coordinates of the four corners back to (0,0), (1,0), (0,1), (1,1).
  void resetTexCoords();
  using platform::DisplayObject::setPosition;
  // Moves one corner (vertex 0 top left, 1 top right, 2 bottom left, 3 bottom right).
  void setPosition(int vertexID, double x, double y);

  // The atlas region tested by the last pixel hit test.
  platform::SubTextureRef _textureA;
  // The atlas whose kept bitmap serves the pixel hit test.
  TextureAtlasRef textureAtlas;
  bool usePixelHitTest;

 private:
  // The inverse of toSpace, computed again only when toSpace changed since the last call.
  const platform::Matrix& fromSpace(const platform::Matrix& toSpace) const;

  std::optional<platform::Rectangle> mClipRect;
  mutable platform::Matrix toSpace_;
  mutable platform::Matrix fromSpace_;
  mutable bool hasInverse_ = false;
  std::weak_ptr<platform::Object> _owner;
};

using ImageRef = std::shared_ptr<Image>;

}  // namespace tarvine
