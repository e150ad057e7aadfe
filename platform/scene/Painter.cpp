/*
 * Turns quads, textures, ready pixels and Cairo callbacks into DrawList operations in device
 * pixels. state_ holds the object-to-device matrix and the clip: renderWithMatrix extends both for
 * one object and puts them back afterwards, and the draw methods read them. The quad methods
 * reject unusable input, settle the device area, and then choose between a plain composite and one
 * through a coverage mask. Masks and source transforms are relative to that area, so it must be
 * final before either is computed. emit() stamps the clip on an operation and runs it at once or
 * records it for finish().
 */
#include "platform/scene/Painter.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/scene/DisplayObject.h"
#include "platform/scene/FragmentFilter.h"

namespace platform {

namespace {

using Box = DrawList::Box;
using Triangle = std::array<Point, 3>;

// pixman's 16.16 fixed point holds magnitudes below 32768.
constexpr double kFixedLimit = 32000;
// Device coordinates are kept within this range before becoming ints.
constexpr double kFar = 1 << 28;
// Images magnified more than this get their edges cut by a coverage mask
// instead of softened by the filter.
constexpr double kMaxSoftEdgeScale = 2.0;

// Clamps before the cast, because converting an out-of-range double to int is undefined. With kFar
// at 2^28, the difference of two results is at most 2^29 and still fits an int. NaN passes through
// clamp, so callers must rule it out first.
int toInt(double v) {
  return static_cast<int>(std::clamp(v, -kFar, kFar));
}

bool finite(const Point& p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

bool finite(const Matrix& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.tx) && std::isfinite(m.ty);
}

// The tolerance is absolute, in pixels or texels, and absorbs the rounding error that matrix
// products leave behind.
bool near(double a, double b) {
  return std::abs(a - b) < 1e-6;
}

bool near(const Point& a, const Point& b) {
  return near(a.x, b.x) && near(a.y, b.y);
}

bool integral(double v) {
  return near(v, std::round(v));
}

// The affine map taking the triangle p to the triangle r; false when p is degenerate.
bool affineFromTriangles(const Point p[3], const Point r[3], Matrix& out) {
  // Solves the map from the two edges leaving corner 0, then picks the translation that sends p[0]
  // to r[0]. det is twice the signed area of p. For p (0,0), (10,0), (0,10) and r (0,0), (5,0),
  // (0,5), det is 100 and a = d = 5 * 10 / 100 = 0.5.
  Point dp1 = p[1] - p[0], dp2 = p[2] - p[0], dr1 = r[1] - r[0], dr2 = r[2] - r[0];
  double det = dp1.x * dp2.y - dp2.x * dp1.y;
  // Written as a negated comparison so that a NaN determinant is refused too.
  if (!(std::abs(det) >= 1e-12)) return false;
  double a = (dr1.x * dp2.y - dr2.x * dp1.y) / det;
  double c = (-dr1.x * dp2.x + dr2.x * dp1.x) / det;
  double b = (dr1.y * dp2.y - dr2.y * dp1.y) / det;
  double d = (-dr1.y * dp2.x + dr2.y * dp1.x) / det;
  out.setTo(a, b, c, d, r[0].x - a * p[0].x - c * p[0].y, r[0].y - b * p[0].x - d * p[0].y);
  return finite(out);
}

// Whole pixels covering points.
template <size_t N>
Box boundsBox(const std::array<Point, N>& pts) {
  double x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
  for (const Point& p : pts) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  // The right and bottom sides are exclusive: points from 1.2 to 3.5 give 1 to 4, that is pixels
  // 1, 2 and 3.
  return Box{toInt(std::floor(x0)), toInt(std::floor(y0)), toInt(std::ceil(x1)), toInt(std::ceil(y1))};
}

// Whether four corners (0 top-left, 1 top-right, 2 bottom-left, 3
// bottom-right, in any turn by quarters) form an axis-aligned rectangle.
bool axisAligned(const std::array<Point, 4>& p) {
  // The first case has edge 0-1 horizontal (upright or mirrored), the second has it vertical (a
  // quarter turn either way).
  return (near(p[0].y, p[1].y) && near(p[2].y, p[3].y) && near(p[0].x, p[2].x) && near(p[1].x, p[3].x)) ||
         (near(p[0].x, p[1].x) && near(p[2].x, p[3].x) && near(p[0].y, p[2].y) && near(p[1].y, p[3].y));
}

// Whether the corners form an axis-aligned rectangle on whole device pixels.
bool pixelRectangle(const std::array<Point, 4>& d, Box& out) {
  if (!axisAligned(d)) return false;
  for (const Point& p : d)
    if (!integral(p.x) || !integral(p.y)) return false;
  out = boundsBox(d);
  return true;
}

// Whether texels span an axis-aligned rectangle of whole pixels inside
// (0, 0)-(w, h); out: that rectangle.
bool texelRectangle(const std::array<Point, 4>& t, int w, int h, Box& out) {
  if (!axisAligned(t)) return false;
  for (const Point& p : t)
    if (!integral(p.x) || !integral(p.y)) return false;
  out = boundsBox(t);
  // out has been written even when this returns false, so it may be used only after a true result.
  return out.x0 >= 0 && out.y0 >= 0 && out.x1 <= w && out.y1 <= h && !out.empty();
}

pixman_point_fixed_t fixedPoint(const Point& p) {
  return pixman_point_fixed_t{pixman_double_to_fixed(p.x), pixman_double_to_fixed(p.y)};
}

// Where the segment a-b crosses the line at `value` of coordinate `axis`
// (0: x, 1: y). The ends are put in one order first, so that both
// triangles sharing an edge get the same point.
Point crossing(Point a, Point b, int axis, double value) {
  if (b.x < a.x || (b.x == a.x && b.y < a.y)) std::swap(a, b);
  double ca = axis == 0 ? a.x : a.y, cb = axis == 0 ? b.x : b.y;
  // addTriangle calls this only for ends on different sides of the line, so cb - ca is not zero.
  // The cut coordinate is then set to value exactly, so that rounding cannot leave the point just
  // outside the limit.
  double t = (value - ca) / (cb - ca);
  Point p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
  (axis == 0 ? p.x : p.y) = value;
  return p;
}

// Adds a triangle (relative to a w x h mask) to out. Triangles reaching
// far outside are first cut to the mask grown by 2 pixels (pixman's fixed
// point would overflow) and split into a fan.
void addTriangle(const Triangle& t, int w, int h, std::vector<pixman_triangle_t>& out) {
  bool inRange = true;
  for (const Point& p : t)
    if (!(std::abs(p.x) < kFixedLimit && std::abs(p.y) < kFixedLimit)) inRange = false;
  if (inRange) {
    out.push_back(pixman_triangle_t{fixedPoint(t[0]), fixedPoint(t[1]), fixedPoint(t[2])});
    return;
  }
  // Clips the polygon against the left, right, top and bottom limits in turn, each pass reading
  // poly and building next. For a 100 x 50 mask, (0,0), (50000,0), (0,10) is cut at x = 102 into
  // four points: (0,0), (102,0), (102,9.98), (0,10).
  std::vector<Point> poly(t.begin(), t.end()), next;
  const double lo[2] = {-2.0, -2.0}, hi[2] = {w + 2.0, h + 2.0};
  for (int axis = 0; axis < 2; ++axis)
    for (int side = 0; side < 2; ++side) {
      double limit = side == 0 ? lo[axis] : hi[axis];
      auto inside = [&](const Point& p) {
        double c = axis == 0 ? p.x : p.y;
        return side == 0 ? c >= limit : c <= limit;
      };
      next.clear();
      for (size_t i = 0; i < poly.size(); ++i) {
        const Point& a = poly[i];
        const Point& b = poly[(i + 1) % poly.size()];
        // Keeps corners on the inner side and adds a point wherever an edge changes sides, which
        // preserves the order around the polygon that the fan below relies on.
        if (inside(a)) next.push_back(a);
        if (inside(a) != inside(b)) next.push_back(crossing(a, b, axis, limit));
      }
      poly.swap(next);
      // Fewer than three points means that nothing of the triangle reaches the grown mask.
      if (poly.size() < 3) return;
    }
  // Clipping a triangle leaves a convex polygon, so a fan from its first point covers it without
  // overlap; four points give two triangles.
  for (size_t i = 1; i + 1 < poly.size(); ++i)
    out.push_back(pixman_triangle_t{fixedPoint(poly[0]), fixedPoint(poly[i]), fixedPoint(poly[i + 1])});
}

// An a8 mask of the area covered by triangles (device points), times alpha.
// Antialiased, the triangles' coverage adds up (so two that share an edge
// leave no seam); without, a pixel is in when its centre is.
std::shared_ptr<std::vector<uint8_t>> coverage(const Box& area, const std::vector<Triangle>& tris,
                                               bool antialias, double alpha, int& stride) {
  int w = area.x1 - area.x0, h = area.y1 - area.y0;
  // pixman wants row strides in multiples of 4 bytes: a width of 5 gives a stride of 8.
  stride = (w + 3) & ~3;
  auto buffer = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(stride) * h, 0);
  std::vector<pixman_triangle_t> fixed;
  for (const Triangle& t : tris) {
    Triangle rel;
    for (int i = 0; i < 3; ++i) rel[i] = Point(t[i].x - area.x0, t[i].y - area.y0);
    addTriangle(rel, w, h, fixed);
  }
  pixman_image_t* mask =
      pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(buffer->data()), stride);
  pixman_color_t a{0, 0, 0, static_cast<uint16_t>(std::lround(65535 * std::clamp(alpha, 0.0, 1.0)))};
  if (antialias) {
    if (!fixed.empty()) pixman_add_triangles(mask, 0, 0, static_cast<int>(fixed.size()), fixed.data());
    // IN multiplies the coverage already in the mask by the solid's alpha. At full alpha this
    // would change nothing and is skipped.
    if (alpha < 1) {
      pixman_image_t* solid = pixman_image_create_solid_fill(&a);
      pixman_image_composite32(PIXMAN_OP_IN, solid, nullptr, mask, 0, 0, 0, 0, 0, 0, w, h);
      pixman_image_unref(solid);
    }
  } else {
    // One bit per pixel, rows padded to whole 32-bit words: a width of 33 needs two words, 8
    // bytes. The 1-bit format forces a yes or no for each pixel, with no partial coverage.
    int stride1 = ((w + 31) / 32) * 4;
    std::vector<uint32_t> bits1(static_cast<size_t>(stride1 / 4) * h, 0);
    pixman_image_t* mono = pixman_image_create_bits(PIXMAN_a1, w, h, bits1.data(), stride1);
    if (!fixed.empty()) pixman_add_triangles(mono, 0, 0, static_cast<int>(fixed.size()), fixed.data());
    pixman_image_t* solid = pixman_image_create_solid_fill(&a);
    // SRC through the 1-bit mask writes alpha where the bit is set and 0 elsewhere.
    pixman_image_composite32(PIXMAN_OP_SRC, solid, mono, mask, 0, 0, 0, 0, 0, 0, w, h);
    pixman_image_unref(solid);
    pixman_image_unref(mono);
  }
  pixman_image_unref(mask);
  return buffer;
}

