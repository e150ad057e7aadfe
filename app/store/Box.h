#pragma once
// The base of every store panel, placed by a layout element. It gives the
// panels their frame:
// - nativePanel, a sprite of the classic display list laid over the GPU
//   stage at the panel's place (stage pixels), clipped by nativePanelMask to
//   the panel's rectangle (also when a layout pass resizes the panel after
//   init); it holds the band bitmap (one bitmap shared by
//   the list panels, into which cells are painted) and two tip fields;
// - touchPlate, a quad of the panel colour on the GPU stage that takes the
//   touches;
// - the fetch of the panel's reply from url through the request queue, with
//   a loading text ("正在加载素材" and one to three dots, changing every
//   second) and, on failure, "加载失败，点击重新加载" and a retry on the next
//   touch; only the reply of the latest request counts, a reply reaching a
//   hidden panel or one that already has data is dropped;
// - vertical scrolling of nativePanel: a drag shows a third of any
//   overshoot past Ymax/Ymin, a release flings with inertia and springs
//   back, and the rest hook updata runs 10 ms after the panel comes to rest;
// - taps (less than 40 x Dimen::adaptiveScale pixels of finger travel) with
//   a pressed look of the touched cell: a loaded cell goes to dispatchOrder,
//   a failed or loading one loads again;
// - "stopPlayer" when a touch begins and "resumePlayer" after a tap
//   (bubbling, no data), which pause and resume the editor.
// Subclasses build the grid (createItemBoxes, useJson), set the bounds
// (setYrange), hit-test (selectItem), act on taps (dispatchOrder) and
// redraw (updataScreen, updata). hide() cancels the request queue's waiting
// requests; disposeScreen() frees everything the panel made (the band and
// touchPlate stay), so that init() starts afresh.

#include <cstdint>
#include <memory>
#include <string>

#include "app/editing/IStorePanel.h"
#include "app/store/Item.h"
#include "engine/layout/PanelControl.h"
#include "platform/core/Generation.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/BitmapData.h"
#include "platform/scene/Quad.h"
#include "platform/scene/Touch.h"
#include "platform/scene/classic/Bitmap.h"
#include "platform/scene/classic/Sprite.h"
#include "platform/scene/classic/TextField.h"

namespace kestrova::app {

class ItemContainer;

class Box : public tarvine::PanelControl, public IStorePanel {
  PLATFORM_OBJECT(Box)
 public:
  static constexpr const char* LOADING_TEXT = "正在加载素材";
  static constexpr const char* FAILED_TEXT = "加载失败，点击重新加载";
  static constexpr const char* EVENT_STOP_PLAYER = "stopPlayer";
  static constexpr const char* EVENT_RESUME_PLAYER = "resumePlayer";
  static constexpr const char* EVENT_ADD_MATERIAL = "addMaterial";
  static constexpr const char* FONT = "黑体";
  static constexpr const char* MATERIAL_AREA = "materialArea";
  static constexpr double TAP_DISTANCE = 40;  // times Dimen::adaptiveScale
  static constexpr double LOADING_STEP_MS = 1000;
  static constexpr double REST_DELAY_MS = 10;

  Box();
  ~Box() override;

  // Sets url, HNum, requestNum and aspectRatio.
  void configure(const std::string& firstRequest, int columns, int pageSize, double cellAspect) override;
  bool isInited() const override { return inited; }
  // Builds the panel and starts loading; again after disposeScreen.
  void init() override;
  virtual void createPanel();
  virtual void createTips();
  // Shows the loaded content again, or fetches it when nothing is loaded.
  void loadJson() override;
  virtual void updataScreen() {}
  virtual void addLoading();
  virtual void useJson();
  virtual void createItemBoxes() {}
  virtual void onTouch(platform::Event& event);
  // Whether the list takes this finger at all (a panel's own strip may take
  // it instead); asked on every phase, the touch point in stage pixels.
  virtual bool takesTouch(const platform::Touch& /*touch*/, const platform::Point& /*at*/) { return true; }
  // How far a finger may move between down and up and still tap a cell.
  virtual double tapDistance() const;
  virtual void measureSpeed();
  virtual void animation();
  virtual void setYrange() {}
  virtual void selectItem() {}
  // Paints a cell into the band at its place (nothing without a band).
  virtual void drawBitMapData(const Item& item);
  virtual void hitSelectedItem();
  virtual void releaseSelectedItem();
  virtual void dispatchOrder() {}
  virtual void updata() {}
  void hide() override;
  void show() override;
  void disposeScreen() override;
  virtual void onLoadFinish();
  // A layout pass that resizes the panel after init resizes the mask and
  // the touch plate with it.
  void updateSizeChanged() override;
  // Hands the panel the band; the panel never disposes it.
  void setBitmapData(platform::BitmapDataRef band) override;
  const platform::BitmapDataRef& bitmapData() const { return _bitmapData; }

