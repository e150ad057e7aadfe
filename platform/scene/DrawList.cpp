/*
 * Carries out composites and vector operations on one Cairo target, choosing for each between a
 * pixman write into the target's memory and a Cairo call. Both entries, run and add, first detach
 * the source from the target; run then draws at once, while replay walks the recorded list and
 * groups neighbouring direct composites into one banded pass. The two routes change the same
 * pixels, so written_ notes that pixman has drawn, and viaCairo and finish pass that on to Cairo.
 * After the last operation finish must be called, since the destructor does not do it.
 */
#include "platform/scene/DrawList.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/scene/RenderWorkers.h"

namespace platform {

namespace {

// Bands are at least this many rows; there are up to this many per thread,
// taken in turn, so that a busy part of the frame does not hold one thread.
constexpr int kMinBandRows = 16;
constexpr int kBandsPerThread = 3;
// Fewer composites than this are not worth waking the workers for.
constexpr size_t kMinParallelOps = 4;

// Multiplying by 257 widens 8 bits to 16 exactly: 255 * 257 = 65535. With alpha 0.5 a channel of
// 128 becomes 32896 * 0.5 = 16448. The clamp keeps the results within 16 bits.
pixman_color_t premultipliedColor(uint32_t rgb, double alpha) {
  double a = std::clamp(alpha, 0.0, 1.0);
  auto channel = [a](uint32_t c) { return static_cast<uint16_t>(std::lround(c * 257 * a)); };
  return pixman_color_t{channel((rgb >> 16) & 0xff), channel((rgb >> 8) & 0xff), channel(rgb & 0xff),
                        static_cast<uint16_t>(std::lround(65535 * a))};
}

pixman_repeat_t pixmanRepeat(DrawList::Extend e) {
  switch (e) {
    case DrawList::Extend::Pad:
      return PIXMAN_REPEAT_PAD;
    case DrawList::Extend::Repeat:
      return PIXMAN_REPEAT_NORMAL;
    case DrawList::Extend::None:
      break;
  }
  // None leaves the switch by its break and ends here: outside its own pixels the source then
  // reads as transparent.
  return PIXMAN_REPEAT_NONE;
}

cairo_extend_t cairoExtend(DrawList::Extend e) {
  switch (e) {
    case DrawList::Extend::Pad:
      return CAIRO_EXTEND_PAD;
    case DrawList::Extend::Repeat:
      return CAIRO_EXTEND_REPEAT;
    case DrawList::Extend::None:
      break;
  }
  return CAIRO_EXTEND_NONE;
}

// Draws the rows [y0, y1) of op's area into dst, whose first row is device
// row dstTop. Everything made here belongs to the calling thread.
void compositeRows(const DrawList::Op& op, pixman_image_t* dst, int dstTop, int y0, int y1) {
  // Only the rows shared by the area and the band are drawn, so the same operation can be handed
  // to each band and a band it does not touch returns here.
  int ya = std::max(op.area.y0, y0), yb = std::min(op.area.y1, y1);
  if (ya >= yb || op.area.x1 <= op.area.x0) return;
  pixman_image_t* src;
  pixman_image_t* mask = nullptr;
  if (op.bits) {
    src = pixman_image_create_bits(PIXMAN_a8r8g8b8, op.srcWidth, op.srcHeight,
                                   reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(op.bits)), op.srcStride);
    // Without a coverage mask the source's alpha is applied as a uniform mask. A coverage mask
    // already has the alpha in it, so adding this one too would fade the source twice.
    if (!op.mask && op.alpha < 1) {
      pixman_color_t a = premultipliedColor(0xffffff, op.alpha);
      mask = pixman_image_create_solid_fill(&a);
    }
  } else {
    pixman_color_t c = premultipliedColor(op.rgb, op.alpha);
    src = pixman_image_create_solid_fill(&c);
  }
  // The mask's first byte belongs to the area's top left corner. Pixman takes strides in whole
  // 32-bit words, so maskStride has to be a multiple of four even though the mask has one byte per
  // pixel.
  if (op.mask)
    mask = pixman_image_create_bits(PIXMAN_a8, op.area.x1 - op.area.x0, op.area.y1 - op.area.y0,
                                    reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(op.mask->data())),
                                    op.maskStride);
  // Rows above the band are skipped in the source as well. For an area starting at row 10 and a
  // band starting at row 32, ya is 32 and drawing starts 22 rows into both source and mask.
  int srcX = op.srcX, srcY = op.srcY + (ya - op.area.y0);
  if (op.bits) {
    if (op.transformed) {
      const Matrix& m = op.transform;
      pixman_transform_t t = {
          {{pixman_double_to_fixed(m.a), pixman_double_to_fixed(m.c), pixman_double_to_fixed(m.tx)},
           {pixman_double_to_fixed(m.b), pixman_double_to_fixed(m.d), pixman_double_to_fixed(m.ty)},
           {0, 0, pixman_fixed_1}}};
      // Pixman applies this to the source coordinates of the composite, so those become offsets
      // from the area's origin and srcX and srcY of the operation are not used.
      pixman_image_set_transform(src, &t);
      srcX = 0;
      srcY = ya - op.area.y0;
    }
    pixman_image_set_filter(src, op.smooth ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_repeat(src, pixmanRepeat(op.extend));
  }
  pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, srcX, srcY, 0, ya - op.area.y0, op.area.x0,
                           ya - dstTop, op.area.x1 - op.area.x0, yb - ya);
  pixman_image_unref(src);
  if (mask) pixman_image_unref(mask);
}

}  // namespace