// Makes op's transform relative to its area's origin (or a plain offset
// when it is a whole-pixel translation); false when pixman cannot hold it.
bool placeTransform(DrawList::Op& op, const Matrix& deviceToSource) {
  Matrix t = deviceToSource;
  // Shifts the input so that (0, 0) means the area's first pixel. With area.x0 = 100 and a plain
  // translation of -90, tx becomes 10, the source column shown there.
  t.prepend(Matrix(1, 0, 0, 1, op.area.x0, op.area.y0));
  if (!finite(t)) return false;
  // Whole-pixel offsets are kept as ints, so they may exceed the fixed-point limit that applies to
  // real transforms below.
  if (t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && integral(t.tx) && integral(t.ty) &&
      std::abs(t.tx) < kFar && std::abs(t.ty) < kFar) {
    op.transformed = false;
    op.srcX = static_cast<int>(std::round(t.tx));
    op.srcY = static_cast<int>(std::round(t.ty));
    return true;
  }
  for (double v : {t.a, t.b, t.c, t.d, t.tx, t.ty})
    if (!(std::abs(v) < kFixedLimit)) return false;
  op.transformed = true;
  op.transform = t;
  return true;
}

}  // namespace

Painter::Painter(cairo_t* cr, int threads) : cr_(cr), threads_(std::max(1, threads)) {
  cairo_matrix_t cm;
  cairo_get_matrix(cr_, &cm);
  state_.matrix = Matrix(cm.xx, cm.yx, cm.xy, cm.yy, cm.x0, cm.y0);

  // The group target is where drawing currently lands, also inside a pushed group. Direct pixel
  // access needs device coordinates to equal pixel indices, hence the test for no offset and unit
  // scale. For other targets, formats or operators bits stays null.
  cairo_surface_t* target = cairo_get_group_target(cr_);
  double dx = 0, dy = 0, sx = 1, sy = 1;
  cairo_surface_get_device_offset(target, &dx, &dy);
  cairo_surface_get_device_scale(target, &sx, &sy);
  bool image =
      cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE && dx == 0 && dy == 0 && sx == 1 && sy == 1;
  cairo_format_t format = image ? cairo_image_surface_get_format(target) : CAIRO_FORMAT_INVALID;
  bool writable = (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24) &&
                  cairo_get_operator(cr_) == CAIRO_OPERATOR_OVER;
  uint8_t* bits = nullptr;
  int width = 0, height = 0, stride = 0;
  if (image) {
    // Cairo must complete its pending drawing before the surface's memory is accessed directly.
    cairo_surface_flush(target);
    width = cairo_image_surface_get_width(target);
    height = cairo_image_surface_get_height(target);
    stride = cairo_image_surface_get_stride(target);
    if (writable) bits = cairo_image_surface_get_data(target);
  }
  list_ = std::make_unique<DrawList>(cr_, bits, width, height, stride, format == CAIRO_FORMAT_RGB24);

  // The starting clip: a pixel rectangle when Cairo can say so; else its
  // bounds, and the context keeps the clip (everything goes through Cairo).
  cairo_save(cr_);
  // Cairo reports clip rectangles in user space, so the identity matrix makes them device pixels.
  // Clipping to the image bounds keeps the starting box inside the target; later clips only
  // intersect it, so it never grows past them.
  cairo_identity_matrix(cr_);
  if (image) {
    cairo_rectangle(cr_, 0, 0, width, height);
    cairo_clip(cr_);
  }
  cairo_rectangle_list_t* rects = cairo_copy_clip_rectangle_list(cr_);
  if (rects->status == CAIRO_STATUS_SUCCESS && rects->num_rectangles <= 1) {
    // No rectangle at all means that everything is clipped away, and the box keeps its default
    // value.
    if (rects->num_rectangles == 1) {
      const cairo_rectangle_t& r = rects->rectangles[0];
      state_.clip.box = Box{toInt(std::round(r.x)), toInt(std::round(r.y)), toInt(std::round(r.x + r.width)),
                            toInt(std::round(r.y + r.height))};
    }
  } else {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    constexpr double kSide = BitmapData::kMaxSide;
    state_.clip.box =
        Box{toInt(std::floor(std::max(x0, -kSide))), toInt(std::floor(std::max(y0, -kSide))),
            toInt(std::ceil(std::min(x1, 2 * kSide))), toInt(std::ceil(std::min(y1, 2 * kSide)))};
    // The extents are already in device space, hence the identity matrix; -1 stands for no parent
    // node.
    state_.clip.node = list_->addClipNode(-1, Matrix(), Rectangle(x0, y0, x1 - x0, y1 - y0));
  }
  cairo_rectangle_list_destroy(rects);
  cairo_restore(cr_);
}

