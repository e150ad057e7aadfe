/*
 * Draws a texture, or a region of a larger root texture, on a quad with four movable corners.
 * render turns the texture coordinates into root pixels, cuts out the whole-pixel region, swaps in
 * a tinted copy if the colour is not white, and hands the result to the painter. The tinted copy
 * is kept between frames until the root, its version, the region or the colour changes. setTexture
 * leaves the corners alone, so readjustSize has to follow it when the new texture's size should
 * apply.
 */
#include "platform/scene/Image.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/scene/Painter.h"
#include "platform/core/MethodBind.h"

namespace platform {

const ClassInfo& Image::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<Image>("Image", &Quad::staticClassInfo())
                                    .custom(
                                        "texture", [](const Image& i) { return Value(i.texture()); },
                                        [](Image& i, const Value& v) { i.setTexture(v.as<Texture>()); })
                                    .method("readjustSize", platform::bindMethod(&Image::readjustSize))
                                    .build();
  return info;
}

// The 1 by 1 size is only a start: readjustSize replaces it, and needs texture_ to be set by then.
Image::Image(TextureRef texture) : Quad(1, 1, 0xffffff) {
  if (!texture) throw std::invalid_argument("Texture cannot be null");
  texture_ = std::move(texture);
  texCoords_ = {Point{0, 0}, Point{1, 0}, Point{0, 1}, Point{1, 1}};
  readjustSize();
}

Image::~Image() = default;

void Image::setTexture(TextureRef texture) {
  if (!texture) throw std::invalid_argument("Texture cannot be null");
  texture_ = std::move(texture);
}

void Image::readjustSize() {
  double w = texture_->width(), h = texture_->height();
  // Starting from fresh corners keeps repeated calls from adding the frame offset again. A frame x
  // of -5 moves the corners 5 to the right.
  resetVertices(w, h);
  if (auto f = texture_->frame()) {
    // The trimmed image sits inside its frame at (-frame.x, -frame.y).
    for (int i = 0; i < 4; ++i) {
      Point v = getVertexPosition(i);
      setVertexPosition(i, v.x - f->x, v.y - f->y);
    }
  }
}

Point Image::getTexCoords(int index) const {
  if (index < 0 || index > 3) throw std::out_of_range("Invalid vertex index");
  return texCoords_[index];
}

void Image::setTexCoords(int index, double u, double v) {
  if (index < 0 || index > 3) throw std::out_of_range("Invalid vertex index");
  // Values outside 0 to 1 are accepted, and reach beyond the texture's own region.
  texCoords_[index] = {u, v};
}

void Image::render(Painter& painter, double parentAlpha) {
  ConcreteTexture* root = texture_->root();
  if (!root || root->isDisposed()) return;
  double a = parentAlpha * alpha();
  // Written this way, the test also stops a NaN alpha.
  if (!(a > 0)) return;
  const double pw = root->pixelWidth(), ph = root->pixelHeight();
  Matrix toPixels = texture_->transformationMatrixToRoot();
  // Texture coordinates now map straight to root pixels: a texture covering 0.25 to 0.5 of a root
  // 256 pixels wide spans 64 to 128.
  toPixels.scale(pw, ph);

  // The texture's own region in whole pixels of the root, kept inside it (a
  // region that is not a finite area of the root shows nothing).
  Rectangle region = toPixels.transformBounds(Rectangle(0, 0, 1, 1));
  if (!std::isfinite(region.x) || !std::isfinite(region.y) || !std::isfinite(region.right()) ||
      !std::isfinite(region.bottom()))
    return;
  // The small tolerance absorbs rounding noise: an edge at 63.9999999 counts as 64, where a plain
  // floor would take in a column of the neighbouring region.
  double x0 = std::max(0.0, std::floor(region.x + 1e-6)), y0 = std::max(0.0, std::floor(region.y + 1e-6));
  double x1 = std::min(pw, std::ceil(region.right() - 1e-6)),
         y1 = std::min(ph, std::ceil(region.bottom() - 1e-6));
  if (!(x0 < x1 && y0 < y1)) return;
  const int rx = static_cast<int>(x0), ry = static_cast<int>(y0);
  const int rw = static_cast<int>(x1) - rx, rh = static_cast<int>(y1) - ry;
  const bool whole = rx == 0 && ry == 0 && rw == root->pixelWidth() && rh == root->pixelHeight();

  Painter::TexturedQuad quad;
  quad.pixels = root->pixels();
  quad.x = rx;
  quad.y = ry;
  quad.width = rw;
  quad.height = rh;
  uint32_t tint = color();
  if (tint != 0xffffff) {
    Rectangle key(rx, ry, rw, rh);
    // The root's version is part of the key, so a change to its pixels that raises the version
    // also renews the tinted copy.
    if (!tinted_ || tintRoot_ != root || tintVersion_ != root->version() || tintColor_ != tint ||
        !(tintRegion_ == key)) {
      tinted_ = BitmapData::create(rw, rh, true, 0);
      tinted_->copyPixels(*root->pixels(), key, Point(0, 0));
      uint32_t cr8 = (tint >> 16) & 0xff, cg8 = (tint >> 8) & 0xff, cb8 = tint & 0xff;
      uint8_t* base = tinted_->data();
      for (int y = 0; y < rh; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * tinted_->stride());
        for (int x = 0; x < rw; ++x) {
          uint32_t p = row[x];
          // Each channel is scaled and rounded down: 200 under a tint of 128 gives 25600 / 255 =
          // 100. Channels can only shrink while alpha stays, so premultiplied pixels remain valid.
          uint32_t r = ((p >> 16) & 0xff) * cr8 / 255, g = ((p >> 8) & 0xff) * cg8 / 255,
                   b = (p & 0xff) * cb8 / 255;
          row[x] = (p & 0xff000000u) | (r << 16) | (g << 8) | b;
        }
      }
      tinted_->markDirty();
      tintRoot_ = root;
      tintVersion_ = root->version();
      tintColor_ = tint;
      tintRegion_ = key;
    }
    quad.pixels = tinted_;
    // The copy holds just the region, so its origin is now the bitmap's corner.
    quad.x = quad.y = 0;
  }
  quad.corners = vertices();
  for (int i = 0; i < 4; ++i) {
    Point p = toPixels.transformPoint(texCoords_[i]);
    // Texels count from the region's corner, with or without a tint: root pixel 70 in a region
    // starting at 64 is texel 6.
    quad.texels[i] = Point(p.x - rx, p.y - ry);
  }
  quad.smooth = smoothing_ != "none";
  // Repeating needs the region to be the entire root, since a part of it cannot be tiled without
  // its neighbours.
  quad.repeat = whole && texture_->repeat();
  quad.alpha = a;
  painter.drawTexture(quad);
}

}  // namespace platform
