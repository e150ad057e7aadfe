#pragma once
// A row grid on the classic display list: a fixed number of rows, growing to
// the right one column after another. Record i lies in column i / VNum and
// row i % VNum. Two kinds of grid:
//   - a text grid (createTextScreen): every record's title drawn once into
//     one grid bitmap owned by the grid, shown by its only child; a pressed
//     cell (hitItem) shows at the alpha mask's opacity over the panel colour
//     and releseItem puts it back, by block copies through three cell-sized
//     bitmaps that the owning list lends to all its grids;
//   - an image grid (createGIFScreen): one GridImage child per record, child
//     i showing record i's "thumb", stretched to the cell when it has loaded.
// occupyWidth/occupyHeight are the grid's size ((cell + gap) per column and
// per row); a grid with no records still has one column. The grid borrows
// the three cell-sized bitmaps and never frees them; disposeScreen frees the
// grid bitmap, drops the children and leaves the parent.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Value.h"
#include "platform/runtime/BitmapData.h"
#include "platform/runtime/Matrix.h"
#include "platform/runtime/Point.h"
#include "platform/runtime/Rectangle.h"
#include "platform/scene/classic/Bitmap.h"
#include "platform/scene/classic/Sprite.h"
#include "platform/scene/classic/TextField.h"

namespace kestrova::app {

class HBox : public platform::classic::Sprite {
  PLATFORM_OBJECT(HBox)
 public:
  HBox(int HNum, double VNum, double ItemWidth, double ItemHeight, double textfieldHeight, double gapWidth,
       double gapHeight, double aspectRatio, std::string type, platform::Value dataArray,
       platform::BitmapDataRef mBitmapData, platform::BitmapDataRef alphaBitmapData,
       platform::BitmapDataRef selectedBMD, uint32_t color);
  ~HBox() override;

  void createTextScreen();
  void createGIFScreen();
  // An image of the grid has loaded: it takes the cell's size.
  void onComplete(platform::Event& event);
  void hitItem(int i);
  void releseItem(int i);
  void disposeScreen();

  int length() const { return length_; }
  double occupyWidth() const { return occupyWidth_; }
  double occupyHeight() const { return occupyHeight_; }
  int VNum() const { return VNum_; }
  const std::string& type() const { return type_; }
  const platform::Value& dataArray() const { return dataArray_; }
  const platform::BitmapDataRef& bitmapData() const { return bitmapData_; }
  const platform::classic::BitmapRef& bitmap() const { return bitmap_; }

  // Cell origin of record i in a text grid (half a gap above the first row).
  platform::Point textCellOrigin(int i) const;
  // Cell origin of record i in an image grid (no gap above the first row).
  platform::Point imageCellOrigin(int i) const;

  // Copies srcRect of src to destPoint over dest, each source pixel's alpha
  // multiplied by the alpha of mask at the same offset from the rectangle's
  // corner, blended over what dest holds (alpha merging).
  static void copyPixelsThroughAlpha(platform::BitmapData& dest, const platform::BitmapData& src,
                                     const platform::Rectangle& srcRect, const platform::BitmapData& mask,
                                     const platform::Point& destPoint);

 private:
  void measure();
  int columns() const;

  int VNum_;
  double ItemWidth_;
  double ItemHeight_;
  double textfieldHeight_;
  double gapWidth_;
  double gapHeight_;
  std::string type_;
  platform::Value dataArray_;
  platform::BitmapDataRef mBitmapData_;
  platform::BitmapDataRef alphaBitmapData_;
  platform::BitmapDataRef selectedBMD_;
  uint32_t color_;
  int length_ = 0;
  double occupyWidth_ = 0;
  double occupyHeight_ = 0;
  platform::BitmapDataRef bitmapData_;
  platform::classic::BitmapRef bitmap_;

  // Scratch shared by every grid: a press or release allocates nothing.
  static platform::Rectangle sHelperRect;
  static platform::Point sHelperPoint;
  static platform::Matrix matrix;
};

using HBoxRef = std::shared_ptr<HBox>;

}  // namespace kestrova::app