Painter::~Painter() {
  finish();
}

void Painter::finish() {
  if (finished_) return;
  // Set before replaying, so that the destructor's call after an explicit finish() does nothing.
  finished_ = true;
  list_->replay(threads_);
  list_->finish();
}

void Painter::renderChild(DisplayObject& child, double parentAlpha) {
  if (!child.hasVisibleArea()) return;
  renderWithMatrix(child, child.transformationMatrix(), parentAlpha);
}

void Painter::renderWithMatrix(DisplayObject& obj, const Matrix& m, double parentAlpha) {
  // Restores matrix and clip on every way out, exceptions included, so mask clips and any
  // clipLocal() or clipDevice() call made while rendering end with this object.
  struct Restore {
    Painter& painter;
    State saved;
    ~Restore() { painter.state_ = saved; }
  } restore{*this, state_};
  // m applies first, then the surrounding matrix: object to parent, parent to device.
  Matrix full = m;
  full.concat(state_.matrix);
  state_.matrix = full;
  if (const auto& mask = obj.mask()) {
    // Masks clip to their bounds in the object's space.
    Rectangle b = mask->getBounds(mask->parent() ? &obj : nullptr);
    // A mask without a parent shares no tree with obj, so its own matrix is taken as leading
    // straight into the object's space.
    if (!mask->parent()) b = mask->transformationMatrix().transformBounds(mask->getBounds(mask.get()));
    clipLocal(b);
  }
  if (const auto& filter = obj.filter()) {
    filter->renderFiltered(*this, obj, parentAlpha);
  } else {
    obj.render(*this, parentAlpha);
  }
}

