/*
 * Turns, mirrors, trims, stores and captures bitmaps, with a few geometry helpers beside them. The
 * functions keep no state of their own; image operations draw into a new BitmapData, but rotate
 * and clearTransparent hand back the same object when there is nothing to change. Both trimming
 * functions report the cut-off left and top as fractions of the image size, not as pixels. The two
 * byte array functions share one layout, a width followed by the pixels. Null input throws in some
 * functions and gives an empty result in others.
 */
#include "engine/foundation/BitmapUtil.h"

#include <cairo.h>

#include <cmath>
#include <stdexcept>

#include "platform/scene/DisplayObject.h"
#include "platform/scene/Painter.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/Stage.h"

using platform::BitmapData;
using platform::BitmapDataRef;
using platform::Matrix;
using platform::Point;
using platform::Rectangle;

namespace tarvine {

namespace {
[[noreturn]] void nullReference() {
  throw std::runtime_error("Error #1009: Cannot access a property or method of a null object reference.");
}

// Rectangle of the pixels whose alpha is not 0.
Rectangle opaqueBounds(const BitmapData& b) {
  return b.getColorBoundsRect(0xFF000000u, 0, false);
}

bool coversAll(const Rectangle& r, const BitmapData& b) {
  return r.x == 0 && r.y == 0 && r.width == b.width() && r.height == b.height();
}
}  // namespace

double BitmapUtil::degreesToRadians(double degrees) {
  return degrees * 0.017453292519943295;
}

void BitmapUtil::skew(Matrix* m, double skewX, double skewY) {
  if (!m) nullReference();
  double sx = std::sin(skewX), cx = std::cos(skewX), sy = std::sin(skewY), cy = std::cos(skewY);
  // The angles are radians, unlike those of rotatePoint and rotate. All six values are computed
  // from the old matrix before setTo stores any, so the order of the terms does not matter.
  m->setTo(m->a * cy - m->b * sx, m->a * sy + m->b * cx, m->c * cy - m->d * sx, m->c * sy + m->d * cx,
           m->tx * cy - m->ty * sx, m->tx * sy + m->ty * cx);
}

Point BitmapUtil::rotatePoint(const Point* s, const Point* c, double degree) {
  if (!s || !c) nullReference();
  double t = degreesToRadians(degree);
  double dx = s->x - c->x, dy = s->y - c->y;
  // Halves go up, also below zero: -2.5 becomes -2, where std::round would give -3. With 90
  // degrees about (0, 0), the point (10, 0) lands on (0, -10).
  auto round = [](double v) { return std::floor(v + 0.5); };
  return Point(round(dx * std::cos(t) + dy * std::sin(t) + c->x),
               round(dy * std::cos(t) - dx * std::sin(t) + c->y));
}

BitmapDataRef BitmapUtil::rotate(const BitmapDataRef& data, double angle) {
  // Written as a negated test so that NaN is caught together with 0. The caller then gets its own
  // bitmap back, not a copy, and null passes through.
  if (!(std::abs(angle) > 0)) return data;
  if (!data) nullReference();
  int w = data->width(), h = data->height();
  auto out = BitmapData::create(w, h, true, 0);
  Matrix m;
  // Moves the centre to the origin, turns, and moves it back. The result keeps the source's width
  // and height, so corners that swing outside are cut off.
  m.translate(-w / 2.0, -h / 2.0);
  m.rotate(degreesToRadians(angle));
  m.translate(w / 2.0, h / 2.0);
  out->draw(*data, &m, false);
  return out;
}

BitmapDataRef BitmapUtil::reverseHorizontal(const BitmapDataRef& source) {
  if (!source) return nullptr;
  int w = source->width(), h = source->height();
  auto out = BitmapData::create(w, h, true, 0);
  Matrix m;
  m.scale(-1, 1);
  // Scaling by -1 puts the image left of the origin, and this brings it back: with a width of 10,
  // the edge at x = 3 goes to -3 and then to 7.
  m.translate(w, 0);
  out->draw(*source, &m, false);
  return out;
}

BitmapUtil::TrimResult BitmapUtil::cutSideTransparent(const BitmapDataRef& source, double scale) {
  if (!source) return {nullptr, Point(0, 0), Point(0, 0)};
  int w = static_cast<int>(source->width() * scale), h = static_cast<int>(source->height() * scale);
  auto scaled = BitmapData::create(w, h, true, 0);
  Matrix m;
  m.scale(scale, scale);
  scaled->draw(*source, &m, true);
  Rectangle r = opaqueBounds(*scaled);
  Point size(scaled->width(), scaled->height());
  // A fully transparent image is returned whole at its scaled size, since there is no rectangle to
  // cut out. Otherwise an opaque area starting at (50, 20) in a 200 by 100 image gives the offset
  // (0.25, 0.2).
  if (r.isEmpty() || coversAll(r, *scaled)) return {scaled, size, Point(0, 0)};
  auto trimmed = BitmapData::create(static_cast<int>(r.width), static_cast<int>(r.height), true, 0);
  trimmed->copyPixels(*scaled, r, Point(0, 0));
  return {trimmed, size, Point(r.x / scaled->width(), r.y / scaled->height())};
}

BitmapDataRef BitmapUtil::clearTransparent(const BitmapDataRef& source, Point* point, bool transparent,
                                           uint32_t fillColor) {
  if (!source) return nullptr;
  Rectangle r = opaqueBounds(*source);
  if (r.isEmpty() || coversAll(r, *source)) return source;
  auto out =
      BitmapData::create(static_cast<int>(r.width), static_cast<int>(r.height), transparent, fillColor);
  out->copyPixels(*source, r, Point(0, 0));
  // The point is needed and written only when something was cut. When the source is returned as it
  // is, the point keeps its earlier value, so callers should set it beforehand.
  if (!point) nullReference();
  point->x = r.x / source->width();
  point->y = r.y / source->height();
  return out;
}

platform::ByteArrayRef BitmapUtil::bitmapDataToByteArray(const BitmapDataRef& target) {
  if (!target) nullReference();
  auto bytes = platform::ByteArray::create();
  bytes->writeUnsignedInt(static_cast<uint32_t>(target->width()));
  auto pixels = target->getPixels(target->rect());
  bytes->writeRaw(pixels.data(), pixels.size());
  bytes->setPosition(0);
  return bytes;
}

BitmapDataRef BitmapUtil::byteArrayToBitmapData(const platform::ByteArrayRef& data) {
  if (!data) return nullptr;
  uint32_t width = data->readUnsignedInt();
  // Must come before the division below, which needs a width other than 0.
  if (width == 0 || width > static_cast<uint32_t>(BitmapData::kMaxSide))
    throw platform::InvalidBitmapDataError();
  // The 4 bytes of the width are taken off and each pixel counts 4 bytes: 28 bytes with a width of
  // 2 make 24 / 4 / 2 = 3 rows. Working in double lets a short array give a negative number
  // instead of wrapping around.
  double rows = (static_cast<double>(data->length()) - 4) * 0.25 / width;
  // Capped one above the largest side, so the cast cannot overflow while a height that is too
  // large still reaches create as too large. Less than one full row gives 0.
  int height =
      rows >= 1 ? static_cast<int>(std::min(rows, static_cast<double>(BitmapData::kMaxSide + 1))) : 0;
  auto out = BitmapData::create(static_cast<int>(width), height, true, 0);
  out->setPixels(out->rect(), *data);
  return out;
}

BitmapDataRef BitmapUtil::prtScToBitmapData(BitmapDataRef destination, bool transparent) {
  platform::SceneGraph* graph = platform::SceneGraph::current();
  if (!graph) nullReference();
  return prtScToBitmapData(*graph->stage(), std::move(destination), transparent);
}

BitmapDataRef BitmapUtil::prtScToBitmapData(platform::Stage& stage, BitmapDataRef destination,
                                            bool transparent) {
  return stage.drawToBitmapData(std::move(destination), transparent);
}

BitmapDataRef BitmapUtil::prtScByDisplayToBitmapData(const std::shared_ptr<platform::DisplayObject>& obj,
                                                     bool transparentBackground, uint32_t backgroundColor) {
  if (!obj) nullReference();
  Rectangle bounds = obj->getBounds(obj.get());
  // The back buffer: the stage's drawing size, the stage scaled onto it.
  platform::Stage* stage = obj->stage();
  // An object that is not on a stage borrows the current one's sizes; without any stage the buffer
  // takes the object's bounds, rounded up and at least 1 by 1.
  if (!stage && platform::SceneGraph::current()) stage = platform::SceneGraph::current()->stage().get();
  int bw = stage ? stage->backBufferWidth() : std::max(1, static_cast<int>(std::ceil(bounds.width)));
  int bh = stage ? stage->backBufferHeight() : std::max(1, static_cast<int>(std::ceil(bounds.height)));
  double sx = stage ? bw / stage->stageWidth() : 1.0, sy = stage ? bh / stage->stageHeight() : 1.0;

  // Draw the object alone over transparent black, then read the buffer into F.
  auto buffer = BitmapData::create(bw, bh, true, 0);
  cairo_t* cr = cairo_create(buffer->surface());
  cairo_scale(cr, sx, sy);
  // Shifts the top left of the bounds to the buffer's origin, where the copy into the result
  // starts reading.
  cairo_translate(cr, -bounds.x, -bounds.y);
  {
    // The inner block ends the painter's life before the cairo context it draws on is destroyed.
    platform::Painter painter(cr);
    obj->render(painter, 1.0);
  }
  cairo_destroy(cr);
  // Cairo drew straight onto the surface, so the bitmap has to be told its pixels changed before
  // they are copied.
  buffer->markDirty();
  auto frame = BitmapData::create(bw, bh, transparentBackground, backgroundColor);
  frame->copyPixels(*buffer, buffer->rect(), Point(0, 0));
  buffer->dispose();

  auto result = BitmapData::create(static_cast<int>(obj->width()), static_cast<int>(obj->height()),
                                   transparentBackground, backgroundColor);
  result->copyPixels(*frame, Rectangle(0, 0, bounds.width, bounds.height), Point(0, 0));
  frame->dispose();
  return result;
}

}  // namespace tarvine
