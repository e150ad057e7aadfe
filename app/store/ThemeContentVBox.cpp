/*
 * Lays out one theme as up to two captioned blocks of cells and paints them into a single bitmap.
 * useJson takes the records, and createItemBoxes sizes the cells, builds the blocks and the
 * bitmap, then loads the cells. The blocks have different cell sizes, while the base class works
 * with one current set of cell bitmaps, so that set is switched before a cell is drawn or
 * selected. disposeScreen undoes all this before the next theme.
 */
#include "app/store/ThemeContentVBox.h"

#include <algorithm>
#include <cmath>

namespace kestrova::app {

using platform::Value;

namespace {

// Turns a missing or malformed list into an empty array, which createItemBoxes treats as an absent
// block.
Value arrayOf(const Value& v) { return v.isArray() ? v : Value::array(); }

// The first records of a block that fit, as whole rows, between y and the
// tallest bitmap there can be.
Value fitting(const Value& records, int columns, double y, double pitch) {
  // With 1000 pixels of room and a pitch of 300, 3 whole rows fit; at 4 columns that keeps 12
  // records. No room, or a pitch of zero, keeps none.
  const double room = platform::BitmapData::kMaxSide - y;
  const size_t rows = pitch > 0 && room > 0 ? static_cast<size_t>(room / pitch) : 0;
  const size_t keep = std::min(records.length(), rows * static_cast<size_t>(columns));
  if (keep == records.length()) return records;
  Value out = Value::array();
  for (size_t i = 0; i < keep; ++i) out.push(records.at(i));
  return out;
}

}  // namespace

const platform::ClassInfo& ThemeContentVBox::staticClassInfo() {
  static const auto info = platform::ClassBuilder<ThemeContentVBox>("ThemeContentVBox", &Box::staticClassInfo())
                               .field("separationHeight", &ThemeContentVBox::separationHeight)
                               .build();
  return info;
}

ThemeContentVBox::ThemeContentVBox() = default;
ThemeContentVBox::~ThemeContentVBox() = default;

void ThemeContentVBox::useJson() {
  if (!isShowing()) return;
  Value theme = jsonOBJ.get("theme");
  sceneDataArray = arrayOf(theme.get("scenes").get("contents"));
  materialsDataArray = arrayOf(theme.get("materials").get("contents"));
  createItemBoxes();
}

void ThemeContentVBox::makeCellSet(const CellSet& set) {
  *set.normal = cellBitmap(color);
  *set.alpha = cellBitmap(0x99999999);
  *set.selected = cellBitmap(0xFFFFFFFF);
  *set.item = cellBitmap(color);
}

// The scratch bitmap is left out: each block was handed its own in makeBlock.
void ThemeContentVBox::useCellSet(const CellSet& set) {
  mBitmapData = *set.normal;
  alphaBitmapData = *set.alpha;
  selectedBMD = *set.selected;
}

// Reads the current ItemWidth and ItemHeight and takes the scratch bitmap as it is now, so the
// block's size must be set and makeCellSet run beforehand.
ItemBoxRef ThemeContentVBox::makeBlock(int columns, double aspect, const char* type, const Value& records,
                                       const platform::BitmapDataRef& scratch, double y) {
  auto self = std::static_pointer_cast<Box>(shared_from_this());
  auto block = std::make_shared<ItemBox>(columns, ItemWidth, ItemHeight, textfieldHeight, gapWidth, gapHeight,
                                         aspect, type, records, self, scratch);
  block->x = paddingLeft;
  block->y = y;
  block->createScreen();
  return block;
}

void ThemeContentVBox::createItemBoxes() {
  const double inner = width() - paddingLeft - paddingRight;
  auto bar = [&](const char* text, double y) {
    auto s = std::make_shared<tarvine::Separation>(width(), separationHeight, paddingLeft + gapWidth / 2,
                                                   paddingRight + gapWidth / 2, text, color);
    s->setY(y);
    return s;
  };
  if (sceneDataArray.length() > 0) {
    // An inner width of 720 with 3 columns and a gap of 10 gives cells 230 wide. The size is also
    // kept under the scene's own name, since the second block overwrites ItemWidth and hit tests
    // still need it.
    sceneItemWidth = ItemWidth = std::floor(inner / sceneHNum - gapWidth);
    sceneItemHeight = ItemHeight = std::floor(ItemWidth * sceneAspectRatio + 2 * textfieldHeight);
    makeCellSet(sceneSet());
    // Records are cut before the block is built, so its cell count and height cover just the rows
    // that fit.
    sceneDataArray = fitting(sceneDataArray, sceneHNum, paddingTop + separationHeight, ItemHeight + gapHeight);
    sceneSeparation = bar(SCENES, paddingTop);
    sceneItemBox = makeBlock(sceneHNum, sceneAspectRatio, "changjingBox", sceneDataArray, itemSceneBitmapData,
                             paddingTop + separationHeight);
  }
  if (materialsDataArray.length() > 0) {
    materialsItemWidth = ItemWidth = std::floor(inner / materialsHNum - gapWidth);
    materialsItemHeight = ItemHeight = std::floor(ItemWidth * materialsAspectRatio + 2 * textfieldHeight);
    makeCellSet(materialsSet());
    // The second caption follows the scenes by one gap, or takes the top of the panel when there
    // are none.
    const double barY = sceneItemBox ? sceneItemBox->y + sceneItemBox->height + gapHeight : paddingTop;
    materialsDataArray =
        fitting(materialsDataArray, materialsHNum, barY + separationHeight, ItemHeight + gapHeight);
    materialsSeparation = bar(CHARACTERS, barY);
    materialsItemBox = makeBlock(materialsHNum, materialsAspectRatio, "xingxiangBox", materialsDataArray,
                                 itemMaterialsBitmapData, barY + separationHeight);
  }
  const double H = std::min<double>(contentBottom(), platform::BitmapData::kMaxSide);
  if (H < 1 || width() < 1) return;  // an empty theme: nothing to paint
  content_ = platform::BitmapData::create(static_cast<int>(width()), static_cast<int>(H), true, color);
  setBitmapData(content_);
  bitmap = std::make_shared<platform::classic::Bitmap>(content_, false);
  // Index 0 puts the content beneath the captions, which are added after it.
  nativePanel->addChildAt(bitmap, 0);
  for (const auto& s : {sceneSeparation, materialsSeparation})
    if (s) nativePanel->addChild(s);
  // Cells are loaded last, once the content bitmap has become the panel's bitmap.
  if (sceneItemBox) sceneItemBox->loadScreen();
  if (materialsItemBox) materialsItemBox->loadScreen();
}

// The character block lies below the scenes, so when present its bottom is the content's bottom.
double ThemeContentVBox::contentBottom() const {
  const ItemBoxRef& last = materialsItemBox ? materialsItemBox : sceneItemBox;
  return last ? last->y + last->height : 0;
}

void ThemeContentVBox::setYrange() {
  if (!nativePanelMask) return;
  Ymax = nativePanelMask->y();
  // With the mask at 100, a height of 500 and content 1200 tall, the panel may move from 100 to
  // -600. Content 300 tall would give 300, so Ymin is pulled back to Ymax and the panel stays put.
  Ymin = nativePanelMask->y() + height() - contentBottom();
  if (Ymin > Ymax) Ymin = Ymax;
}

ItemRef ThemeContentVBox::hitBlock(const ItemBoxRef& block, int columns, double cellWidth, double cellHeight) const {
  if (!block) return nullptr;
  const platform::Point at = touchPoint();
  // The blocks move with the panel vertically, so its y is taken off; x needs the block's own
  // offset alone.
  const double y = at.y - nativePanel->y();
  if (y <= block->y || y >= block->y + block->height) return nullptr;
  const double x = at.x - block->x;
  const int column = static_cast<int>(std::trunc(x / (cellWidth + gapWidth)));
  // Truncation turns a small negative x into column 0, hence the separate test of the sign.
  if (x < 0 || column >= columns) return nullptr;
  const int row = static_cast<int>(std::trunc((y - block->y) / (cellHeight + gapHeight)));
  const int n = column + row * columns;
  // The last row may be partly empty: with 10 records in 4 columns, places 10 and 11 hold no cell.
  if (n < 0 || n >= block->recordCount) return nullptr;
  return block->getChildAt(static_cast<unsigned>(n));
}

void ThemeContentVBox::selectItem() {
  selectedItem = nullptr;
  if (!nativePanel) return;
  if (auto scene = hitBlock(sceneItemBox, sceneHNum, sceneItemWidth, sceneItemHeight)) {
    selectedItem = scene;
    // The set must be switched before hitSelectedItem, which works with the base's bitmaps.
    useCellSet(sceneSet());
  } else if (auto character = hitBlock(materialsItemBox, materialsHNum, materialsItemWidth, materialsItemHeight)) {
    selectedItem = character;
    useCellSet(materialsSet());
  }
  if (selectedItem) hitSelectedItem();
}

// Cells of the two blocks may be drawn in any order, so the item's type, as given to makeBlock,
// picks the set for each draw.
void ThemeContentVBox::drawBitMapData(const Item& item) {
  if (item.type == "changjingBox")
    useCellSet(sceneSet());
  else if (item.type == "xingxiangBox")
    useCellSet(materialsSet());
  Box::drawBitMapData(item);
}

void ThemeContentVBox::dispatchOrder() {
  if (selectedItem) dispatchEventWith(EVENT_ADD_MATERIAL, true, Value::map({{"key", selectedItem->id}}));
}

void ThemeContentVBox::updata() { dispatchEventWith(EVENT_RESUME_PLAYER, true); }

void ThemeContentVBox::disposeScreen() {
  // The loops go over the addresses of the fields, so setting null clears the members and not
  // copies.
  for (auto* bar : {&sceneSeparation, &materialsSeparation}) {
    if (*bar && nativePanel && (*bar)->parent()) nativePanel->removeChild(*bar);
    *bar = nullptr;
  }
  for (auto* block : {&sceneItemBox, &materialsItemBox}) {
    if (*block) (*block)->dispose();
    *block = nullptr;
  }
  for (const CellSet& set : {sceneSet(), materialsSet()})
    for (auto* b : {set.normal, set.alpha, set.selected, set.item}) {
      if (*b) (*b)->dispose();
      *b = nullptr;
    }
  // The base's fields may still refer to the cell bitmaps just disposed, so they are cleared
  // before Box::disposeScreen runs.
  mBitmapData = alphaBitmapData = selectedBMD = itemBitmapData = nullptr;
  // The content bitmap was made for this theme: it goes with it.
  if (content_) content_->dispose();
  content_ = nullptr;
  setBitmapData(nullptr);
  sceneDataArray = Value();
  materialsDataArray = Value();
  Box::disposeScreen();
}

}  // namespace kestrova::app
