/*
 * Gives the panel base cell geometry that a test can work out by hand. createItemBoxes turns the
 * reply into a row of cells and starts their loading; selectItem later looks a touch up in that
 * row and leaves the hit in selectedItem, whose id dispatchOrder sends on. useJson and
 * onLoadFinish count the call and then run the base version, so the base's own work still happens.
 */
#pragma once
// A minimal panel on the store panel base for its tests: one row of four
// character cells from the reply's "list", fixed scroll bounds (the panel
// may move 500 pixels up), a hit test by column, and counters of the hooks.

#include <memory>
#include <string>

#include "app/store/Box.h"
#include "app/store/ItemContainer.h"

namespace storetest {

class TestBox : public kestrova::app::Box {
 public:
  static constexpr double kCellWidth = 240, kCellHeight = 370, kPitch = 260;

  void useJson() override {
    ++useCount;
    Box::useJson();
  }
  void createItemBoxes() override {
    ItemWidth = kCellWidth;
    ItemHeight = kCellHeight;
    mBitmapData = cellBitmap(color);
    alphaBitmapData = cellBitmap(0x99999999);
    selectedBMD = cellBitmap(0xFFFFFFFF);
    itemBitmapData = cellBitmap(color);
    bitmapData()->fillRect(bitmapData()->rect(), color);
    bitmap = std::make_shared<platform::classic::Bitmap>(bitmapData());
    nativePanel->addChildAt(bitmap, 0);
    cells = std::make_shared<kestrova::app::ItemContainer>();
    cells->x = 10;
    cells->y = 10;
    platform::Value list = jsonOBJ.get("list");
    // shared_from_this needs the panel to be owned by a shared_ptr already, so a test cannot put
    // it on the stack.
    auto self = std::static_pointer_cast<Box>(shared_from_this());
    for (size_t i = 0; i < 4 && i < list.length(); ++i) {
      auto item = std::make_shared<kestrova::app::Item>(alias(), 16.0 / 13, list.at(i), self);
      item->width = kCellWidth;
      item->height = kCellHeight;
      item->textfieldHeight = textfieldHeight;
      item->color = color;
      item->x = kPitch * static_cast<double>(i);
      cells->addChild(item);
      item->load(itemBitmapData);
    }
  }
  void setYrange() override {
    Ymax = nativePanelMask->y();
    Ymin = Ymax - 500;
  }
  // The selection is cleared first, so a touch above or below the row leaves it null. Columns are
  // whole pitches: 250 pixels from the row's left gives 250 / 260 = 0, so the 20-pixel gap after a
  // cell counts as that cell.
  void selectItem() override {
    selectedItem = nullptr;
    platform::Point at = touchPoint();
    double y = at.y - nativePanel->y() - cells->y;
    if (y < 0 || y > kCellHeight) return;
    auto n = static_cast<unsigned>((at.x - cells->x) / kPitch);
    selectedItem = cells->getChildAt(n);
    hitSelectedItem();
  }
  void dispatchOrder() override {
    ++orderCount;
    dispatchEventWith(EVENT_ADD_MATERIAL, true, platform::Value::map({{"key", selectedItem->id}}));
  }
  void updata() override { ++updataCount; }
  void onLoadFinish() override {
    ++finishCount;
    Box::onLoadFinish();
  }
  // Having no cells counts as not loaded, so a wait on this cannot end before the row is built.
  bool allCellsLoaded() const {
    if (!cells || cells->numChildren() == 0) return false;
    for (const auto& item : cells->itemVector)
      if (item->loadState != kestrova::app::Item::LOADED) return false;
    return true;
  }

  std::shared_ptr<kestrova::app::ItemContainer> cells;
  int useCount = 0, updataCount = 0, orderCount = 0, finishCount = 0;
};

}  // namespace storetest
