#pragma once
// Moves a bitmap's rows by d in place (down for d > 0, up for d < 0), a
// block of rows at a time, so that the copy of a tall bitmap can be spread
// over several frames. Rows are written in the order a single memmove would
// write them (from the top for d < 0, from the bottom for d > 0), so a row
// not written yet still holds its old pixels: at every step the rows in
// [newBegin(), newEnd()) hold the shifted picture and the others the old
// one. The strip that the shift leaves uncovered (the top d rows for d > 0,
// the bottom -d rows for d < 0) is filled with the fill colour when asked
// to, and otherwise keeps what was there. The bitmap must outlive the shift
// and not change size while it runs.

#include "platform/runtime/BitmapData.h"

namespace kestrova::app {

class BandShift {
 public:
  BandShift(platform::BitmapDataRef band, int d, uint32_t fill, bool fillStrip);

  // Moves up to `rows` more rows; true when the shift is complete.
  bool step(int rows);
  // Moves every row left.
  void finish();
  bool done() const { return next_ == end_; }
  int shift() const { return d_; }
  // The rows that hold the shifted picture.
  int newBegin() const { return d_ > 0 ? next_ : 0; }
  int newEnd() const { return d_ > 0 ? height_ : next_; }
  const platform::BitmapDataRef& band() const { return band_; }

 private:
  void copyRows(int first, int last);  // destination rows [first, last)

  platform::BitmapDataRef band_;
  int d_;
  uint32_t fill_;
  bool fillStrip_;
  int height_;
  int next_;  // the next row to write (d > 0: the row above it)
  int end_;
};

}  // namespace kestrova::app