  // Visible and present in its layout.
  bool isShowing() const { return visible() && exists(); }
  // The current touch's point in stage pixels.
  platform::Point touchPoint() const;
  // A point of the GPU stage in stage pixels of the classic list.
  static platform::Point toStagePixels(const platform::Point& scenePoint);
  // The request of the panel's reply that is waiting or running (tests).
  bool requestPending() const { return requestPending_; }

  // Set from the layout element (scaled by the screen profile).
  double textfieldHeight = 0;
  double tipFontSize = 0;
  double paddingLeft = 0, paddingRight = 0, paddingTop = 0;
  double gapWidth = 0, gapHeight = 0;
  // Set by the controller before init.
  std::string url;
  int HNum = 0;
  int requestNum = 0;
  double aspectRatio = 0;
  // Computed by subclasses.
  double ItemWidth = 0, ItemHeight = 0;
  double Ymin = 0, Ymax = 0;

  // The classic overlay.
  platform::classic::SpriteRef nativePanel;
  platform::classic::SpriteRef nativePanelMask;
  platform::classic::BitmapRef bitmap;
  platform::QuadRef touchPlate;
  platform::classic::TextFieldRef topTip, buttomTip;
  platform::classic::TextFormat textformat;
  // Reused by every cell to draw its texts.
  platform::classic::TextFieldRef titleTextField, priceTextField, copyrightTextField;
  platform::classic::TextFormat titleFormat, priceFormat, copyrightFormat;
  // The layout view "materialArea" (else the nearest enclosing view with a
  // background): the panel colour is its background colour. The layout owns
  // it, as it owns the panel.
  std::weak_ptr<tarvine::PanelControl> materialArea;
  // Its background colour (0 without one).
  uint32_t materialAreaColor() const;

  // Cell-sized bitmaps made by subclasses.
  platform::BitmapDataRef mBitmapData, itemBitmapData, selectedBMD, alphaBitmapData;

  uint32_t color = 0xFF000000;
  platform::Value jsonOBJ;
  bool inited = false;
  bool loadFinished = false;
  ItemRef selectedItem;
  platform::TouchRef touch;
  double mThisX = 0, mThisY = 0, mStartX = 0, mStartY = 0;
  double mTagX0 = 0, mTagX1 = 0, mTagX2 = 0, mTagY0 = 0, mTagY1 = 0, mTagY2 = 0;
  double speed = 0;
  double spring = 0.2;
  bool arriveTop = false, arriveBottom = false;
  platform::RunLoop::Id timer = 0;

 protected:
  // The cell's place in the band: its place in its container, plus the
  // container's place, less the band's place.
  platform::Point cellPosition(const Item& item) const;
  // Replaces the pending timeout.
  void schedule(double ms, void (Box::*step)());
  void clearTimer();
  void startAnimation();
  void stopAnimation();
  // A cell-sized bitmap of the current cell size, filled.
  platform::BitmapDataRef cellBitmap(uint32_t fill) const;
  // Draws the mask over the panel's whole rectangle, in stage pixels.
  void drawMask();
  // Cancels the request queue's waiting requests (those of every panel).
  static void cancelRequests();

 private:
  void loadingStep();
  void onReply(platform::Generation::Ticket ticket, const platform::Value& result);
  void onRetryTouch(platform::Event& event);
  void onMeasureFrame(platform::Event& event);
  void onAnimationFrame(platform::Event& event);
  void restAfterFling();

  platform::BitmapDataRef _bitmapData;
  int loadingCount_ = 0;
  platform::Generation requests_;
  bool requestPending_ = false;
};

using BoxRef = std::shared_ptr<Box>;

}  // namespace kestrova::app
