#pragma once
// Image data for display objects. A texture has a size in points (pixels
// divided by its scale) and maps its own texture coordinates (0..1) into its
// root, the ConcreteTexture holding the pixels. Sub-textures cut regions out
// of another texture (atlases).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Callable.h"
#include "platform/core/Object.h"
#include "platform/runtime/BitmapData.h"
#include "platform/runtime/Matrix.h"
#include "platform/runtime/Rectangle.h"

namespace platform {

class ConcreteTexture;
class Texture;
using TextureRef = std::shared_ptr<Texture>;

class Texture : public Object {
  PLATFORM_OBJECT(Texture)
 public:
  ~Texture() override;

  // A texture holding a copy of the bitmap's pixels (the bitmap may be
  // disposed afterwards). scale: pixels per point. mipmaps, render-to-texture
  // and format are accepted for the callers' sake and change nothing here.
  static std::shared_ptr<ConcreteTexture> fromBitmapData(const BitmapData& data, bool generateMipMaps = false,
                                                         bool optimizeForRenderToTexture = false,
                                                         double scale = 1, const std::string& format = "bgra",
                                                         bool repeat = false);
  // An empty (transparent) texture of a size in points.
  static std::shared_ptr<ConcreteTexture> empty(double width, double height, double scale = 1);

  // Size in points, without the frame.
  virtual double width() const = 0;
  virtual double height() const = 0;
  double nativeWidth() const { return width() * scale(); }
  double nativeHeight() const { return height() * scale(); }
  virtual double scale() const = 0;
  virtual bool repeat() const = 0;
  virtual ConcreteTexture* root() const = 0;
  // The untrimmed area around the texture (x, y are usually 0 or negative).
  virtual std::optional<Rectangle> frame() const { return std::nullopt; }
  // Maps this texture's coordinates (0..1) into the root's coordinates.
  virtual Matrix transformationMatrixToRoot() const = 0;
  virtual void dispose() = 0;
};

// A texture that owns its pixels, listed while it lives. Its restore callback is run when the
// drawing context was lost (simulated by loseAndRestoreAll) so that its
// owner can upload the pixels again.
class ConcreteTexture : public Texture {
  PLATFORM_OBJECT(ConcreteTexture)
 public:
  ConcreteTexture(int pixelWidth, int pixelHeight, double scale, bool repeat);
  ~ConcreteTexture() override;

  double width() const override { return pixelWidth_ / scale_; }
  double height() const override { return pixelHeight_ / scale_; }
  double scale() const override { return scale_; }
  bool repeat() const override { return repeat_; }
  ConcreteTexture* root() const override { return const_cast<ConcreteTexture*>(this); }
  Matrix transformationMatrixToRoot() const override { return Matrix(); }
  void dispose() override;
  bool isDisposed() const { return !pixels_; }

  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  // Replaces the pixels (drawn scaled when the sizes differ).
  void uploadBitmapData(const BitmapData& data);
  // The pixels (null once disposed). version() changes with every upload.
  const BitmapDataRef& pixels() const { return pixels_; }
  uint64_t version() const { return version_; }

  // Usually bound to the object that redraws the texture (callable_mp,
  // callable_fn): a call whose owner is gone is skipped.
  void setOnRestore(Callable<void()> fn) { onRestore_ = std::move(fn); }
  void setOnRestore(std::function<void()> fn) { onRestore_ = Callable<void()>::function(std::move(fn)); }
  const Callable<void()>& onRestore() const { return onRestore_; }

  // Simulates losing the drawing context: every live texture is cleared and
  // its restore callback runs. Returns the number of callbacks run.
  static int loseAndRestoreAll();
  // How many textures are alive: a texture joins the list the context loss
  // clears as it is built and leaves it as it dies.
  static std::size_t liveCount();

 private:
  int pixelWidth_;
  int pixelHeight_;
  double scale_;
  bool repeat_;
  BitmapDataRef pixels_;
  uint64_t version_ = 1;
  Callable<void()> onRestore_;
  uint64_t liveId_ = 0;
};

// A region of another texture, optionally inside a larger frame (trimmed
// images) and rotated: a rotated region holds the image turned a quarter
// turn clockwise, so its width and height are the region's height and width.
class SubTexture : public Texture {
  PLATFORM_OBJECT(SubTexture)
 public:
  SubTexture(TextureRef parent, std::optional<Rectangle> region = std::nullopt, bool ownsParent = false,
             std::optional<Rectangle> frame = std::nullopt, bool rotated = false);
  ~SubTexture() override;

  double width() const override { return rotated_ ? region_.height : region_.width; }
  double height() const override { return rotated_ ? region_.width : region_.height; }
  double scale() const override { return parent_->scale(); }
  bool repeat() const override { return parent_->repeat(); }
  ConcreteTexture* root() const override { return parent_->root(); }
  std::optional<Rectangle> frame() const override { return frame_; }
  Matrix transformationMatrixToRoot() const override;
  void dispose() override;

  const TextureRef& parent() const { return parent_; }
  const Rectangle& region() const { return region_; }
  bool rotated() const { return rotated_; }
  bool ownsParent() const { return ownsParent_; }

 private:
  TextureRef parent_;
  Rectangle region_;
  std::optional<Rectangle> frame_;
  bool rotated_;
  bool ownsParent_;
  Matrix toParent_;
};

using ConcreteTextureRef = std::shared_ptr<ConcreteTexture>;
using SubTextureRef = std::shared_ptr<SubTexture>;

}  // namespace platform
