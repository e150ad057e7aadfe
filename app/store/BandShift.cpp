/*
 * Spreads an in-place row shift over calls to step, which cuts off the next block of destination
 * rows and has copyRows fill it by memmove or, for rows without a source, with a colour.
 */
#include "app/store/BandShift.h"

#include <algorithm>
#include <cstring>

namespace kestrova::app {

BandShift::BandShift(platform::BitmapDataRef band, int d, uint32_t fill, bool fillStrip)
    : band_(std::move(band)), d_(d), fill_(fill), fillStrip_(fillStrip) {
  height_ = band_ && !band_->isDisposed() ? band_->height() : 0;
  // With no shift next_ and end_ both become 0, so done() holds from the start.
  if (d_ == 0) height_ = 0;
  // Downwards the rows are written from the bottom up, upwards from the top down.
  next_ = d_ > 0 ? height_ : 0;
  end_ = d_ > 0 ? 0 : height_;
}

bool BandShift::step(int rows) {
  if (done()) return true;
  if (!band_ || band_->isDisposed()) {
    // Marking it done lets a caller that loops on done() end.
    next_ = end_;
    return true;
  }
  rows = std::max(1, rows);
  if (d_ > 0) {
    const int first = std::max(0, next_ - rows);
    copyRows(first, next_);
    next_ = first;
  } else {
    const int last = std::min(height_, next_ + rows);
    copyRows(next_, last);
    next_ = last;
  }
  band_->markDirty();
  return done();
}

void BandShift::finish() { step(height_); }

// A destination row comes from the row d_ above it. With d_ 3, the block [0, 5) splits into a copy
// of rows [0, 2) to [3, 5) and the strip [0, 3).
void BandShift::copyRows(int first, int last) {
  const size_t stride = static_cast<size_t>(band_->stride());
  uint8_t* data = band_->data();
  // The destination rows whose source lies inside the bitmap, then the strip.
  int copyFirst = first, copyLast = last, stripFirst = first, stripLast = first;
  if (d_ > 0) {
    copyFirst = std::max(first, d_);
    stripFirst = first;
    stripLast = std::min(last, d_);
  } else {
    copyLast = std::min(last, height_ + d_);
    stripFirst = std::max(first, height_ + d_);
    stripLast = last;
  }
  if (copyLast > copyFirst)
    std::memmove(data + stride * copyFirst, data + stride * (copyFirst - d_), stride * (copyLast - copyFirst));
  if (fillStrip_ && stripLast > stripFirst)
    band_->fillRect(platform::Rectangle(0, stripFirst, band_->width(), stripLast - stripFirst), fill_);
}

}  // namespace kestrova::app
