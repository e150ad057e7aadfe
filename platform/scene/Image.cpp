#include "platform/scene/Image.h"

#include <cmath>
#include <stdexcept>

#include "platform/scene/Painter.h"

namespace platform {

namespace {
// The affine map taking the triangle p to the triangle r; false when p is degenerate.
bool affineFromTriangles(const Point p[3], const Point r[3], Matrix& out) {
  Point dp1 = p[1] - p[0], dp2 = p[2] - p[0], dr1 = r[1] - r[0], dr2 = r[2] - r[0];
  double det = dp1.x * dp2.y - dp2.x * dp1.y;
  if (std::abs(det) < 1e-12) return false;
  double a = (dr1.x * dp2.y - dr2.x * dp1.y) / det;
  double c = (-dr1.x * dp2.x + dr2.x * dp1.x) / det;
  double b = (dr1.y * dp2.y - dr2.y * dp1.y) / det;
  double d = (-dr1.y * dp2.x + dr2.y * dp1.x) / det;
  out.setTo(a, b, c, d, r[0].x - a * p[0].x - c * p[0].y, r[0].y - b * p[0].x - d * p[0].y);
  return true;
}

bool near(const Point& a, const Point& b) {
  return std::abs(a.x - b.x) < 1e-6 && std::abs(a.y - b.y) < 1e-6;
}
}  // namespace

const ClassInfo& Image::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<Image>("Image", &Quad::staticClassInfo())
                                    .custom(
                                        "texture", [](const Image& i) { return Value(i.texture()); },
                                        [](Image& i, const Value& v) { i.setTexture(v.as<Texture>()); })
                                    .method("readjustSize",
                                            [](Image& i, const ValueList&) {
                                              i.readjustSize();
                                              return Value();
                                            })
                                    .build();
  return info;
}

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
  texCoords_[index] = {u, v};
}

void Image::render(Painter& painter, double parentAlpha) {
  ConcreteTexture* root = texture_->root();
  if (!root || root->isDisposed()) return;
  double a = parentAlpha * alpha();
  if (a <= 0) return;
  cairo_t* cr = painter.cairo();
  const double pw = root->pixelWidth(), ph = root->pixelHeight();
  Matrix toRoot = texture_->transformationMatrixToRoot();
  Matrix toPixels = toRoot;
  toPixels.scale(pw, ph);

  // Sample only the texture's own region, clamped at its edges.
  Rectangle region = toPixels.transformBounds(Rectangle(0, 0, 1, 1));
  int rx = static_cast<int>(std::floor(region.x + 1e-6)), ry = static_cast<int>(std::floor(region.y + 1e-6));
  int rw = static_cast<int>(std::ceil(region.right() - 1e-6)) - rx,
      rh = static_cast<int>(std::ceil(region.bottom() - 1e-6)) - ry;
  rx = std::max(0, rx);
  ry = std::max(0, ry);
  rw = std::min(rw, static_cast<int>(pw) - rx);
  rh = std::min(rh, static_cast<int>(ph) - ry);
  if (rw <= 0 || rh <= 0) return;
  bool whole = rx == 0 && ry == 0 && rw == static_cast<int>(pw) && rh == static_cast<int>(ph);

  cairo_surface_t* src = root->pixels()->surface();
  int offX = rx, offY = ry;
  uint32_t tint = color();
  if (tint != 0xffffff) {
    Rectangle key(rx, ry, rw, rh);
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
    src = tinted_->surface();
    cairo_surface_reference(src);
  } else if (whole) {
    cairo_surface_reference(src);
    offX = offY = 0;
  } else {
    src = cairo_surface_create_for_rectangle(src, rx, ry, rw, rh);
  }

  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(src);
  bool repeating = whole && texture_->repeat();
  cairo_pattern_set_extend(pattern, repeating ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, smoothing_ == "none" ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);

  const auto& v = vertices();
  Point r[4];
  for (int i = 0; i < 4; ++i) {
    Point p = toPixels.transformPoint(texCoords_[i]);
    r[i] = {p.x - offX, p.y - offY};
  }
  auto paintTriangles = [&](std::initializer_list<std::array<int, 3>> tris, bool wholeQuad) {
    for (const auto& t : tris) {
      Point pp[3] = {v[t[0]], v[t[1]], v[t[2]]};
      Point rr[3] = {r[t[0]], r[t[1]], r[t[2]]};
      Matrix m;
      if (!affineFromTriangles(pp, rr, m)) continue;
      cairo_matrix_t cm;
      cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
      cairo_pattern_set_matrix(pattern, &cm);
      cairo_save(cr);
      if (wholeQuad) {
        tracePath(painter);
      } else {
        // Triangles meet without antialiasing, so no seam shows between them.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_move_to(cr, pp[0].x, pp[0].y);
        cairo_line_to(cr, pp[1].x, pp[1].y);
        cairo_line_to(cr, pp[2].x, pp[2].y);
        cairo_close_path(cr);
      }
      cairo_set_source(cr, pattern);
      if (a >= 1) {
        cairo_fill(cr);
      } else {
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, a);
      }
      cairo_restore(cr);
    }
  };
  // One affine map serves the whole quad unless the corners or the texture
  // coordinates are distorted.
  Matrix m;
  Point p3[3] = {v[0], v[1], v[2]}, r3[3] = {r[0], r[1], r[2]};
  bool affine =
      affineFromTriangles(p3, r3, m) && near(m.transformPoint(v[3]), r[3]) && near(v[3], v[1] + v[2] - v[0]);
  if (affine)
    paintTriangles({{0, 1, 2}}, true);
  else
    paintTriangles({{0, 1, 2}, {1, 3, 2}}, false);

  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(src);
}

}  // namespace platform
