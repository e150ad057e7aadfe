#pragma once
// A block of store cells laid out as a grid at once from an array of
// records: HNum cells to a row, each ItemWidth x ItemHeight with half a gap
// around it. createScreen makes the cells (and sets the block's height to
// its rows, one row at least), loadScreen has every cell load into the
// block's scratch cell bitmap, disposeScreen lets them go.

#include <string>

#include "app/store/ItemContainer.h"
#include "platform/core/Value.h"
#include "platform/runtime/BitmapData.h"

namespace kestrova::app {

class Box;

class ItemBox : public ItemContainer {
 public:
  ItemBox(int HNum, double ItemWidth, double ItemHeight, double textfieldHeight, double gapWidth, double gapHeight,
          double aspectRatio, std::string type, platform::Value dataArray, const std::shared_ptr<Box>& rootBox,
          platform::BitmapDataRef itemBitmapData);

  void createScreen();
  void loadScreen();
  void disposeScreen();

  int HNum;
  double ItemWidth, ItemHeight, textfieldHeight, gapWidth, gapHeight, aspectRatio;
  std::string type;
  platform::Value dataArray;
  int recordCount;  // the number of records (the container's length counts cells)
  std::weak_ptr<Box> rootBox;
  platform::BitmapDataRef itemBitmapData;
};

using ItemBoxRef = std::shared_ptr<ItemBox>;

}  // namespace kestrova::app
