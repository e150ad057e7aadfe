/*
 * Keeps image pixels in memory and lets textures be cut out of one another. A ConcreteTexture owns
 * a bitmap and raises version_ when it is uploaded to or cleared; a SubTexture has no pixels, just
 * a matrix into its parent, and chains such matrices up to the root. Every ConcreteTexture enters
 * itself in one registry guarded by a mutex, which loseAndRestoreAll goes through to clear the
 * pixels and run the restore callbacks.
 */
#include "platform/scene/Texture.h"
#include "platform/core/MethodBind.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace platform {

namespace {
// The textures a context loss clears, in the order they were made. A texture
// enters as it is built and leaves as it dies, so the list holds live
// textures only and never keeps a dead one's memory.
struct LiveTextures {
  std::mutex mutex;
  uint64_t nextId = 1;
  std::map<uint64_t, ConcreteTexture*> entries;
};

LiveTextures& liveTextures() {
  static auto* list = new LiveTextures();  // outlives textures destroyed at exit
  return *list;
}
}  // namespace

const ClassInfo& Texture::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<Texture>("Texture", &Object::staticClassInfo())
                                    .custom("width", [](const Texture& t) { return Value(t.width()); })
                                    .custom("height", [](const Texture& t) { return Value(t.height()); })
                                    .custom("scale", [](const Texture& t) { return Value(t.scale()); })
                                    .method("dispose", platform::bindMethod(&Texture::dispose))
                                    .build();
  return info;
}

Texture::~Texture() = default;

std::shared_ptr<ConcreteTexture> Texture::fromBitmapData(const BitmapData& data, bool, bool, double scale,
                                                         const std::string&, bool repeat) {
  // Written as a negation so that NaN becomes 1 too, like zero and negative scales.
  if (!(scale > 0)) scale = 1;
  auto tex = std::make_shared<ConcreteTexture>(data.width(), data.height(), scale, repeat);
  tex->uploadBitmapData(data);
  return tex;
}

std::shared_ptr<ConcreteTexture> Texture::empty(double width, double height, double scale) {
  if (!(scale > 0)) scale = 1;
  // Rounds up to cover the requested area, with one pixel at least. 10.2 points at scale 2 make 21
  // pixels, so width() then reports 10.5.
  int w = std::max(1, static_cast<int>(std::ceil(width * scale)));
  int h = std::max(1, static_cast<int>(std::ceil(height * scale)));
  return std::make_shared<ConcreteTexture>(w, h, scale, false);
}

const ClassInfo& ConcreteTexture::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<ConcreteTexture>("ConcreteTexture", &Texture::staticClassInfo()).build();
  return info;
}

ConcreteTexture::ConcreteTexture(int pixelWidth, int pixelHeight, double scale, bool repeat)
    : pixelWidth_(pixelWidth), pixelHeight_(pixelHeight), scale_(scale), repeat_(repeat) {
  pixels_ = BitmapData::create(pixelWidth, pixelHeight, true, 0);
  auto& live = liveTextures();
  // The texture is listed before a shared_ptr owns it; until one does, loseAndRestoreAll finds no
  // owner and passes it over.
  std::lock_guard lock(live.mutex);
  liveId_ = live.nextId++;
  live.entries.emplace(liveId_, this);
}

ConcreteTexture::~ConcreteTexture() {
  auto& live = liveTextures();
  // Waits while loseAndRestoreAll reads the list, so the pointer stays usable for as long as its
  // entry can be seen.
  std::lock_guard lock(live.mutex);
  live.entries.erase(liveId_);
}

std::size_t ConcreteTexture::liveCount() {
  auto& live = liveTextures();
  std::lock_guard lock(live.mutex);
  return live.entries.size();
}

// Disposes the bitmap itself, which others may hold through pixels(), and then lets go of it. Size
// and scale stay readable, liveCount still counts the texture until it is destroyed, and a second
// call changes nothing.
void ConcreteTexture::dispose() {
  if (pixels_) pixels_->dispose();
  pixels_.reset();
  onRestore_.reset();
}

void ConcreteTexture::uploadBitmapData(const BitmapData& data) {
  if (!pixels_) throw std::logic_error("Texture is disposed");
  if (data.width() == pixelWidth_ && data.height() == pixelHeight_) {
    pixels_->copyPixels(data, data.rect(), Point(0, 0));
  } else {
    // A bitmap 50 wide is stretched by 2 to fill a texture 100 wide. Clearing first keeps old
    // pixels from remaining under the new image.
    Matrix m;
    m.scale(static_cast<double>(pixelWidth_) / data.width(),
            static_cast<double>(pixelHeight_) / data.height());
    pixels_->fillRect(pixels_->rect(), 0);
    pixels_->draw(data, &m, true);
  }
  ++version_;
}

int ConcreteTexture::loseAndRestoreAll() {
  // A texture that is dying (its last owner let go, its destructor not yet
  // past the lock) answers no owner here and is skipped.
  std::vector<std::shared_ptr<ConcreteTexture>> alive;
  {
    auto& live = liveTextures();
    // Held only while collecting: callbacks may create or destroy textures, which takes this same
    // mutex and would deadlock.
    std::lock_guard lock(live.mutex);
    alive.reserve(live.entries.size());
    for (auto& [id, tex] : live.entries)
      if (auto owner = std::static_pointer_cast<ConcreteTexture>(tex->weak_from_this().lock());
          owner && !owner->isDisposed())
        alive.push_back(std::move(owner));
  }
  // All are cleared before the first callback runs; otherwise a callback that uploads into another
  // texture could have its work wiped.
  for (auto& t : alive) {
    t->pixels_->fillRect(t->pixels_->rect(), 0);
    ++t->version_;
  }
  int count = 0;
  for (auto& t : alive) {
    // Runs a copy, because the callback may replace onRestore_ or dispose the texture.
    if (Callable<void()> fn = t->onRestore_; fn.alive()) {
      fn();
      ++count;
    }
  }
  return count;
}

const ClassInfo& SubTexture::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<SubTexture>("SubTexture", &Texture::staticClassInfo()).build();
  return info;
}

SubTexture::SubTexture(TextureRef parent, std::optional<Rectangle> region, bool ownsParent,
                       std::optional<Rectangle> frame, bool rotated)
    : parent_(std::move(parent)), frame_(std::move(frame)), rotated_(rotated), ownsParent_(ownsParent) {
  if (!parent_) throw std::invalid_argument("Argument 'parentTexture' must not be null");
  region_ = region ? *region : Rectangle(0, 0, parent_->width(), parent_->height());
  // Sends (u, v) to (1 - v, u): the image's top-left corner lies at the region's top-right.
  if (rotated_) {
    toParent_.translate(0, -1);
    toParent_.rotate(std::numbers::pi / 2.0);
  }
  // Scaling comes first so that the offset is not scaled as well. A region at x 64, 32 wide, in a
  // parent 128 wide maps 0..1 to 0.5..0.75.
  toParent_.scale(region_.width / parent_->width(), region_.height / parent_->height());
  toParent_.translate(region_.x / parent_->width(), region_.y / parent_->height());
}

SubTexture::~SubTexture() = default;

Matrix SubTexture::transformationMatrixToRoot() const {
  Matrix m = toParent_;
  // Own mapping first, then the parent's, which repeats this up to the root.
  m.concat(parent_->transformationMatrixToRoot());
  return m;
}

void SubTexture::dispose() {
  // Without ownership the parent is left untouched, as other regions may be using it.
  if (ownsParent_) parent_->dispose();
}

}  // namespace platform
