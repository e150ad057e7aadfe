/*
 * Shows themes as two single-row featured blocks above a grid that reuses the row window of VBox.
 * useJson splits one reply into three lists, and createItemBoxes stacks captions, blocks and grid
 * from top to bottom, each placed from the one before. The blocks and the grid paint into the same
 * band, so whatever clears or moves the band at the top of the list must have the blocks loaded
 * again. updata does so at a scroll stop and updataScreen after a full repaint.
 */
#include "app/store/ThemeVBox.h"

#include <algorithm>
#include <cmath>

namespace kestrova::app {

using platform::Value;

const platform::ClassInfo& ThemeVBox::staticClassInfo() {
  static const auto info = platform::ClassBuilder<ThemeVBox>("ThemeVBox", &VBox::staticClassInfo())
                               .field("separationHeight", &ThemeVBox::separationHeight)
                               .build();
  return info;
}

ThemeVBox::ThemeVBox() = default;
ThemeVBox::~ThemeVBox() = default;

Value ThemeVBox::featured(const Value& block) const {
  Value list = block.get("list");
  Value out = Value::array();
  // A list that is no array ends the loop at once and leaves the result empty.
  for (size_t i = 0; list.isArray() && i < list.length() && static_cast<int>(i) < std::max(1, HNum); ++i)
    out.push(list.at(i));
  return out;
}

// lastJsonOBJ is left alone here; createLine in VBox asks for further pages only when it is set.
void ThemeVBox::useJson() {
  if (!isShowing()) return;
  Value list = jsonOBJ.get("list");
  hotDataArray = featured(list.get("block1"));
  newDataArray = featured(list.get("block2"));
  Value more = list.get("more_block").get("list");
  dataArray = more.isArray() ? more : Value::array();
  if (!itemBox) createItemBoxes();
}

tarvine::SeparationRef ThemeVBox::caption(const char* text, double y) {
  // The insets add half a gap to the paddings, which lines the bar up with the grid's first cell,
  // itself half a gap in.
  auto bar = std::make_shared<tarvine::Separation>(width(), separationHeight, paddingLeft + gapWidth / 2,
                                                   paddingRight + gapWidth / 2, text, color);
  bar->setY(y);
  nativePanel->addChild(bar);
  return bar;
}

ItemBoxRef ThemeVBox::featuredBlock(const Value& records, double y) {
  auto self = std::static_pointer_cast<Box>(shared_from_this());
  auto block = std::make_shared<ItemBox>(HNum, ItemWidth, ItemHeight, textfieldHeight, gapWidth, gapHeight,
                                         aspectRatio, alias(), records, self, itemBitmapData);
  block->x = paddingLeft;
  block->y = y;
  block->createScreen();
  block->loadScreen();
  return block;
}

void ThemeVBox::createItemBoxes() {
  const int columns = std::max(1, HNum);
  const double exactWidth = (width() - paddingLeft - paddingRight) / columns - gapWidth;
  ItemWidth = std::floor(exactWidth + 0.5);
  // Both sides are rounded from the exact width, so the width's rounding does not carry into the
  // height. An exact width of 230.5, ratio 0.5 and text height 20 give 231 by 145 (115.25 + 40 -
  // 10, rounded).
  ItemHeight = std::floor(exactWidth * aspectRatio + 2 * textfieldHeight - textfieldHeight / 2 + 0.5);
  const double P = rowPitch();

  band()->fillRect(band()->rect(), color);
  mBitmapData = cellBitmap(color);
  alphaBitmapData = cellBitmap(0x99999999);
  selectedBMD = cellBitmap(0xFFFFFFFF);
  itemBitmapData = cellBitmap(color);
  if (!bitmap) bitmap = std::make_shared<platform::classic::Bitmap>(band(), false);
  bitmap->setBitmapData(band());
  bitmap->setPosition(0, 0);  // over the featured blocks while the first rows show
  nativePanel->addChildAt(bitmap, 0);

  hotSeparation = caption(HOT, paddingTop);
  hotItemBox = featuredBlock(hotDataArray, hotSeparation->y() + separationHeight);
  // A featured block is one row high, so the next caption comes one cell and two gaps further
  // down.
  newSeparation = caption(NEW, hotItemBox->y + ItemHeight + 2 * gapHeight);
  newItemBox = featuredBlock(newDataArray, newSeparation->y() + separationHeight);
  moreSeparation = caption(MORE, newItemBox->y + ItemHeight + 2 * gapHeight);
  itemBox = std::make_shared<ItemContainer>();
  itemBox->x = paddingLeft;
  itemBox->y = moreSeparation->y() + separationHeight;

  // R is the number of rows the band holds. For 13 rows, 4 are kept above the showing row and 8
  // below it: 4 + 1 + 8 = 13.
  const int R = P > 0 ? static_cast<int>(band()->height() / P) : 1;
  lineCache_up = R / 3;
  lineCache_down = R - lineCache_up - 1;
  // Index of the last row: 10 records in 3 columns give 3. Without records -1/3 truncates to 0, a
  // row that gets no cells.
  lineMax = static_cast<int>(std::trunc((static_cast<double>(dataArray.length()) - 1) / columns));
  hotItemBox->loadScreen();
  newItemBox->loadScreen();
  createLine();
  loadLine();
}

// The base fills the whole band with the background, which wipes the featured blocks too; they are
// loaded again if the band lies over them.
void ThemeVBox::updataScreen() {
  VBox::updataScreen();
  if (targetTopLine == 0 && hotItemBox && newItemBox) {
    hotItemBox->loadScreen();
    newItemBox->loadScreen();
  }
}

ItemRef ThemeVBox::hitBlock(const ItemBoxRef& block, int column, double y) const {
  if (!block || y <= block->y || y >= block->y + block->height) return nullptr;
  // One row means the column alone names the cell.
  if (column < 0) return nullptr;
  return block->getChildAt(static_cast<unsigned>(column));
}

void ThemeVBox::selectItem() {
  selectedItem = nullptr;
  if (!itemBox || !nativePanel) return;
  const platform::Point at = touchPoint();
  const double x = at.x - paddingLeft;
  const int c = static_cast<int>(std::trunc(x / (ItemWidth + gapWidth)));
  if (x < 0 || c >= HNum) return;  // the paddings beside the grid
  const double y = at.y - nativePanel->y();
  selectedItem = hitBlock(hotItemBox, c, y);
  if (!selectedItem) selectedItem = hitBlock(newItemBox, c, y);
  // Reached when neither block was hit; the grid starts at itemBox->y, so row 2, column 1 of 3 is
  // cell 7.
  if (!selectedItem && y > itemBox->y) {
    const int r = static_cast<int>(std::trunc((y - itemBox->y) / rowPitch()));
    const int n = c + r * HNum;
    if (n >= 0 && static_cast<unsigned>(n) < itemBox->numChildren())
      selectedItem = itemBox->getChildAt(static_cast<unsigned>(n));
  }
  if (selectedItem) hitSelectedItem();
}

void ThemeVBox::dispatchOrder() {
  if (!selectedItem) return;
  Value title = selectedItem->data.get("title");
  // A theme without a title sends an empty string, so listeners get the key "title" in either
  // case.
  dispatchEventWith(EVENT_OPEN_THEME, true,
                    Value::map({{"key", selectedItem->id}, {"title", title.isNullish() ? "" : title.toString()}}));
}

void ThemeVBox::updata() {
  if (!itemBox || !nativePanel || !nativePanelMask) return;
  const double P = rowPitch();
  // While the featured blocks are in view the grid's top is below the mask and the quotient
  // negative, so it is held at 0. With the mask at 0, the grid at 600 and a pitch of 150, a panel
  // at -300 gives -2, hence 0, and one at -1000 gives 2.
  showingLine = std::max(0, static_cast<int>(std::trunc(-(nativePanel->y() + itemBox->y - nativePanelMask->y()) / P)));
  targetTopLine = std::max(0, showingLine - lineCache_up);
  // The jump from 0 to the grid's own offset is part of the distance moveBand shifts the pixels
  // by.
  moveBand(targetTopLine == 0 ? 0 : itemBox->y + targetTopLine * P);
  if (showingLine == 0 && hotItemBox && newItemBox) {
    hotItemBox->loadScreen();
    newItemBox->loadScreen();
  }
  createLine();
  disposeLine();
  loadLine();
  dispatchEventWith(EVENT_RESUME_PLAYER, true);
}

void ThemeVBox::disposeScreen() {
  for (auto* block : {&hotItemBox, &newItemBox}) {
    if (*block) (*block)->disposeScreen();
    *block = nullptr;
  }
  for (auto* bar : {&hotSeparation, &newSeparation, &moreSeparation}) {
    // A bar is taken off the panel only while it still has a parent.
    if (*bar && nativePanel && (*bar)->parent()) nativePanel->removeChild(*bar);
    *bar = nullptr;
  }
  hotDataArray = Value();
  newDataArray = Value();
  // The base goes last, as it lets go of the band and the grid.
  VBox::disposeScreen();
}

}  // namespace kestrova::app
