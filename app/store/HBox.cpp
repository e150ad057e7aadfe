/*
 * Lays records out in columns of VNum_ cells and shows them either as text painted into one bitmap
 * or as one loading picture each. The caller picks the kind by calling createTextScreen or
 * createGIFScreen after construction; either one also measures the grid, whose size reads 0 until
 * then. hitItem and releseItem work on the text bitmap alone and must be paired, because the
 * pressed cell's pixels wait in the lent selectedBMD_.
 */
#include "app/store/HBox.h"

#include <cairo.h>

#include <cmath>

#include "app/store/GridImage.h"
#include "platform/core/Callable.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/Capabilities.h"
#include "platform/scene/classic/TextFormat.h"

namespace kestrova::app {

using platform::BitmapData;
using platform::Point;
using platform::Rectangle;

platform::Rectangle HBox::sHelperRect;
platform::Point HBox::sHelperPoint;
platform::Matrix HBox::matrix;

namespace {
void diagnostic(const std::string& line) {
  if (platform::Capabilities::isDebugger()) platform::trace(line);
}
}  // namespace

const platform::ClassInfo& HBox::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<HBox>("HBox", &platform::classic::Sprite::staticClassInfo()).build();
  return info;
}

// The column count and the pictures' aspect ratio are given by the callers
// but not used: the columns follow from the records and the row count.
HBox::HBox(int /*HNum*/, double VNum, double ItemWidth, double ItemHeight, double textfieldHeight, double gapWidth,
           double gapHeight, double /*aspectRatio*/, std::string type, platform::Value dataArray,
           platform::BitmapDataRef mBitmapData, platform::BitmapDataRef alphaBitmapData,
           platform::BitmapDataRef selectedBMD, uint32_t color)
    : // A grid has at least one row: a row count of 0 (or none) would place
      // every record in an endless column.
      VNum_(std::isfinite(VNum) && VNum >= 1 ? static_cast<int>(VNum) : 1),
      ItemWidth_(ItemWidth),
      ItemHeight_(ItemHeight),
      textfieldHeight_(textfieldHeight * 0.8),
      gapWidth_(gapWidth),
      gapHeight_(gapHeight),
      type_(std::move(type)),
      dataArray_(std::move(dataArray)),
      mBitmapData_(std::move(mBitmapData)),
      alphaBitmapData_(std::move(alphaBitmapData)),
      selectedBMD_(std::move(selectedBMD)),
      color_(color) {
  length_ = dataArray_.isArray() ? static_cast<int>(dataArray_.length()) : 0;
}

HBox::~HBox() = default;

// Rounds up: 7 records in 3 rows take (7 - 1) / 3 + 1 = 3 columns, and 6 records take 2.
int HBox::columns() const { return length_ < 1 ? 1 : (length_ - 1) / VNum_ + 1; }

void HBox::measure() {
  occupyWidth_ = (ItemWidth_ + gapWidth_) * columns();
  occupyHeight_ = (ItemHeight_ + gapHeight_) * VNum_;
}

// With 3 rows, record 7 is in column 2, row 1; for cells of 90 by 45 and gaps of 10 its corner is
// (5 + 200, 5 + 55) = (205, 60).
Point HBox::textCellOrigin(int i) const {
  int c = i / VNum_, r = i % VNum_;
  return Point(gapWidth_ / 2 + c * (ItemWidth_ + gapWidth_), gapHeight_ / 2 + r * (ItemHeight_ + gapHeight_));
}

// With the same numbers record 7 lies at (205, 55); CameraContentVBox::selectItem counts its rows
// from this gapless top edge.
Point HBox::imageCellOrigin(int i) const {
  int c = i / VNum_, r = i % VNum_;
  return Point(gapWidth_ / 2 + c * (ItemWidth_ + gapWidth_), r * (ItemHeight_ + gapHeight_));
}

void HBox::createTextScreen() {
  measure();
  // An empty or tiny grid still gets a bitmap of at least one pixel each way.
  int w = std::max(1, static_cast<int>(occupyWidth_));
  int h = std::max(1, static_cast<int>(occupyHeight_));
  bitmapData_ = BitmapData::create(w, h, true, color_);
  bitmap_ = std::make_shared<platform::classic::Bitmap>(bitmapData_, false);
  addChild(bitmap_);

  // One cell template, drawn once per record through a translation.
  auto cell = std::make_shared<platform::classic::Sprite>();
  cell->graphics().beginFill(0x45434B, 1);
  cell->graphics().drawRoundRect(0, 0, ItemWidth_, ItemHeight_, ItemHeight_ * 0.25, ItemHeight_ * 0.25);
  cell->graphics().endFill();
  auto field = std::make_shared<platform::classic::TextField>();
  field->setWordWrap(true);
  field->setMultiline(true);
  field->setWidth(ItemWidth_ * 0.9);
  field->setAutoSize("left");
  platform::classic::TextFormat format;
  format.color = 0xFFFFFF;
  format.size = textfieldHeight_;
  format.align = "left";
  format.font = "黑体";
  field->setDefaultTextFormat(format);
  cell->addChild(field);

  for (int i = 0; i < length_; ++i) {
    platform::Value record = dataArray_.at(static_cast<size_t>(i));
    field->setText(record.get("title").toString());
    diagnostic(field->text());
    // Placed only after setText, since auto-sizing makes the field's size depend on the title.
    field->setX((ItemWidth_ - field->width()) / 2);
    field->setY((ItemHeight_ - field->height()) / 2);
    Point origin = textCellOrigin(i);
    matrix.setTo(1, 0, 0, 1, origin.x, origin.y);
    bitmapData_->draw(*cell, &matrix);
  }
}

