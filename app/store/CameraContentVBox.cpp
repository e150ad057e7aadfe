/*
 * Builds a sideways-scrolling row of pictures from the reply and turns touches on it into
 * scrolling or a pick. useJson extracts the records and createItemBoxes lays out the caption and
 * the grid, without which onTouch does nothing. A touch start fixes the bounds and the pressed
 * cell, moves shift the grid's x, and the end reports a pick and leaves the remaining motion to
 * animation. selectedItemNum_ indexes both the records and the grid's children, so the two must
 * keep the same order.
 */
#include "app/store/CameraContentVBox.h"

#include <cmath>

#include "app/store/PickerGlide.h"
#include "platform/core/Callable.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/Capabilities.h"
#include "platform/scene/TouchEvent.h"

namespace kestrova::app {

namespace {
// Limit on horizontal plus vertical travel: 12 across and 7 down (19) is still a pick, 12 and 9
// (21) is not.
constexpr double kTapDistance = 20;

void diagnostic(const std::string& line) {
  if (platform::Capabilities::isDebugger()) platform::trace(line);
}
}  // namespace

const platform::ClassInfo& CameraContentVBox::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<CameraContentVBox>("CameraContentVBox", &PickerBox::staticClassInfo()).build();
  return info;
}

CameraContentVBox::CameraContentVBox() = default;
CameraContentVBox::~CameraContentVBox() = default;

void CameraContentVBox::useJson() {
  if (!isShowing()) return;
  platform::Value coms = jsonOBJ.get("data").at(0).get("coms");
  dataArray_ = coms.isArray() ? coms : platform::Value::array();
  createItemBoxes();
}

void CameraContentVBox::createItemBoxes() {
  // Each column takes a cell plus a gap: with width 320, paddings of 10, three columns and a gap
  // of 10, a cell is 300 / 3 - 10 = 90 wide. HNum must be above 0.
  ItemWidth = (width() - paddingLeft - paddingRight) / HNum - gapWidth;
  ItemHeight = ItemWidth * aspectRatio;
  separation0_ = std::make_shared<tarvine::Separation>(width(), separationHeight, paddingLeft + gapWidth / 2,
                                                       paddingRight + gapWidth / 2, CAPTION, color);
  separation0_->setY(paddingTop);
  nativePanel->addChild(separation0_);
  hBox0_ = std::make_shared<HBox>(HNum, VNum, ItemWidth, ItemHeight, textfieldHeight, gapWidth, gapHeight,
                                  aspectRatio, alias(), dataArray_, nullptr, nullptr, nullptr, 0);
  // This also measures the grid; setXrange and selectItem rely on the resulting size.
  hBox0_->createGIFScreen();
  hBox0_->setPosition(paddingLeft, paddingTop + separationHeight + gapHeight);
  nativePanel->addChild(hBox0_);
  addOwnListener("touch", &Box::onTouch);
}

// At Xmax_ the row rests at its start; at Xmin_ its right edge meets the right padding. With width
// 320, paddings of 10 and five columns of 100, x runs from -190 to 10. Two columns would give 110,
// so Xmin_ is lowered to 10 and a short row has a single resting place.
void CameraContentVBox::setXrange() {  // NOLINT(bugprone-virtual-near-miss)
  Xmax_ = paddingLeft;
  Xmin_ = width() - ((hBox0_ ? hBox0_->occupyWidth() : 0) + paddingRight);
  if (Xmin_ > Xmax_) Xmin_ = Xmax_;
}