DrawList::Box DrawList::Box::intersect(const Box& o) const {
  return Box{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

DrawList::DrawList(cairo_t* cr, uint8_t* bits, int width, int height, int stride, bool opaque)
    : cr_(cr), bits_(bits), width_(width), height_(height), stride_(stride), opaque_(opaque) {
  // The group target is the surface that drawing reaches at this moment, which inside a pushed
  // group is the group's own surface.
  cairo_surface_t* target = cairo_get_group_target(cr_);
  if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
    targetBegin_ = cairo_image_surface_get_data(target);
    if (targetBegin_)
      targetEnd_ = targetBegin_ + static_cast<size_t>(cairo_image_surface_get_stride(target)) *
                                      cairo_image_surface_get_height(target);
  }
  // Without writable pixels target_ stays null, and direct() then sends every operation through
  // Cairo. The x8 format makes pixman ignore the unused top byte of an opaque target.
  if (bits_)
    target_ = pixman_image_create_bits(opaque_ ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, width_, height_,
                                       reinterpret_cast<uint32_t*>(bits_), stride_);
}

DrawList::~DrawList() {
  if (target_) pixman_image_unref(target_);
}

// The returned index stays valid for the life of the list: replay clears ops_ but leaves nodes_
// alone.
int DrawList::addClipNode(int parent, const Matrix& m, const Rectangle& r) {
  nodes_.push_back(ClipNode{parent, m, r});
  return static_cast<int>(nodes_.size()) - 1;
}

void DrawList::run(Op op) {
  detachFromTarget(op);
  if (direct(op)) {
    compositeRows(op, target_, 0, op.area.y0, op.area.y1);
    written_ = true;
  } else {
    viaCairo(op);
  }
}

void DrawList::finish() {
  markWritten();
}

void DrawList::markWritten() {
  // The flag spares Cairo repeated notices: several direct composites in a row cost one
  // mark_dirty, made when Cairo is next used or at finish.
  if (!written_) return;
  written_ = false;
  cairo_surface_mark_dirty(cairo_get_group_target(cr_));
}

void DrawList::add(Op op) {
  // A source inside the target is copied now, at recording, so the operation shows those pixels as
  // they are at this point, whatever is drawn over them before its turn in replay.
  detachFromTarget(op);
  ops_.push_back(std::move(op));
}

void DrawList::detachFromTarget(Op& op) const {
  if (!op.bits || op.vector || !targetBegin_) return;
  const size_t rowBytes = static_cast<size_t>(op.srcWidth) * 4;
  // The last row counts only its used bytes: 10 pixels by 3 rows at stride 64 end after 2 * 64 +
  // 40 = 168 bytes.
  const uint8_t* srcEnd = op.bits + static_cast<size_t>(op.srcStride) * (op.srcHeight - 1) + rowBytes;
  auto at = [](const uint8_t* p) { return reinterpret_cast<uintptr_t>(p); };
  // Both ranges are half open, so memory that merely touches the target is not copied. The
  // addresses are compared as integers because the order of pointers into different objects is not
  // defined.
  if (at(op.bits) >= at(targetEnd_) || at(srcEnd) <= at(targetBegin_)) return;
  auto copy = std::make_shared<std::vector<uint8_t>>(rowBytes * op.srcHeight);
  for (int y = 0; y < op.srcHeight; ++y)
    std::memcpy(copy->data() + rowBytes * y, op.bits + static_cast<size_t>(op.srcStride) * y, rowBytes);
  // The pointer must be taken before copy is moved from. Moving the shared pointer leaves the
  // vector in place, so bits stays valid as long as some copy of the operation holds it. The rows
  // are packed, hence the new stride.
  op.bits = copy->data();
  op.srcStride = static_cast<int>(rowBytes);
  op.copied = std::move(copy);
}

void DrawList::replay(int threads) {
  size_t i = 0, n = ops_.size();
  while (i < n) {
    if (!direct(ops_[i])) {
      viaCairo(ops_[i]);
      ++i;
      continue;
    }
    // Finds the longest run [i, j) of direct composites. For direct, direct, vector, direct the
    // calls are bands(0, 2), Cairo for 2, then bands(3, 4), which keeps the recorded order.
    // Operation i is direct, so j always moves on.
    size_t j = i;
    while (j < n && direct(ops_[j])) ++j;
    compositeBands(i, j, threads);
    i = j;
  }
  ops_.clear();
}

void DrawList::compositeBands(size_t begin, size_t end, int threads) {
  int top = height_, bottom = 0;
  for (size_t k = begin; k < end; ++k) {
    top = std::min(top, ops_[k].area.y0);
    bottom = std::max(bottom, ops_[k].area.y1);
  }
  written_ = true;
  int rows = bottom - top;
  // With 2 threads and 100 rows this is min(6, 100 / 16) = 6 bands. The division keeps each band
  // at kMinBandRows or more; under 32 rows it gives at most one band and the work stays on this
  // thread.
  int bands = std::min(threads * kBandsPerThread, rows / kMinBandRows);
  if (threads <= 1 || bands <= 1 || end - begin < kMinParallelOps) {
    for (size_t k = begin; k < end; ++k) compositeRows(ops_[k], target_, 0, 0, height_);
    return;
  }
  pixman_format_code_t format = opaque_ ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8;
  // The lambda refers to locals of this call, so run has to finish the last band before it
  // returns.
  RenderWorkers::run(bands, [&](int band) {
    // The end of a band is computed by the same formula as the start of the next, so rounding
    // leaves no gap or overlap: 100 rows in 6 bands start at 0, 16, 33, 50, 66 and 83.
    int y0 = top + static_cast<int>(static_cast<long>(rows) * band / bands);
    int y1 = top + static_cast<int>(static_cast<long>(rows) * (band + 1) / bands);
    pixman_image_t* dst = pixman_image_create_bits(
        format, width_, y1 - y0, reinterpret_cast<uint32_t*>(bits_ + static_cast<size_t>(y0) * stride_),
        stride_);
    // Each band goes through the whole run in recorded order, so overlapping composites stack as
    // they would on one thread.
    for (size_t k = begin; k < end; ++k) compositeRows(ops_[k], dst, y0, y0, y1);
    pixman_image_unref(dst);
  });
}

// A Cairo clip can only shrink, so the caller must save the context before and restore it after.
void DrawList::applyClip(const Clip& clip) {
  cairo_identity_matrix(cr_);
  cairo_rectangle(cr_, clip.box.x0, clip.box.y0, clip.box.x1 - clip.box.x0, clip.box.y1 - clip.box.y0);
  cairo_clip(cr_);
  std::vector<int> chain;
  for (int n = clip.node; n >= 0; n = nodes_[n].parent) chain.push_back(n);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const ClipNode& node = nodes_[*it];
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, node.matrix.a, node.matrix.b, node.matrix.c, node.matrix.d, node.matrix.tx,
                      node.matrix.ty);
    // Each rectangle is clipped under its own matrix. Cairo fixes the clip in device space at that
    // moment, so the next matrix does not move it.
    cairo_set_matrix(cr_, &cm);
    cairo_rectangle(cr_, node.rect.x, node.rect.y, node.rect.width, node.rect.height);
    cairo_clip(cr_);
  }
  // Callers go on in device pixels, so the last node's matrix must not remain set.
  cairo_identity_matrix(cr_);
}