void Painter::clipLocal(const Rectangle& r) {
  const Matrix& m = state_.matrix;
  std::array<Point, 4> d = {m.transformPoint({r.x, r.y}), m.transformPoint({r.right(), r.y}),
                            m.transformPoint({r.x, r.bottom()}), m.transformPoint({r.right(), r.bottom()})};
  // A corner that cannot be placed empties the clip, hiding the content instead of showing it
  // unclipped.
  for (const Point& p : d)
    if (!finite(p)) {
      state_.clip.box = Box{};
      return;
    }
  if (axisAligned(d)) {
    // Corners 0 and 3 are opposite, so their minimum and maximum span the rectangle even when
    // mirrored or turned by a quarter. Sides round to the nearest pixel: 0.4 to 10.6 becomes 0 to
    // 11.
    double x0 = std::min(d[0].x, d[3].x), x1 = std::max(d[0].x, d[3].x);
    double y0 = std::min(d[0].y, d[3].y), y1 = std::max(d[0].y, d[3].y);
    Box b{toInt(std::round(x0)), toInt(std::round(y0)), toInt(std::round(x1)), toInt(std::round(y1))};
    state_.clip.box = state_.clip.box.intersect(b);
    return;
  }
  // The box holds only the bounds of the turned rectangle; the node carries its exact shape and
  // links to the previous node, so outer turned clips still apply.
  state_.clip.box = state_.clip.box.intersect(boundsBox(d));
  state_.clip.node = list_->addClipNode(state_.clip.node, m, r);
}