void CameraContentVBox::selectItem() {
  if (!hBox0_ || !touch) return;
  platform::Point at = touchPoint();
  // Counted from the top of the caption bar, so that subtracting top gives the height inside the
  // grid; a touch on the caption is no hit.
  double o = at.y - nativePanel->y() - paddingTop;
  double top = separationHeight + gapHeight;
  if (!(top < o && o < top + hBox0_->occupyHeight())) return;
  double row = std::trunc((o - top) / (gapHeight + ItemHeight));
  double column = std::trunc(std::trunc(at.x - hBox0_->x()) / (ItemWidth + gapWidth));
  // Records run down each column first: with 2 rows, row 1 of column 3 is record 7. An unfilled
  // place in the last column falls outside the length and clears the selection.
  selectedItemNum_ = static_cast<int>(std::trunc(row + column * hBox0_->VNum()));
  if (selectedItemNum_ >= 0 && selectedItemNum_ < hBox0_->length()) {
    selectedImage_ = hBox0_->getChildAt(selectedItemNum_);
    selectedImage_->setAlpha(0.6);
  } else {
    selectedImage_ = nullptr;
  }
}

void CameraContentVBox::onTouch(platform::Event& event) {
  if (!nativePanel || !hBox0_) return;
  auto* touchEvent = dynamic_cast<platform::TouchEvent*>(&event);
  if (!touchEvent) return;
  auto t = touchEvent->getTouch(this);
  if (!t) return;
  touch = t;
  platform::Point at = touchPoint();
  double x = at.x, y = at.y;
  diagnostic("touch " + std::to_string(static_cast<int>(t->phase())));
  switch (t->phase()) {
    case platform::TouchPhase::Began:
      mThisX = hBox0_->x();
      // All samples start at the finger, so a release before any new sample gives speed 0.
      mStartX = mTagX0 = mTagX1 = mTagX2 = x;
      mStartY = mTagY0 = mTagY1 = mTagY2 = y;
      setXrange();
      stopAnimation();
      arriveTop = arriveBottom = false;
      addOwnListener(platform::scene_event::ENTER_FRAME, &CameraContentVBox::onMeasureFrame);
      selectItem();
      break;
    case platform::TouchPhase::Moved: {
      hBox0_->setX(rubberBand(x - mStartX + mThisX, Xmin_, Xmax_));
      break;
    }
    case platform::TouchPhase::Ended: {
      if (selectedImage_) {
        selectedImage_->setAlpha(1);
        if (std::fabs(x - mStartX) + std::fabs(y - mStartY) < kTapDistance) {
          platform::Value record = dataArray_.at(static_cast<size_t>(selectedItemNum_));
          dispatchEventWith(EVENT_ADD_MATERIAL, true,
                            platform::Value::map({{"key", record.get("id").toString()},
                                                  {"duration", record.get("extdata").get("duration").toNumber()}}));
          diagnostic("选择镜头：" + record.get("title").toString());
        }
        selectedImage_ = nullptr;
      }
      double p = hBox0_->x();
      // A row released beyond its bounds gets no fling, only the way back.
      speed = (p < Xmin_ || p > Xmax_) ? 0 : mTagX0 - mTagX1;
      removeOwnListener(platform::scene_event::ENTER_FRAME, &CameraContentVBox::onMeasureFrame);
      startAnimation();
      touch = nullptr;
      break;
    }
    default:
      break;
  }
}

void CameraContentVBox::animation() {
  if (!hBox0_) return;
  double p = hBox0_->x(), lo = Xmin_, hi = Xmax_;
  const bool stop = glideFrame(*this, p, lo, hi);
  // Applied before stopping, so that the last step of the glide is not lost.
  hBox0_->setX(p);
  if (stop) stopAnimation();
}

void CameraContentVBox::disposeScreen() {
  // The children leave while nativePanel is still there; the base's cleanup comes last.
  if (nativePanel) {
    if (separation0_ && separation0_->parent()) separation0_->parent()->removeChild(separation0_.get());
    if (hBox0_) hBox0_->disposeScreen();
  }
  separation0_ = nullptr;
  hBox0_ = nullptr;
  selectedImage_ = nullptr;
  selectedItemNum_ = -1;
  dataArray_ = platform::Value();
  Box::disposeScreen();
}

}  // namespace kestrova::app