void DrawList::viaCairo(const Op& op) {
  // Must come before any Cairo drawing, so that Cairo does not work from what it knew before
  // pixman wrote.
  markWritten();
  cairo_save(cr_);
  applyClip(op.clip);
  if (op.vector) {
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, op.matrix.a, op.matrix.b, op.matrix.c, op.matrix.d, op.matrix.tx, op.matrix.ty);
    cairo_set_matrix(cr_, &cm);
    if (op.draw) op.draw(cr_);
    cairo_restore(cr_);
    return;
  }
  const Box& a = op.area;
  // Painting fills the whole clip, so without this a solid colour or a padded or repeated source
  // would spread beyond the area.
  cairo_rectangle(cr_, a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0);
  cairo_clip(cr_);
  cairo_surface_t* srcSurface = nullptr;
  if (op.bits) {
    srcSurface = cairo_image_surface_create_for_data(const_cast<uint8_t*>(op.bits), CAIRO_FORMAT_ARGB32,
                                                     op.srcWidth, op.srcHeight, op.srcStride);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(srcSurface);
    // Cairo maps device points to the pattern: the same map as pixman's.
    Matrix m;
    if (op.transformed) {
      m = op.transform;
      // The transform expects points relative to the area, so the shift by the area's origin has
      // to act first: device point (x0, y0) goes in as (0, 0).
      m.prepend(Matrix(1, 0, 0, 1, -a.x0, -a.y0));
    } else {
      // With the area at x 100 and srcX 8, device x 103 reads source x 11.
      m = Matrix(1, 0, 0, 1, op.srcX - a.x0, op.srcY - a.y0);
    }
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_pattern_set_matrix(pattern, &cm);
    cairo_pattern_set_extend(pattern, cairoExtend(op.extend));
    cairo_pattern_set_filter(pattern, op.smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    cairo_set_source(cr_, pattern);
    cairo_pattern_destroy(pattern);
  } else {
    cairo_set_source_rgba(cr_, ((op.rgb >> 16) & 0xff) / 255.0, ((op.rgb >> 8) & 0xff) / 255.0,
                          (op.rgb & 0xff) / 255.0, op.alpha);
  }
  if (op.mask) {
    cairo_surface_t* maskSurface = cairo_image_surface_create_for_data(
        const_cast<uint8_t*>(op.mask->data()), CAIRO_FORMAT_A8, a.x1 - a.x0, a.y1 - a.y0, op.maskStride);
    cairo_mask_surface(cr_, maskSurface, a.x0, a.y0);
    cairo_surface_destroy(maskSurface);
  } else if (op.bits && op.alpha < 1) {
    // A solid colour already carries its alpha in the source set above, so it takes the plain
    // paint below.
    cairo_paint_with_alpha(cr_, op.alpha);
  } else {
    cairo_paint(cr_);
  }
  // Restoring drops the pattern, and with it the context's hold on op.bits, which Cairo reads in
  // place without copying.
  cairo_restore(cr_);
  if (srcSurface) cairo_surface_destroy(srcSurface);
}

}  // namespace platform
