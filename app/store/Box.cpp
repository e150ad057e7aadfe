/*
 * Runs the life of a picker panel: it lays a masked native panel over the scene, fetches a JSON
 * description, has useJson build the cells and scrolls the panel under the finger. init comes
 * first and ends in loadJson; the answer reaches onReply, which connects either the retry touch or
 * onTouch. A touch leaves bounds and a speed for animation, which steps the panel each frame until
 * it rests and then books a call of updata. Touches are turned into stage pixels by toStagePixels,
 * because the panel lives in the native overlay.
 */
#include "app/store/Box.h"

#include <cairo.h>

#include <cmath>

#include "app/store/ItemContainer.h"
#include "engine/assets/NetworkManager.h"
#include "engine/layout/Dimen.h"
#include "engine/layout/UITemplate.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/TouchEvent.h"

namespace kestrova::app {

using platform::Point;
using platform::Rectangle;
using platform::Value;

const platform::ClassInfo& Box::staticClassInfo() {
  static const auto info = platform::ClassBuilder<Box>("Box", &tarvine::PanelControl::staticClassInfo())
                               .field("textfieldHeight", &Box::textfieldHeight)
                               .field("tipFontSize", &Box::tipFontSize)
                               .field("paddingLeft", &Box::paddingLeft)
                               .field("paddingRight", &Box::paddingRight)
                               .field("paddingTop", &Box::paddingTop)
                               .field("gapWidth", &Box::gapWidth)
                               .field("gapHeight", &Box::gapHeight)
                               .field("url", &Box::url)
                               .field("HNum", &Box::HNum)
                               .field("requestNum", &Box::requestNum)
                               .field("aspectRatio", &Box::aspectRatio)
                               .build();
  return info;
}

Box::Box() {
  titleTextField = std::make_shared<platform::classic::TextField>();
  priceTextField = std::make_shared<platform::classic::TextField>();
  copyrightTextField = std::make_shared<platform::classic::TextField>();
}

// A waiting step is bound to this object, so the timer must go before the object does.
Box::~Box() { clearTimer(); }

// Scales, then adds the viewport corner: with view.x 100 and scale 2, scene x 50 becomes 100 + 50
// * 2 = 200. Without a scene graph the point comes back unchanged.
Point Box::toStagePixels(const Point& scenePoint) {
  auto* graph = platform::SceneGraph::current();
  if (!graph) return scenePoint;
  const Rectangle& view = graph->viewPort();
  double scale = graph->contentScaleFactor();
  return Point(view.x + scenePoint.x * scale, view.y + scenePoint.y * scale);
}

Point Box::touchPoint() const {
  if (!touch) return Point();
  return toStagePixels(Point(touch->globalX(), touch->globalY()));
}

void Box::init() {
  auto layout = std::dynamic_pointer_cast<tarvine::UITemplate>(rootView());
  tarvine::PanelControlRef area =
      layout ? std::dynamic_pointer_cast<tarvine::PanelControl>(layout->findViewByAlias(MATERIAL_AREA)) : nullptr;
  // Without that alias the nearest ancestor panel that has a background colour is used; with none,
  // area stays null and the colour reads as 0.
  for (auto* p = parent(); !area && p; p = p->parent()) {
    auto* panel = dynamic_cast<tarvine::PanelControl*>(p);
    if (panel && panel->backgroundColor() != NO_COLOR)
      area = std::static_pointer_cast<tarvine::PanelControl>(panel->shared_from_this());
  }
  materialArea = area;
  // materialArea must be set by now because the touch plate takes its colour from it, and
  // createTips needs the panel made here.
  createPanel();
  createTips();
  color = materialAreaColor() | 0xFF000000;

  titleFormat = platform::classic::TextFormat(FONT, textfieldHeight * 0.8, 0xFFFFFF);
  titleFormat.align = "left";
  priceFormat = platform::classic::TextFormat(FONT, textfieldHeight * 0.8, 0x10FDFF);
  priceFormat.align = "right";
  copyrightFormat = platform::classic::TextFormat(FONT, textfieldHeight * 0.7, 0xFFFFFF);
  copyrightFormat.align = "left";
  titleTextField->setDefaultTextFormat(titleFormat);
  priceTextField->setDefaultTextFormat(priceFormat);
  copyrightTextField->setDefaultTextFormat(copyrightFormat);

  inited = true;
  loadJson();
}

void Box::createPanel() {
  auto* graph = platform::SceneGraph::current();
  Point corner = toStagePixels(localToGlobal(Point(0, 0)));
  if (!nativePanel) {
    nativePanel = std::make_shared<platform::classic::Sprite>();
    nativePanel->setY(corner.y);
    if (graph) graph->nativeOverlay()->addChild(nativePanel);
    nativePanelMask = std::make_shared<platform::classic::Sprite>();
    drawMask();
    nativePanelMask->setY(corner.y);
    if (graph) graph->nativeOverlay()->addChild(nativePanelMask);
    nativePanel->setMask(nativePanelMask);
  }
  // The panel hangs in the native overlay, outside the scene tree; this quad is the box's own
  // child that fills its area there.
  if (!touchPlate) {
    touchPlate = std::make_shared<platform::Quad>(width(), height(), materialAreaColor() & 0xFFFFFF);
    addChild(touchPlate);
  }
}

void Box::drawMask() {
  if (!nativePanelMask) return;
  auto* graph = platform::SceneGraph::current();
  const double scale = graph ? graph->contentScaleFactor() : 1;
  // Redrawn on size changes; without the clear the old rectangle would stay and a shrunken box
  // would still show the larger area.
  nativePanelMask->graphics().clear();
  nativePanelMask->graphics().beginFill(0xFF0000, 1);
  nativePanelMask->graphics().drawRect(0, 0, width() * scale, height() * scale);
  nativePanelMask->graphics().endFill();
}

void Box::updateSizeChanged() {
  tarvine::PanelControl::updateSizeChanged();
  drawMask();
  if (touchPlate && width() > 0 && height() > 0) {
    touchPlate->setWidth(width());
    touchPlate->setHeight(height());
  }
}

void Box::createTips() {
  textformat = platform::classic::TextFormat(FONT, tipFontSize * 0.8, 0xFFFFFF);
  textformat.align = "center";
  for (auto* tip : {&topTip, &buttomTip}) {
    *tip = std::make_shared<platform::classic::TextField>();
    (*tip)->setWidth(width());
    (*tip)->setHeight(100);
    (*tip)->setDefaultTextFormat(textformat);
    nativePanel->addChild(*tip);
  }
}

uint32_t Box::materialAreaColor() const {
  auto area = materialArea.lock();
  return area ? area->backgroundColor() : 0;
}

void Box::loadJson() {
  // A touch during the new request must not start another one.
  removeOwnListener("touch", &Box::onRetryTouch);
  if (!jsonOBJ.isNullish()) {
    updataScreen();
    if (loadFinished) onLoadFinish();
    return;
  }
  addLoading();
  // onReply compares this ticket, so only the newest request can change the screen.
  const auto ticket = requests_.take();
  requestPending_ = true;
  tarvine::NetworkManager::instance().loadUrl(
      url, nullptr,
      platform::callable_fn<void(const Value&)>(this, [this, ticket](const Value& r) { onReply(ticket, r); }), false);
}

void Box::addLoading() {
  if (!buttomTip) return;
  buttomTip->setY((height() - buttomTip->height()) * 0.5);
  loadingCount_ = 0;
  loadingStep();
}

void Box::loadingStep() {
  if (!buttomTip) return;
  if (loadingCount_ == 0)
    buttomTip->setText(LOADING_TEXT);
  else
    buttomTip->appendText(".");
  // Counts 0 to 3: the plain text, then three dots one by one, then the plain text again.
  loadingCount_ = (loadingCount_ + 1) % 4;
  schedule(LOADING_STEP_MS, &Box::loadingStep);
}

void Box::onReply(platform::Generation::Ticket ticket, const Value& result) {
  if (!requests_.isCurrent(ticket)) return;  // a reply to an earlier request
  requestPending_ = false;
  // Stops the loading steps, which would otherwise overwrite the text set below.
  clearTimer();
  if (!isShowing() || !jsonOBJ.isNullish()) return;
  if (result.isNullish()) {
    logger.debug("请求被取消");
    return;
  }
  if (result.isMap() && result.has("errId")) {
    if (buttomTip) {
      buttomTip->setText(FAILED_TEXT);
      buttomTip->setY((height() - buttomTip->height()) * 0.5);
    }
    addOwnListener("touch", &Box::onRetryTouch);
    return;
  }
  logger.debug("请求网络json成功");
  // Set before useJson, since an override such as the action list reads it there; touches are
  // connected only after useJson returns.
  jsonOBJ = result;
  if (buttomTip) buttomTip->setText("");
  useJson();
  addOwnListener("touch", &Box::onTouch);
}

void Box::onRetryTouch(platform::Event&) { loadJson(); }

void Box::useJson() { createItemBoxes(); }

void Box::onTouch(platform::Event& event) {
  if (!nativePanel) return;
  auto& touchEvent = static_cast<platform::TouchEvent&>(event);
  platform::TouchRef t = touchEvent.getTouch(this);
  if (!t) return;
  // touchPoint reads this member, so it is set first and taken back if the touch is refused.
  touch = t;
  Point at = touchPoint();
  if (!takesTouch(*t, at)) {
    touch = nullptr;
    return;
  }
  switch (t->phase()) {
    case platform::TouchPhase::Began:
      dispatchEventWith(EVENT_STOP_PLAYER, true);
      mThisX = nativePanel->x();
      mThisY = nativePanel->y();
      mStartX = at.x;
      mStartY = at.y;
      mTagY0 = mTagY1 = mTagY2 = at.y;
      mTagX0 = mTagX1 = mTagX2 = at.x;
      setYrange();
      stopAnimation();
      arriveTop = arriveBottom = false;
      addOwnListener(platform::scene_event::ENTER_FRAME, &Box::onMeasureFrame);
      selectItem();
      break;
    case platform::TouchPhase::Moved: {
      double y = at.y - mStartY + mThisY;
      // Two thirds of the excess are taken off: 30 pixels past Ymax shows as 10.
      if (y > Ymax)
        y += (Ymax - y) / 3 * 2;
      else if (y < Ymin)
        y += (Ymin - y) / 3 * 2;
      nativePanel->setY(y);
      break;
    }
    case platform::TouchPhase::Ended: {
      double y = nativePanel->y();
      // The mean of the last two measured frames: tags 120 and 100 give 10 a frame. Outside the
      // bounds the spring alone sets the motion.
      speed = (y < Ymin || y > Ymax) ? 0 : (mTagY0 - mTagY2) * 0.5;
      removeOwnListener(platform::scene_event::ENTER_FRAME, &Box::onMeasureFrame);
      startAnimation();
      if (selectedItem) {
        // A local reference keeps the cell at hand while the load or the event handlers run, even
        // if they clear selectedItem.
        ItemRef item = selectedItem;
        releaseSelectedItem();
        if (std::abs(at.x - mStartX) + std::abs(at.y - mStartY) < tapDistance()) {
          // A tap on a failed or still loading cell starts its load again; only a loaded one sends
          // the order.
          if (item->loadState == Item::LOAD_FAILED || item->loadState == Item::LOADING)
            item->load(itemBitmapData);
          else if (item->loadState == Item::LOADED)
            dispatchOrder();
          dispatchEventWith(EVENT_RESUME_PLAYER, true);
          // Undoes the startAnimation above: a tap leaves the panel where it is.
          stopAnimation();
        }
      }
      selectedItem = nullptr;  // no cell stays picked once the finger is up
      touch = nullptr;
      break;
    }
    default:
      break;
  }
}

double Box::tapDistance() const { return TAP_DISTANCE * tarvine::Dimen::adaptiveScale; }

void Box::onMeasureFrame(platform::Event&) { measureSpeed(); }

void Box::measureSpeed() {
  if (!touch) return;
  Point at = touchPoint();
  // Oldest first: in the reverse order the newest value would run through all three tags and the
  // speed would come out as 0.
  mTagY2 = mTagY1;
  mTagY1 = mTagY0;
  mTagY0 = at.y;
  mTagX2 = mTagX1;
  mTagX1 = mTagX0;
  mTagX0 = at.x;
}

void Box::onAnimationFrame(platform::Event&) { animation(); }

void Box::startAnimation() { addOwnListener(platform::scene_event::ENTER_FRAME, &Box::onAnimationFrame); }

void Box::stopAnimation() { removeOwnListener(platform::scene_event::ENTER_FRAME, &Box::onAnimationFrame); }

void Box::animation() {
  if (!nativePanel) {
    stopAnimation();
    return;
  }
  double y = nativePanel->y();
  if (y > Ymax) {
    arriveTop = true;
    // The pull grows with the distance past the bound. Were spring 0.2, a speed of 10 at 50 past
    // Ymax would become 6 - 10 = -4, and -3.6 after the friction below.
    speed = speed * 0.6 + (Ymax - y) * spring;
  }
  if (y < Ymin) {
    arriveBottom = true;
    speed = speed * 0.6 + (Ymin - y) * spring;
  }
  speed *= 0.9;
  y += speed;
  nativePanel->setY(y);
  if (std::abs(speed) < 0.1 && Ymin < y && y < Ymax) {
    speed = 0;
    stopAnimation();
    schedule(REST_DELAY_MS, &Box::restAfterFling);
    return;
  }
  // Having been past Ymax, the panel stops at the first frame that brings it back, and is set
  // exactly on the bound so that the spring's speed can't carry it further in.
  if (arriveTop && y <= Ymax) {
    stopAnimation();
    nativePanel->setY(Ymax);
    arriveTop = arriveBottom = false;
    schedule(REST_DELAY_MS, &Box::restAfterFling);
    return;
  }
  if (arriveBottom && y >= Ymin) {
    stopAnimation();
    nativePanel->setY(Ymin);
    arriveTop = arriveBottom = false;
    schedule(REST_DELAY_MS, &Box::restAfterFling);
  }
}

void Box::restAfterFling() { updata(); }

// Adds the container's place in the panel and takes off the bitmap's, which gives pixels inside
// the band: 20 + 300 - 250 = 70. A missing container or bitmap counts as 0.
Point Box::cellPosition(const Item& item) const {
  auto container = item.parent.lock();
  double cx = container ? container->x : 0, cy = container ? container->y : 0;
  double bx = bitmap ? bitmap->x() : 0, by = bitmap ? bitmap->y() : 0;
  return Point(item.x + cx - bx, item.y + cy - by);
}

void Box::drawBitMapData(const Item& item) {
  if (!_bitmapData || !mBitmapData || !item.bitmapData()) return;
  Point at = cellPosition(item);
  _bitmapData->copyPixels(*mBitmapData, mBitmapData->rect(), at);
  _bitmapData->copyPixels(*item.bitmapData(), mBitmapData->rect(), at);
}

void Box::hitSelectedItem() {
  if (!selectedItem || selectedItem->parent.expired() || !_bitmapData || !mBitmapData || !selectedBMD ||
      !alphaBitmapData)
    return;
  Point at = cellPosition(*selectedItem);
  // Emptied first because the item may be smaller than this bitmap, and an earlier cell's pixels
  // would stay at the edges.
  selectedBMD->fillRect(selectedBMD->rect(), 0);
  // The save must come before the empty cell is drawn over the band; releaseSelectedItem puts
  // these pixels back.
  selectedBMD->copyPixels(*_bitmapData, Rectangle(at.x, at.y, selectedItem->width, selectedItem->height),
                          Point(0, 0));
  _bitmapData->copyPixels(*mBitmapData, mBitmapData->rect(), at);
  // The pressed cell at the mask's opacity over the panel colour: the
  // saved pixels composited through the alpha bitmap in one go.
  cairo_t* cr = cairo_create(_bitmapData->surface());
  cairo_rectangle(cr, at.x, at.y, mBitmapData->width(), mBitmapData->height());
  cairo_clip(cr);
  cairo_set_source_surface(cr, selectedBMD->surface(), at.x, at.y);
  cairo_mask_surface(cr, alphaBitmapData->surface(), at.x, at.y);
  cairo_destroy(cr);
  _bitmapData->markDirty();
}

void Box::releaseSelectedItem() {
  if (!selectedBMD || !selectedItem || !_bitmapData || !mBitmapData) return;
  Point at = cellPosition(*selectedItem);
  _bitmapData->copyPixels(*mBitmapData, mBitmapData->rect(), at);
  _bitmapData->copyPixels(*selectedBMD, mBitmapData->rect(), at);
}

void Box::hide() {
  clearTimer();
  // The panel isn't a child of this box, so its visibility has to be set on its own.
  if (nativePanel) nativePanel->setVisible(false);
  setVisible(false);
  setExists(false);
  requestPending_ = false;
  cancelRequests();
}

void Box::show() {
  if (nativePanel) nativePanel->setVisible(true);
  setVisible(true);
  setExists(true);
}

void Box::disposeScreen() {
  // Timer and listeners go first, so none of them runs on the objects released below.
  clearTimer();
  removeOwnListener("touch", &Box::onTouch);
  removeOwnListener("touch", &Box::onRetryTouch);
  removeOwnListener(platform::scene_event::ENTER_FRAME, &Box::onMeasureFrame);
  stopAnimation();
  topTip = buttomTip = nullptr;
  for (auto* b : {&mBitmapData, &alphaBitmapData, &selectedBMD, &itemBitmapData}) {
    // Disposed explicitly, since dropping the reference alone would leave the pixels with any
    // other holder.
    if (*b) (*b)->dispose();
    *b = nullptr;
  }
  if (nativePanel && bitmap) nativePanel->removeChild(bitmap);
  bitmap = nullptr;
  if (nativePanelMask) {
    if (auto* p = nativePanelMask->parent()) p->removeChild(nativePanelMask.get());
    nativePanel->setMask(nullptr);
    nativePanelMask = nullptr;
  }
  if (nativePanel) {
    nativePanel->removeChildren();
    if (auto* p = nativePanel->parent()) p->removeChild(nativePanel.get());
    nativePanel = nullptr;
  }
  selectedItem = nullptr;
  touch = nullptr;
  // With this empty, the next init sends a new request instead of reusing the old reply.
  jsonOBJ = Value();
  inited = false;
  loadFinished = false;
  requests_.drop();  // a reply still on its way belongs to the disposed content
  requestPending_ = false;
  setVisible(false);
  setExists(false);
  cancelRequests();
}

void Box::onLoadFinish() { loadFinished = true; }

// The band that drawBitMapData, hitSelectedItem and releaseSelectedItem paint on; while it is null
// they do nothing.
void Box::setBitmapData(platform::BitmapDataRef band) { _bitmapData = std::move(band); }

// Only stores the values; url has to be set before init, which sends the first request.
void Box::configure(const std::string& firstRequest, int columns, int pageSize, double cellAspect) {
  url = firstRequest;
  HNum = columns;
  requestNum = pageSize;
  aspectRatio = cellAspect;
}

// One timer serves the loading steps and the rest delay, so a new step replaces the one waiting.
void Box::schedule(double ms, void (Box::*step)()) {
  clearTimer();
  timer = platform::RunLoop::main().setTimeout(ms, platform::callable_mp(this, step));
}

void Box::clearTimer() {
  if (timer) platform::RunLoop::main().clearTimer(timer);
  timer = 0;
}

platform::BitmapDataRef Box::cellBitmap(uint32_t fill) const {
  int w = std::max(1, static_cast<int>(ItemWidth)), h = std::max(1, static_cast<int>(ItemHeight));
  return platform::BitmapData::create(w, h, true, fill);
}

void Box::cancelRequests() { tarvine::NetworkManager::instance().cancel(); }

}  // namespace kestrova::app
