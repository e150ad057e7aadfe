/*
 * Shows a long list as a grid of which only a window of rows is painted, into a bitmap band that
 * follows the scroll position. useJson takes the first page and createItemBoxes fixes the cell
 * size and window; createLine makes cells, loadLine queues rows for painting, and onPaintFrame
 * paints a few cells a frame. At a scroll stop updata moves the band, shifts the pixels worth
 * keeping and queues the rows that are new. Nearing the last record, createLine asks for the next
 * page, which onPage checks and decodeMoreJSONHandler appends. A shift spread over frames must be
 * finished before other code paints into the band.
 */
#include "app/store/VBox.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "app/store/StoreRequests.h"
#include "engine/assets/NetworkManager.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/TouchEvent.h"
#include "platform/scene/classic/Shape.h"

namespace kestrova::app {

using platform::Point;
using platform::Value;

namespace {

// Truncates towards zero, so -0.5 becomes 0; callers that care about negative positions test the
// sign themselves.
int truncated(double v) { return static_cast<int>(std::trunc(v)); }

// Halves go up: 2.5 becomes 3 and -2.5 becomes -2.
double roundHalfUp(double v) { return std::floor(v + 0.5); }

}  // namespace

const platform::ClassInfo& VBox::staticClassInfo() {
  static const auto info = platform::ClassBuilder<VBox>("VBox", &Box::staticClassInfo()).build();
  return info;
}

VBox::VBox() = default;
VBox::~VBox() = default;

// Translates the panel's alias into the type the list request takes; an alias not named here asks
// for "material".
std::string VBox::listType() const {
  const std::string& a = alias();
  if (a == "daojuBox") return "prop";
  if (a == "changjingBox") return "scene";
  if (a == "zhutiBox") return "theme";
  if (a == "musicBox") return "bgm";
  return "material";
}

void VBox::init() {
  showingLine = topLine = targetTopLine = 0;
  // -1 stands for no row yet: the loops that create and paint count up first and so begin with row
  // 0.
  buttomLine = createdLine = -1;
  Box::init();
}

// Uses the bitmap the panel was given, or makes one four panels tall. ownBand_ marks the latter as
// this list's to dispose; the sizes are at least 1 for a panel without an area.
const platform::BitmapDataRef& VBox::band() {
  if (!bitmapData()) {
    ownBand_ = platform::BitmapData::create(std::max(1, static_cast<int>(width())),
                                            std::max(1, static_cast<int>(height() * 4)), true, 0xFFFFFFFF);
    setBitmapData(ownBand_);
  }
  return bitmapData();
}

void VBox::setBitmapData(platform::BitmapDataRef band) {
  // Repainting is needed only when a different band arrives after the grid was built; null or the
  // same band just goes to the base.
  const bool replaced = band && band != bitmapData() && bitmap && itemBox;
  if (replaced) finishBandShift();  // a shift under way ends on the band it started on
  Box::setBitmapData(std::move(band));
  if (!replaced) return;
  bitmap->setBitmapData(bitmapData());
  // The new band holds none of this list's pixels, so the rows of the window are queued again.
  updataScreen();
}

void VBox::updataScreen() {
  if (!itemBox) return;
  endBandShift();  // the whole band is painted again
  band()->fillRect(band()->rect(), color);
  for (int row = topLine; row <= buttomLine; ++row) drawRow(row);
}

void VBox::useJson() {
  // Kept because createLine reads its count to decide whether another page may exist.
  lastJsonOBJ = jsonOBJ;
  if (!isShowing()) return;
  Value list = jsonOBJ.get("list");
  dataArray = list.isArray() ? list : Value::array();
  // Fewer records than were asked for means the list ends here.
  if (static_cast<int>(dataArray.length()) < requestNum) onLoadFinish();
  if (!itemBox) createItemBoxes();
}

// Cell sizes come from the panel's width. With an inner width of 700, 3 columns and a gap of 10
// the exact width is 223.33, rounded to 223, while the height is worked out from 223.33.
void VBox::createItemBoxes() {
  const int columns = std::max(1, HNum);
  const double exactWidth = (width() - paddingLeft - paddingRight) / columns - gapWidth;
  double exactHeight = exactWidth * aspectRatio + 2 * textfieldHeight;
  if (alias() == "zhutiBox") exactHeight -= textfieldHeight / 2;
  ItemWidth = roundHalfUp(exactWidth);
  ItemHeight = roundHalfUp(exactHeight);
  itemBox = std::make_shared<ItemContainer>();
  itemBox->x = paddingLeft;
  itemBox->y = paddingTop;

  const double P = rowPitch();
  const int R = P > 0 ? truncated(band()->height() / P) : 1;
  // A third of the band's rows go above the showing row and the rest, less that row, below it, so
  // the window just fits the band.
  lineCache_up = truncated(R / 3.0);
  lineCache_down = truncated(R - lineCache_up - 1);

  band()->fillRect(band()->rect(), color);
  if (!bitmap) {
    bitmap = std::make_shared<platform::classic::Bitmap>(band(), false);
  }
  bitmap->setBitmapData(band());
  bitmap->setPosition(0, itemBox->y + targetTopLine * P);
  nativePanel->addChildAt(bitmap, 0);

  mBitmapData = cellBitmap(color);
  alphaBitmapData = cellBitmap(0x99999999);
  selectedBMD = cellBitmap(0xFFFFFFFF);
  itemBitmapData = cellBitmap(color);

  // Last row's index, counted from 0: 9 records in 3 columns give 2, a tenth gives 3.
  lineMax = truncated((static_cast<double>(dataArray.length()) - 1) / columns);
  createLine();
  loadLine();
}

// Creates cells row by row in record order, so a cell's child index equals its record number.
// drawRow and selectItem find cells by that number, and cells already made are kept when their row
// leaves the window.
void VBox::createLine() {
  if (!itemBox) return;
  const int columns = std::max(1, HNum);
  const double P = rowPitch();
  const size_t records = dataArray.length();
  auto self = std::static_pointer_cast<Box>(shared_from_this());
  while (createdLine < showingLine + lineCache_down && createdLine < lineMax) {
    ++createdLine;
    logger.debug("创建行", createdLine);
    for (int c = 0; c < columns; ++c) {
      const int n = c + columns * createdLine;
      // The last row may be short: with 10 records in 3 columns, row 3 gets cell 9 and skips 10
      // and 11.
      if (n < 0 || static_cast<size_t>(n) >= records) continue;
      auto item = std::make_shared<Item>(alias(), aspectRatio, dataArray.at(static_cast<size_t>(n)), self);
      item->textfieldHeight = textfieldHeight;
      item->width = ItemWidth;
      item->height = ItemHeight;
      item->color = color;
      // Half a gap on the near side centres the cell in its pitch.
      item->x = gapWidth / 2 + c * (ItemWidth + gapWidth);
      item->y = gapHeight / 2 + createdLine * P;
      itemBox->addChild(item);
    }
  }
  // Asks ahead, when fewer rows are left than the window keeps below: with lineMax 20 and 8 rows
  // below, row 13 triggers it (20 < 21), row 12 does not. A last reply shorter than a full page
  // ends the list instead.
  if (lineMax < createdLine + lineCache_down && !lastJsonOBJ.isNullish()) {
    if (lastJsonOBJ.get("count").toNumber() == requestNum)
      getMoreJson();
    else if (!loadFinished)
      onLoadFinish();
  }
}

// Forgets painted rows that fell outside the window; their cells stay. With row 20 showing, 4
// above and 8 below, the painted range is cut to rows 16 to 28, so that loadLine paints the others
// again on return.
void VBox::disposeLine() {
  topLine = std::max(topLine, showingLine - lineCache_up);
  buttomLine = std::min(buttomLine, showingLine + lineCache_down);
}

// Extends the painted range to the window's edges, upwards to row 0 at most and downwards to the
// last created row.
void VBox::loadLine() {
  if (!itemBox) return;
  while (topLine > showingLine - lineCache_up && topLine > 0) {
    --topLine;
    logger.debug("绘制行", topLine);
    drawRow(topLine);
  }
  while (buttomLine < showingLine + lineCache_down && buttomLine < createdLine) {
    ++buttomLine;
    drawRow(buttomLine);
  }
  updataTip();
}

// Queues the row's cells and paints nothing itself. The queue holds weak references, so it does
// not keep cells of a discarded grid alive.
void VBox::drawRow(int row) {
  const int columns = std::max(1, HNum);
  for (int c = 0; c < columns; ++c) {
    const int n = row * columns + c;
    if (n < 0 || static_cast<unsigned>(n) >= itemBox->numChildren()) continue;
    paintQueue_.push_back(itemBox->getChildAt(static_cast<unsigned>(n)));
  }
  if (!paintQueue_.empty()) listenForFrames();
}

void VBox::listenForFrames() { addOwnListener(platform::scene_event::ENTER_FRAME, &VBox::onPaintFrame); }

// One job a frame: a block of the band's shift, else a few cells.
void VBox::onPaintFrame(platform::Event&) {
  if (bandShift_) {
    // The budget is in bytes, so a wider band moves fewer rows a frame, but at least one, or the
    // shift would not end.
    const int stride = std::max(1, bandShift_->band()->stride());
    if (bandShift_->step(std::max(1, SHIFT_BYTES_PER_FRAME / stride)))
      endBandShift();
    else
      updateShiftClips();
    return;
  }
  paintQueued();
}

void VBox::paintQueued() {
  if (bandShift_) return;  // the rows are painted into the shifted band
  for (int painted = 0; painted < CELLS_PER_FRAME && !paintQueue_.empty();) {
    ItemRef item = paintQueue_.front().lock();
    paintQueue_.pop_front();
    // Cells that are gone or belong to an earlier grid are dropped without counting towards the
    // frame's share.
    if (!item || !itemBox || item->parent.lock() != itemBox) continue;
    item->load(itemBitmapData);
    ++painted;
  }
  if (paintQueue_.empty() && !bandShift_) removeOwnListener(platform::scene_event::ENTER_FRAME, &VBox::onPaintFrame);
}

void VBox::updataTip() {
  if (!topTip || !buttomTip || !itemBox) return;
  const double P = rowPitch();
  // Row buttomLine ends at buttomLine + 1, so the tip stands 0.3 of a row below it: for row 9 and
  // a pitch of 150, at 1545 from the grid's top.
  buttomTip->setY(itemBox->y + (buttomLine + 1.3) * P);
  topTip->setY(topLine == 0 ? -topTip->height() : itemBox->y + topLine * P - topTip->height());
  topTip->setVisible(true);
  buttomTip->setVisible(true);
  topTip->setText(topLine > 0 ? LOADING_MORE_TEXT : "");
  // A failed page takes precedence over the end-of-list text, since touching the list can still
  // fetch it.
  buttomTip->setText(pageFailed_ ? FAILED_TEXT : buttomLine == lineMax ? NO_MORE_TEXT : LOADING_MORE_TEXT);
}

// Limits scrolling to the painted rows plus the tips. With mask and grid at 0, pitch 150, rows 4
// to 19 painted, a tip of 30 and a mask 900 high, the panel may go from -570 down to -2130. At the
// first or last row there is no tip to leave room for.
void VBox::setYrange() {
  if (!itemBox || !nativePanelMask) return;
  const double P = rowPitch();
  const double top = nativePanelMask->y();
  const double tip = topTip ? topTip->height() : 0;
  Ymax = topLine == 0 ? top : top - itemBox->y - topLine * P + tip;
  Ymin = top - itemBox->y - (buttomLine + 1) * P + nativePanelMask->height() - (buttomLine != lineMax ? tip : 0);
  if (Ymin > Ymax) Ymin = Ymax;
}

void VBox::onTouch(platform::Event& event) {
  Box::onTouch(event);
  // A failed page is asked for again when the list is touched.
  if (pageFailed_ && !pagePending_) {
    auto& touchEvent = static_cast<platform::TouchEvent&>(event);
    // Only the start of a touch counts, so dragging on does not repeat the request.
    auto t = touchEvent.getTouch(this, platform::TouchPhase::Began);
    if (t) getMoreJson();
  }
}

void VBox::selectItem() {
  selectedItem = nullptr;
  if (!itemBox || !nativePanel) return;
  const Point at = touchPoint();
  const double inGrid = at.y - nativePanel->y() - paddingTop;
  const int c = truncated((at.x - paddingLeft) / (ItemWidth + gapWidth));
  const int r = truncated(inGrid / rowPitch());
  // Touches in the paddings beside and above the grid select nothing.
  if (inGrid < 0 || at.x < paddingLeft || c >= HNum) return;
  // Row 3, column 2 of 3 is cell 11; places past the last cell are turned away below.
  const int n = c + r * HNum;
  logger.debug("选中", n);
  if (n < 0 || static_cast<unsigned>(n) >= itemBox->numChildren()) return;
  selectedItem = itemBox->getChildAt(static_cast<unsigned>(n));
  hitSelectedItem();
}

void VBox::dispatchOrder() {
  if (!selectedItem) return;
  dispatchEventWith(EVENT_ADD_MATERIAL, true, Value::map({{"key", selectedItem->id}}));
}

// The order matters: the band moves first, cells are made for the new window, disposeLine drops
// rows the band no longer holds, and loadLine then paints what is lacking.
void VBox::updata() {
  if (!itemBox || !nativePanel || !nativePanelMask) return;
  const double P = rowPitch();
  // Number of rows scrolled past the mask's top: mask at 100, panel at -650, grid at 0 and pitch
  // 150 give 750 / 150 = 5.
  showingLine = truncated(-(nativePanel->y() + itemBox->y - nativePanelMask->y()) / P);
  targetTopLine = std::max(0, showingLine - lineCache_up);
  moveBand(itemBox->y + targetTopLine * P);
  createLine();
  disposeLine();
  loadLine();
  dispatchEventWith(EVENT_RESUME_PLAYER, true);
}

void VBox::moveBand(double K) {
  // A shift still under way is completed first, because the next one starts from the band's
  // finished pixels.
  finishBandShift();
  if (bitmap && bitmapData() && isShowing()) {
    const double oldY = bitmap->y();
    // The pixels move against the band, so that rows stay put on screen: from 600 to 900 the
    // content shifts by -300.
    const int d = static_cast<int>(std::lround(oldY - K));
    if (d != 0) startBandShift(d, oldY);
  }
  if (bitmap) bitmap->setY(K);
  // The clips are worked out from the band's new y, so this follows setY.
  if (bandShift_) updateShiftClips();
}

// Shows one bitmap through two views while its rows move: the band at its new place for shifted
// rows and oldBand_ at the old place for the others, each behind its own clip.
void VBox::startBandShift(int d, double oldY) {
  bandShift_ = std::make_unique<BandShift>(bitmapData(), d, color, std::abs(d) > 1);
  if (!nativePanel || !platform::SceneGraph::current()) {  // no frames to spread it over
    finishBandShift();
    return;
  }
  oldBandY_ = oldY;
  oldBand_ = std::make_shared<platform::classic::Bitmap>(bitmapData(), false);
  oldBand_->setY(oldY);
  newClip_ = std::make_shared<platform::classic::Shape>();
  oldClip_ = std::make_shared<platform::classic::Shape>();
  const int below = std::max(0, nativePanel->getChildIndex(bitmap.get()));
  // Directly above the band, so that whatever lay over the band stays over both views.
  nativePanel->addChildAt(oldBand_, below + 1);
  nativePanel->addChild(newClip_);
  nativePanel->addChild(oldClip_);
  bitmap->setMask(newClip_);
  oldBand_->setMask(oldClip_);
  listenForFrames();
}

void VBox::updateShiftClips() {
  if (!bandShift_ || !bitmap || !newClip_ || !oldClip_ || !nativePanel) return;
  const double K = bitmap->y(), w = bitmapData() ? bitmapData()->width() : 0;
  const int h = bandShift_->band()->height();
  // The shifted rows show at the band's place, the rows not reached yet where
  // they were. The edge between them lies on a screen pixel's edge (within
  // the pixel row both views show alike), so that no row is drawn twice or
  // blended; the outer edges lie a pixel beyond the band, leaving the band's
  // own edges as they are at rest.
  const double g = nativePanel->localToGlobal(Point(0, 0)).y;
  double newTop = 0, newBottom = 0, oldTop = 0, oldBottom = 0;
  if (bandShift_->shift() > 0) {  // shifted from the bottom up
    // Rounded in screen coordinates and converted back: with g = 0.3, K = 100 and newBegin 50,
    // 150.3 goes up to 151, giving 150.7 in the panel.
    const double edge = std::ceil(g + K + bandShift_->newBegin()) - g;
    newTop = edge, newBottom = K + h + 1;
    oldTop = oldBandY_ - 1, oldBottom = edge;
  } else {  // shifted from the top down
    const double edge = std::floor(g + K + bandShift_->newEnd()) - g;
    newTop = K - 1, newBottom = edge;
    oldTop = edge, oldBottom = oldBandY_ + h + 1;
  }
  for (auto [clip, top, bottom] :
       {std::tuple{newClip_.get(), newTop, newBottom}, std::tuple{oldClip_.get(), oldTop, oldBottom}}) {
    clip->graphics().clear();
    // An empty span leaves its clip cleared, with no rectangle.
    if (bottom <= top) continue;
    clip->graphics().beginFill(0xFF0000, 1);
    clip->graphics().drawRect(-1, top, w + 2, bottom - top);
    clip->graphics().endFill();
  }
}

// Takes down the two views without moving the remaining rows. Callers therefore have a completed
// shift, repaint the band, or give it up.
void VBox::endBandShift() {
  if (!bandShift_) return;
  bandShift_ = nullptr;
  if (bitmap) bitmap->setMask(nullptr);
  if (oldBand_) oldBand_->setMask(nullptr);
  for (platform::classic::DisplayObject* shown : {static_cast<platform::classic::DisplayObject*>(oldBand_.get()),
                                                   static_cast<platform::classic::DisplayObject*>(newClip_.get()),
                                                   static_cast<platform::classic::DisplayObject*>(oldClip_.get())})
    if (shown && shown->parent()) shown->parent()->removeChild(shown);
  oldBand_ = nullptr;
  newClip_ = oldClip_ = nullptr;
  // Queued cells still need the frame event, so listening stops only when none wait.
  if (paintQueue_.empty()) removeOwnListener(platform::scene_event::ENTER_FRAME, &VBox::onPaintFrame);
}

// Moves the remaining rows at once, then removes the views; for callers that go on using the
// band's pixels.
void VBox::finishBandShift() {
  if (bandShift_) bandShift_->finish();
  endBandShift();
}

// A cell painted in the middle of a shift could be moved or overwritten by the steps still to
// come. The two selection methods below finish it for the same reason.
void VBox::drawBitMapData(const Item& item) {
  finishBandShift();
  Box::drawBitMapData(item);
}

void VBox::hitSelectedItem() {
  finishBandShift();
  Box::hitSelectedItem();
}

void VBox::releaseSelectedItem() {
  finishBandShift();
  Box::releaseSelectedItem();
}

void VBox::getMoreJson() {
  // The number of records held is the offset of the next page, and onPage compares it again when
  // the reply comes.
  const size_t start = dataArray.length();
  if (pagePending_) return;  // this page is on its way already
  // Set before the request goes out, so that a reply arriving during loadUrl would still clear it.
  pagePending_ = true;
  pageFailed_ = false;
  const auto ticket = pages_.take();
  tarvine::NetworkManager::instance().loadUrl(
      StoreRequests::list(listType(), static_cast<long>(start), requestNum), nullptr,
      platform::callable_fn<void(const Value&)>(this, [this, ticket, start](const Value& r) { onPage(ticket, start, r); }),
      false);
}

void VBox::onPage(platform::Generation::Ticket ticket, size_t start, const Value& reply) {
  // An outdated reply leaves before pagePending_ is touched, since the flag may by now belong to a
  // newer request.
  if (!pages_.isCurrent(ticket)) return;  // asked for before the list was disposed
  pagePending_ = false;
  if (reply.isNullish() || (reply.isMap() && reply.has("errId"))) {
    logger.debug("加载json失败");
    pageFailed_ = true;
    if (buttomTip && isShowing()) buttomTip->setText(FAILED_TEXT);
    return;
  }
  if (start != dataArray.length()) return;  // the data moved on meanwhile
  decodeMoreJSONHandler(reply);
}

void VBox::decodeMoreJSONHandler(const Value& reply) {
  logger.debug("分页数据", reply.get("count").toNumber());
  // The same reply object is not appended twice.
  if (!isShowing() || reply.sameReference(lastJsonOBJ)) return;
  lastJsonOBJ = reply;
  Value list = reply.get("list");
  if (list.isArray() && list.length() > 0) {
    for (size_t i = 0; i < list.length(); ++i) dataArray.push(list.at(i));
    // Raised before createLine, which would otherwise stop at the old last row.
    lineMax = truncated((static_cast<double>(dataArray.length()) - 1) / std::max(1, HNum));
    createLine();
  }
  if (list.isArray() && static_cast<int>(list.length()) < requestNum) onLoadFinish();
  updataTip();
}

// Ends the shift unfinished, as the pixels are of no more use to this list.
void VBox::hide() {
  // The band goes to the next panel shown; this list paints it again when it shows.
  endBandShift();
  Box::hide();
  // The queue's cancel silenced a page on its way: it is asked for again.
  if (pagePending_) pages_.drop();
  pagePending_ = false;
}

void VBox::disposeScreen() {
  endBandShift();
  paintQueue_.clear();
  removeOwnListener(platform::scene_event::ENTER_FRAME, &VBox::onPaintFrame);
  if (itemBox) itemBox->dispose();
  itemBox = nullptr;
  dataArray = Value();
  lastJsonOBJ = Value();
  // Invalidates the ticket of a request still out, so its reply cannot add records to the next
  // list.
  pages_.drop();
  pagePending_ = false;
  pageFailed_ = false;
  // Only a band made by this list is disposed; one handed in from outside is left to its owner.
  // Passing null then starts no repaint.
  if (ownBand_) {
    ownBand_->dispose();
    ownBand_ = nullptr;
    setBitmapData(nullptr);
  }
  Box::disposeScreen();
}

}  // namespace kestrova::app
