/*
 * Builds a grid of Items from an array value and starts their loads. createScreen has to run
 * before loadScreen, which otherwise finds no cells.
 */
#include "app/store/ItemBox.h"

#include <cmath>

#include "app/store/Box.h"

namespace kestrova::app {

// A column count of zero or less becomes 1, because createScreen divides by it. recordCount reads
// the dataArray member, which is declared, and so initialised, before it; a value that is not an
// array counts as no records.
ItemBox::ItemBox(int HNum_, double ItemWidth_, double ItemHeight_, double textfieldHeight_, double gapWidth_,
                 double gapHeight_, double aspectRatio_, std::string type_, platform::Value dataArray_,
                 const std::shared_ptr<Box>& rootBox_, platform::BitmapDataRef itemBitmapData_)
    : HNum(HNum_ > 0 ? HNum_ : 1),
      ItemWidth(ItemWidth_),
      ItemHeight(ItemHeight_),
      textfieldHeight(textfieldHeight_),
      gapWidth(gapWidth_),
      gapHeight(gapHeight_),
      aspectRatio(aspectRatio_),
      type(std::move(type_)),
      dataArray(std::move(dataArray_)),
      recordCount(dataArray.isArray() ? static_cast<int>(dataArray.length()) : 0),
      rootBox(rootBox_),
      itemBitmapData(std::move(itemBitmapData_)) {}

void ItemBox::createScreen() {
  auto box = rootBox.lock();
  for (int i = 0; i < recordCount; ++i) {
    auto item = std::make_shared<Item>(type, aspectRatio, dataArray.at(static_cast<size_t>(i)), box);
    item->textfieldHeight = textfieldHeight;
    item->width = ItemWidth;
    item->height = ItemHeight;
    // With 3 columns, width 100 and gap 10, record 4 falls in column 1 of row 1, at x = 5 + 110 =
    // 115.
    item->x = gapWidth * 0.5 + (i % HNum) * (ItemWidth + gapWidth);
    const int row = i / HNum;
    item->y = gapHeight * 0.5 + row * (ItemHeight + gapHeight);
    addChild(item);
  }
  // Seven records in 3 columns give trunc(6 / 3) + 1 = 3 rows.
  height = (std::trunc(static_cast<double>(recordCount - 1) / HNum) + 1) * (ItemHeight + gapHeight);
}

void ItemBox::loadScreen() {
  for (const auto& item : itemVector) item->load(itemBitmapData);
}

void ItemBox::disposeScreen() {
  for (const auto& item : itemVector) item->disposeImage();
}

}  // namespace kestrova::app