void HBox::createGIFScreen() {
  for (int i = 0; i < length_; ++i) {
    platform::Value record = dataArray_.at(static_cast<size_t>(i));
    auto image = std::make_shared<GridImage>();
    Point origin = imageCellOrigin(i);
    image->setPosition(origin.x, origin.y);
    // Listening starts before the load, so that its completion cannot be missed. Images are added
    // in record order, which lets the owning list find record i by child index.
    image->addEventListener("complete", platform::callable_mp(this, &HBox::onComplete));
    addChild(image);
    image->load(record.get("thumb").toString());
  }
  measure();
}

void HBox::onComplete(platform::Event& event) {
  auto* image = dynamic_cast<GridImage*>(event.target());
  if (!image || !image->content()) return;
  const auto& picture = image->content();
  // Scales from the picture's own size and ignores its proportions: a 200 by 200 picture in a 90
  // by 45 cell gets 0.45 and 0.225.
  picture->setScaleX(ItemWidth_ / picture->bitmapData()->width());
  picture->setScaleY(ItemHeight_ / picture->bitmapData()->height());
}

void HBox::hitItem(int i) {
  diagnostic("选择" + std::to_string(i));
  if (!bitmapData_ || !mBitmapData_ || !selectedBMD_ || !alphaBitmapData_) return;
  Point origin = textCellOrigin(i);
  sHelperRect = Rectangle(origin.x, origin.y, ItemWidth_, ItemHeight_);
  sHelperPoint = Point(0, 0);
  // Saves the cell before it is painted over. releseItem needs this copy, so no other press may
  // use selectedBMD_ in between, not even in another grid borrowing it.
  selectedBMD_->copyPixels(*bitmapData_, sHelperRect, sHelperPoint);
  sHelperRect = mBitmapData_->rect();
  sHelperPoint = origin;
  bitmapData_->copyPixels(*mBitmapData_, sHelperRect, sHelperPoint);
  copyPixelsThroughAlpha(*bitmapData_, *selectedBMD_, sHelperRect, *alphaBitmapData_, sHelperPoint);
}

// Expects hitItem(i) to have been the latest press; otherwise the pixels pasted here belong to
// another cell.
void HBox::releseItem(int i) {
  if (!selectedBMD_ || !bitmapData_ || !mBitmapData_) return;
  Point origin = textCellOrigin(i);
  sHelperRect = mBitmapData_->rect();
  sHelperPoint = origin;
  bitmapData_->copyPixels(*mBitmapData_, sHelperRect, sHelperPoint);
  bitmapData_->copyPixels(*selectedBMD_, sHelperRect, sHelperPoint);
}

void HBox::disposeScreen() {
  if (bitmapData_) {
    bitmapData_->dispose();
    bitmapData_.reset();
  }
  for (const auto& child : children())
    if (auto image = std::dynamic_pointer_cast<GridImage>(child)) image->unload();
  removeChildren();
  bitmap_.reset();
  // Comes last because the parent may hold the final reference to this grid.
  if (parent()) parent()->removeChild(this);
}

void HBox::copyPixelsThroughAlpha(BitmapData& dest, const BitmapData& src, const Rectangle& srcRect,
                                  const BitmapData& mask, const Point& destPoint) {
  cairo_surface_flush(src.surface());
  cairo_surface_flush(mask.surface());
  cairo_t* cr = cairo_create(dest.surface());
  cairo_rectangle(cr, destPoint.x, destPoint.y, srcRect.width, srcRect.height);
  cairo_clip(cr);
  // The offset puts the rectangle's corner on destPoint: with srcRect.x 10 and destPoint.x 50 the
  // source shifts by 40, so its pixel 10 lands on 50.
  cairo_set_source_surface(cr, src.surface(), destPoint.x - srcRect.x, destPoint.y - srcRect.y);
  // Cairo blends over by default: under a mask alpha of 0.4 an opaque source pixel gives 0.4 of
  // itself plus 0.6 of what dest held.
  cairo_mask_surface(cr, mask.surface(), destPoint.x, destPoint.y);
  cairo_destroy(cr);
  // The drawing went straight to the surface, so the bitmap has to be told that its pixels
  // changed.
  dest.markDirty();
}

}  // namespace kestrova::app