void Painter::clipDevice(const Rectangle& r) {
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.right()) || !std::isfinite(r.bottom())) {
    state_.clip.box = Box{};
    return;
  }
  // Minimum and maximum put the sides in order when the width or height is negative.
  Box b{toInt(std::round(std::min(r.x, r.right()))), toInt(std::round(std::min(r.y, r.bottom()))),
        toInt(std::round(std::max(r.x, r.right()))), toInt(std::round(std::max(r.y, r.bottom())))};
  state_.clip.box = state_.clip.box.intersect(b);
}

Rectangle Painter::clipBounds() const {
  const Box& b = state_.clip.box;
  // An empty box may have its sides crossed, so the size is given as zero rather than negative.
  if (b.empty()) return Rectangle(b.x0, b.y0, 0, 0);
  return Rectangle(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
}

void Painter::emit(DrawList::Op&& op) {
  // A copy of the clip travels with the operation, because state_ may have been restored long
  // before a recorded operation is drawn.
  op.clip = state_.clip;
  if (threads_ > 1 && !finished_)
    list_->add(std::move(op));
  else
    list_->run(op);
}

void Painter::fillQuad(const std::array<Point, 4>& corners, uint32_t rgb, double alpha) {
  // The negated test also turns away a NaN alpha.
  if (!(alpha > 0) || state_.clip.box.empty()) return;
  std::array<Point, 4> d;
  for (int i = 0; i < 4; ++i) {
    d[i] = state_.matrix.transformPoint(corners[i]);
    if (!finite(d[i])) return;
  }
  DrawList::Op op;
  op.rgb = rgb & 0xffffff;
  op.alpha = std::min(alpha, 1.0);
  Box rect;
  if (pixelRectangle(d, rect)) {
    op.area = rect.intersect(state_.clip.box);
    if (op.area.empty()) return;
  } else {
    op.area = boundsBox(d).intersect(state_.clip.box);
    if (op.area.empty()) return;
    // Both triangles go into one mask, where coverage adds: a pixel on the diagonal covered half
    // by each gets 0.5 + 0.5 = 1.
    op.mask = coverage(op.area, {{d[0], d[1], d[2]}, {d[1], d[3], d[2]}}, true, 1.0, op.maskStride);
  }
  emit(std::move(op));
}

void Painter::drawTexture(const TexturedQuad& q) {
  if (!(q.alpha > 0) || !q.pixels || q.pixels->isDisposed() || state_.clip.box.empty()) return;
  const int pw = q.pixels->width(), ph = q.pixels->height();
  // Compares with pw - q.x instead of adding q.x + q.width, which could overflow.
  if (q.width <= 0 || q.height <= 0 || q.x < 0 || q.y < 0 || q.width > pw - q.x || q.height > ph - q.y)
    return;
  const Matrix& toDevice = state_.matrix;
  std::array<Point, 4> d;
  for (int i = 0; i < 4; ++i) {
    d[i] = toDevice.transformPoint(q.corners[i]);
    if (!finite(d[i]) || !finite(q.texels[i])) return;
  }
  Matrix fromDevice = toDevice.inverted();
  if (!finite(fromDevice)) return;

  const int stride = q.pixels->stride();
  const uint8_t* region = q.pixels->data() + static_cast<size_t>(q.y) * stride + static_cast<size_t>(q.x) * 4;
  DrawList::Op op;
  // op.bits will point into this bitmap's own memory, so the operation holds a reference to keep
  // it alive until it is drawn.
  op.keep = q.pixels;
  op.smooth = q.smooth;
  op.alpha = std::min(q.alpha, 1.0);
  op.srcStride = stride;
  auto view = [&](const Box& b) {
    op.bits = region + static_cast<size_t>(b.y0) * stride + static_cast<size_t>(b.x0) * 4;
    op.srcWidth = b.x1 - b.x0;
    op.srcHeight = b.y1 - b.y0;
  };
  const Box whole{0, 0, q.width, q.height};
  const DrawList::Extend beyond = q.repeat ? DrawList::Extend::Repeat : DrawList::Extend::Pad;

  Matrix toTexels;
  const Point c3[3] = {q.corners[0], q.corners[1], q.corners[2]};
  const Point t3[3] = {q.texels[0], q.texels[1], q.texels[2]};
  // Corner 3 must fit in both spaces. For corners (0,0), (10,0), (0,10), the fourth must be
  // (10,10); at (12,10) the quad is no parallelogram and is drawn as two triangles. A fourth texel
  // off the map has the same effect.
  bool affine = affineFromTriangles(c3, t3, toTexels) &&
                near(toTexels.transformPoint(q.corners[3]), q.texels[3]) &&
                near(q.corners[3], q.corners[1] + q.corners[2] - q.corners[0]);
  if (affine) {
    // Chains device to object to texels, the direction in which a composite looks up its source.
    Matrix deviceToTexels = fromDevice;
    deviceToTexels.concat(toTexels);
    Matrix texelsToDevice = deviceToTexels.inverted();
    if (!finite(texelsToDevice)) return;
    // Device pixels per texel along the more magnified axis: 32 texels across 64 pixels give 2,
    // which still gets soft edges.
    double scale = std::max(std::hypot(texelsToDevice.a, texelsToDevice.b),
                            std::hypot(texelsToDevice.c, texelsToDevice.d));
    Box onPixels, shown;
    if (pixelRectangle(d, onPixels)) {
      // Cut at whole pixels: the region, its edge pixels held (or repeated) beyond it.
      view(whole);
      op.extend = beyond;
      op.area = onPixels.intersect(state_.clip.box);
    } else if (!q.repeat && scale <= kMaxSoftEdgeScale &&
               texelRectangle(q.texels, q.width, q.height, shown)) {
      // The shown pixels with nothing beyond: the filter softens the edges,
      // reaching half a texel out.
      view(shown);
      op.extend = DrawList::Extend::None;
      // The view now starts at the shown rectangle, so coordinates move with it: with shown.x0 =
      // 8, texel 10 becomes 2.
      deviceToTexels.translate(-shown.x0, -shown.y0);
      double w = shown.x1 - shown.x0, h = shown.y1 - shown.y0;
      std::array<Point, 4> halo = {texelsToDevice.transformPoint({shown.x0 - 0.5, shown.y0 - 0.5}),
                                   texelsToDevice.transformPoint({shown.x0 + w + 0.5, shown.y0 - 0.5}),
                                   texelsToDevice.transformPoint({shown.x0 - 0.5, shown.y0 + h + 0.5}),
                                   texelsToDevice.transformPoint({shown.x0 + w + 0.5, shown.y0 + h + 0.5})};
      op.area = boundsBox(halo).intersect(state_.clip.box);
    } else {
      // Any other affine image: its quad's coverage as the mask.
      view(whole);
      op.extend = beyond;
      op.area = boundsBox(d).intersect(state_.clip.box);
      if (op.area.empty()) return;
      op.mask = coverage(op.area, {{d[0], d[1], d[2]}, {d[1], d[3], d[2]}}, true, op.alpha, op.maskStride);
      // The mask already contains alpha; leaving it here would apply it twice.
      op.alpha = 1;
    }
    if (op.area.empty() || !placeTransform(op, deviceToTexels)) return;
    emit(std::move(op));
    return;
  }

  // Distorted: two triangles, each with its own texture map.
  view(whole);
  op.extend = beyond;
  const double alpha = op.alpha;
  op.alpha = 1;  // in the masks
  for (const auto& tri : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{1, 3, 2}}) {
    const Point c[3] = {q.corners[tri[0]], q.corners[tri[1]], q.corners[tri[2]]};
    const Point t[3] = {q.texels[tri[0]], q.texels[tri[1]], q.texels[tri[2]]};
    Matrix map;
    // A triangle collapsed to a line has no map and is skipped; the other one may still be drawn.
    if (!affineFromTriangles(c, t, map)) continue;
    Matrix deviceToTexels = fromDevice;
    deviceToTexels.concat(map);
    DrawList::Op part = op;
    Triangle dt = {d[tri[0]], d[tri[1]], d[tri[2]]};
    part.area = boundsBox(dt).intersect(state_.clip.box);
    if (part.area.empty() || !placeTransform(part, deviceToTexels)) continue;
    // The triangles are separate composites, so antialiasing would show a seam: two half-covered
    // layers drawn over each other give 0.75, not 1.
    part.mask = coverage(part.area, {dt}, false, alpha, part.maskStride);
    emit(std::move(part));
  }
}

// With several threads fn runs in finish(), not during this call, so whatever it captures must
// stay valid until then. The matrix is copied for the same reason.
void Painter::drawVector(std::function<void(cairo_t*)> fn) {
  if (state_.clip.box.empty() || !fn) return;
  DrawList::Op op;
  op.vector = true;
  op.matrix = state_.matrix;
  op.draw = std::move(fn);
  emit(std::move(op));
}

void Painter::drawDevicePixels(const BitmapDataRef& pixels, int x, int y) {
  if (!pixels || pixels->isDisposed()) return;
  DrawList::Op op;
  op.keep = pixels;
  op.bits = pixels->data();
  op.srcWidth = pixels->width();
  op.srcHeight = pixels->height();
  op.srcStride = pixels->stride();
  op.smooth = false;
  Box placed{x, y, x + op.srcWidth, y + op.srcHeight};
  op.area = placed.intersect(state_.clip.box);
  if (op.area.empty()) return;
  // Skips source pixels cut off by the clip: pixels placed at x = -5 under a clip starting at 0
  // begin with source column 5.
  op.srcX = op.area.x0 - x;
  op.srcY = op.area.y0 - y;
  emit(std::move(op));
}

}  // namespace platform
