#pragma once
// The store panel of a long material list: a grid of thumbnail cells, HNum
// to a row, filled page by page from the store's list request and scrolled
// by touch. All rows are painted into the band (four panel heights tall):
// cells exist only for the rows up to lineCache_down past the visible row,
// and only the window of rows from lineCache_up above to lineCache_down
// below the visible row is drawn. When a scroll comes to rest the band moves
// under the visible row, its pixels shift to match, and the rows that
// entered the window are drawn. The next page is asked for when the created
// rows come within lineCache_down rows of the loaded data's end, while the
// last page was full (its count equals requestNum); a shorter page marks the
// list complete. No frame carries a whole job: the band's pixels are shifted
// a block of rows per frame after a stop (until then the part not shifted
// yet shows at the band's old place, so the screen never changes), and the
// rows that entered the window are painted a few cells per frame once the
// shift is done. Anything else that reads or paints the band (a cell's
// picture, the pressed look) completes the shift first. A page being asked for is not asked for again; a page
// reply that no longer fits the loaded data, or reaches a hidden or disposed
// list, is dropped; a failed page shows "加载失败，点击重新加载" and is asked
// for again at the next touch or scroll stop. A tap on a loaded cell sends
// "addMaterial" {"key": its id} (bubbling); every scroll stop ends with
// "resumePlayer".

#include <deque>
#include <memory>
#include <string>

#include "app/store/BandShift.h"
#include "app/store/Box.h"
#include "app/store/ItemContainer.h"
#include "platform/core/Generation.h"
#include "platform/scene/classic/Shape.h"

namespace kestrova::app {

class VBox : public Box {
  PLATFORM_OBJECT(VBox)
 public:
  static constexpr const char* LOADING_MORE_TEXT = "努力加载中";
  static constexpr const char* NO_MORE_TEXT = "没有更多了…";
  // Cells that start painting in one frame.
  static constexpr int CELLS_PER_FRAME = 2;
  // Bytes of band rows shifted in one frame.
  static constexpr int SHIFT_BYTES_PER_FRAME = 3 << 20;

  VBox();
  ~VBox() override;

  void init() override;
  void updataScreen() override;
  // A new band given to a panel whose grid is built is shown at once and
  // repainted: what is drawn later is what the panel shows.
  void setBitmapData(platform::BitmapDataRef band) override;
  void useJson() override;
  void createItemBoxes() override;
  void onTouch(platform::Event& event) override;
  void setYrange() override;
  void selectItem() override;
  void dispatchOrder() override;
  void updata() override;
  void hide() override;
  void disposeScreen() override;
  void drawBitMapData(const Item& item) override;
  void hitSelectedItem() override;
  void releaseSelectedItem() override;
  virtual void createLine();
  virtual void loadLine();
  virtual void disposeLine();
  virtual void getMoreJson();
  virtual void decodeMoreJSONHandler(const platform::Value& reply);
  virtual void updataTip();

  // The store's list type of this panel, by its alias ("material" for a
  // list of characters under any other alias).
  std::string listType() const;
  // The row pitch: ItemHeight + gapHeight.
  double rowPitch() const { return ItemHeight + gapHeight; }
  bool pagePending() const { return pagePending_; }
  // Cells waiting for their turn to paint.
  size_t cellsToPaint() const { return paintQueue_.size(); }
  // Whether the band's pixels are still being shifted after a stop.
  bool shiftingBand() const { return bandShift_ != nullptr; }
  // Completes the shift of the band's pixels at once.
  void finishBandShift();

  platform::Value dataArray;
  platform::Value lastJsonOBJ;
  ItemContainerRef itemBox;
  int lineMax = 0;
  int createdLine = -1;
  int topLine = 0, buttomLine = -1;
  int showingLine = 0;
  int targetTopLine = 0;
  int lineCache_up = 4, lineCache_down = 8;

 protected:
  // Queues every existing cell of a row to load into the scratch cell.
  void drawRow(int row);
  // Loads the next queued cells (CELLS_PER_FRAME of them).
  void paintQueued();
  // The band, or (without one handed over) a band of the panel's own.
  const platform::BitmapDataRef& band();
  // Puts the band at y = K in the native panel, its pixels shifted so that
  // what is drawn stays where it is on the screen, the uncovered strip
  // filled with the panel colour (when it is more than a pixel); the pixels
  // move over the next frames (see onPaintFrame).
  void moveBand(double K);

 private:
  void onPage(platform::Generation::Ticket ticket, size_t start, const platform::Value& reply);
  void onPaintFrame(platform::Event& event);
  void startBandShift(int d, double oldY);
  // Shows the rows not shifted yet at the band's old place.
  void updateShiftClips();
  // Takes down the old place's view of the band (the shift left as it is).
  void endBandShift();
  void listenForFrames();

  platform::BitmapDataRef ownBand_;
  std::deque<std::weak_ptr<Item>> paintQueue_;
  std::unique_ptr<BandShift> bandShift_;
  double oldBandY_ = 0;
  platform::classic::BitmapRef oldBand_;
  platform::classic::ShapeRef newClip_, oldClip_;
  platform::Generation pages_;
  bool pagePending_ = false;
  bool pageFailed_ = false;
};

using VBoxRef = std::shared_ptr<VBox>;

}  // namespace kestrova::app
