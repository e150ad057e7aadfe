/*
 * Draws a bitmap through cairo at sizes given in points, either whole or as nine parts with fixed
 * caps. scale_ is pixels per point, so 100 pixels at scale 2 measure 50 points. draw works out
 * source and target rectangles in points, and drawPart turns the source ones into pixels.
 */
#include "platform/native/Image.h"

#include <cairo.h>

#include <filesystem>

#include "platform/runtime/PNGCodec.h"

namespace platform::native {

Image::Image(BitmapDataRef pixels, double scale) : pixels_(std::move(pixels)), scale_(scale > 0 ? scale : 1) {
  size_ = {pixels_->width() / scale_, pixels_->height() / scale_};
}

ImageRef Image::fromFile(const std::string& path, double scale) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  try {
    return std::make_shared<Image>(PNGCodec::readFile(path), scale);
  } catch (const std::exception&) {
    return nullptr;
  }
}

ImageRef Image::filled(Size size, uint32_t argb, double scale) {
  // Sizes are cut to whole pixels, with at least one each way.
  auto bmp = BitmapData::create(std::max(1, static_cast<int>(size.width * scale)),
                                std::max(1, static_cast<int>(size.height * scale)), true, argb);
  return std::make_shared<Image>(bmp, scale);
}

ImageRef Image::stretchable(int leftCapWidth, int topCapHeight) const {
  auto copy = std::make_shared<Image>(*this);
  copy->leftCap_ = std::clamp<double>(leftCapWidth, 0, size_.width);
  copy->topCap_ = std::clamp<double>(topCapHeight, 0, size_.height);
  return copy;
}

void Image::drawPart(cairo_t* cr, const Rect& source, const Rect& target) const {
  // Skips empty parts, such as those of a missing cap, which would also give a zero divisor or
  // scale below.
  if (source.width <= 0 || source.height <= 0 || target.width <= 0 || target.height <= 0) return;
  cairo_save(cr);
  cairo_rectangle(cr, target.x, target.y, target.width, target.height);
  cairo_clip(cr);
  cairo_translate(cr, target.x, target.y);
  // At scale 2 a source 10 points wide is 20 pixels; drawn 30 points wide, it gets the factor 1.5.
  cairo_scale(cr, target.width / (source.width * scale_), target.height / (source.height * scale_));
  cairo_set_source_surface(cr, pixels_->surface(), -source.x * scale_, -source.y * scale_);
  // Repeats the edge pixels, so smoothing at the bitmap's border does not blend in transparency.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

void Image::draw(cairo_t* cr, const Rect& target, double alpha) const {
  cairo_surface_flush(pixels_->surface());
  // The parts are gathered in a group, so alpha applies once to the finished picture, even where
  // parts overlap.
  cairo_push_group(cr);
  if (leftCap_ <= 0 && topCap_ <= 0) {
    drawPart(cr, {0, 0, size_.width, size_.height}, target);
  } else {
    // Columns and rows: the caps keep their size, the one-point middle stretches.
    const double w = size_.width, h = size_.height;
    const double l = leftCap_, t = topCap_;
    // Width 21 with a left cap of 10 leaves a middle of 1 and a right part of 10. Without a left
    // cap the whole width is the middle.
    const double mw = l > 0 ? std::min(1.0, w - l) : w, mh = t > 0 ? std::min(1.0, h - t) : h;
    const double r = w - l - mw, b = h - t - mh;
    const double xs[3] = {0, l, l + mw}, ws[3] = {l, mw, r};
    const double ys[3] = {0, t, t + mh}, hs[3] = {t, mh, b};
    const double txs[3] = {target.x, target.x + l, target.maxX() - r};
    // A target 100 wide with side parts of 10 gives the middle 80. If the target is narrower than
    // both sides, the middle is 0 and is skipped.
    const double tws[3] = {l, std::max(0.0, target.width - l - r), r};
    const double tys[3] = {target.y, target.y + t, target.maxY() - b};
    const double ths[3] = {t, std::max(0.0, target.height - t - b), b};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col)
        drawPart(cr, {xs[col], ys[row], ws[col], hs[row]}, {txs[col], tys[row], tws[col], ths[row]});
  }
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, alpha);
}

}  // namespace platform::native
