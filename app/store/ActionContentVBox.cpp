/*
 * Builds stacked action categories from a reply and turns touches into a vertical scroll, a
 * sideways scroll or a pick. useJson stores the array, createItemBoxes sets the cell size and
 * bitmaps, and createHboxPanel adds one category and books the next through the ticker, until
 * drawFinish_ opens onTouch. A touch start records positions, a frame listener updates them while
 * the finger is down, the first real movement fixes moveDirection_, and the touch end derives a
 * speed. animation goes on along the same moveDirection_, so that string, selectedBox_ and the
 * bounds are shared by the touch and the glide.
 */
#include "app/store/ActionContentVBox.h"

#include <cmath>

#include "engine/foundation/Ticker.h"
#include "app/store/PickerGlide.h"
#include "platform/core/Callable.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/Capabilities.h"
#include "platform/scene/TouchEvent.h"

namespace kestrova::app {

namespace {
constexpr double kDecideDistance = 3;
constexpr double kTapDistance = 20;

void diagnostic(const std::string& line) {
  if (platform::Capabilities::isDebugger()) platform::trace(line);
}

const char* phaseName(platform::TouchPhase phase) {
  switch (phase) {
    case platform::TouchPhase::Began: return "began";
    case platform::TouchPhase::Moved: return "moved";
    case platform::TouchPhase::Ended: return "ended";
    case platform::TouchPhase::Hover: return "hover";
    case platform::TouchPhase::Stationary: return "stationary";
  }
  return "";
}
}  // namespace

const platform::ClassInfo& ActionContentVBox::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<ActionContentVBox>("ActionContentVBox", &PickerBox::staticClassInfo()).build();
  return info;
}

ActionContentVBox::ActionContentVBox() = default;
ActionContentVBox::~ActionContentVBox() = default;

void ActionContentVBox::useJson() {
  if (!isShowing()) return;
  platform::Value data = jsonOBJ.get("data");
  _dataArray = data.isArray() ? data : platform::Value(nullptr);
  // With no array the count is 0, but index 0 is still built, and 0 + 1 >= 0 then ends the chain
  // there.
  dataLength_ = data.isArray() ? static_cast<int>(data.length()) : 0;
  createItemBoxes();
}

void ActionContentVBox::createItemBoxes() {
  drawFinish_ = false;
  double w = (width() - paddingLeft - paddingRight) / HNum - gapWidth;
  ItemWidth = std::floor(w);
  // Taken from the unrounded w: 150.7 with aspectRatio 2 gives floor(301.4) = 301, where the
  // floored width would give 300.
  ItemHeight = std::floor(w * aspectRatio);
  int cw = std::max(1, static_cast<int>(ItemWidth)), ch = std::max(1, static_cast<int>(ItemHeight));
  // All three must exist before createHboxPanel runs, since it passes the same ones to each grid's
  // constructor.
  mBitmapData = platform::BitmapData::create(cw, ch, true, color);
  alphaBitmapData = platform::BitmapData::create(cw, ch, true, 0x99999999);
  selectedBMD = platform::BitmapData::create(cw, ch, true, 0xFFFFFFFF);
  separationVector_.clear();
  hBoxVector_.clear();
  createHboxPanel(0, paddingTop);
}

void ActionContentVBox::onBuildStep(const platform::ValueList& args) {
  if (args.size() < 2 || !nativePanel) return;
  createHboxPanel(args[0].toInt32(), args[1].toNumber());
}

void ActionContentVBox::createHboxPanel(int index, double y) {
  if (!nativePanel) return;
  platform::Value category = dataLength_ > index ? _dataArray.at(static_cast<size_t>(index)) : platform::Value();
  std::string caption = index < dataLength_ ? category.get("title").toString() : std::string();
  auto separation = std::make_shared<tarvine::Separation>(width(), separationHeight, paddingLeft + gapWidth / 2,
                                                          paddingRight + gapWidth / 2, caption, color);
  separation->setY(y);
  nativePanel->addChild(separation);
  separationVector_.push_back(separation);

  platform::Value coms = category.get("coms");
  auto grid = std::make_shared<HBox>(HNum, VNum, ItemWidth, ItemHeight, textfieldHeight, gapWidth, gapHeight,
                                     aspectRatio, alias(), coms.isArray() ? coms : platform::Value::array(),
                                     mBitmapData, alphaBitmapData, selectedBMD, color);
  grid->createTextScreen();
  grid->setPosition(paddingLeft, y + separationHeight + gapHeight);
  nativePanel->addChild(grid);
  hBoxVector_.push_back(grid);

  if (index + 1 >= dataLength_) {
    drawFinish_ = true;
    return;
  }
  // The next y lies below this caption, gap, grid and gap, for instance 10 + 30 + 5 + 200 + 5 =
  // 250. selectItem relies on the same pitch, so the two sums must change together.
  tarvine::Ticker::doFrameOnce(
      1, tarvine::Callback(platform::callable_mp(this, &ActionContentVBox::onBuildStep)),
      {index + 1, y + separationHeight + gapHeight + grid->occupyHeight() + gapHeight});
}

void ActionContentVBox::setYrange() {
  Ymax = nativePanelMask->y();
  if (hBoxVector_.empty()) {
    Ymin = Ymax;
    return;
  }
  const auto& last = hBoxVector_.back();
  // The panel y at which the last grid's bottom meets the bottom of the view: mask y 100, height
  // 500 and a last grid at 700, 200 tall, give 100 + 500 - 900 = -300.
  Ymin = nativePanelMask->y() + height() - (last->y() + last->occupyHeight());
  // For content shorter than the view both bounds become Ymax, which leaves it no range to scroll.
  if (Ymin > Ymax) Ymin = Ymax;
}

void ActionContentVBox::setXrange() {
  Xmax_ = paddingLeft;
  Xmin_ = width() - ((selectedBox_ ? selectedBox_->occupyWidth() : 0) + paddingRight);
  if (Xmin_ > Xmax_) Xmin_ = Xmax_;
}

void ActionContentVBox::selectItem() {
  // Cleared before the early return, so a cell from the last touch can't be released or picked
  // again.
  selectedItemNum_ = -1;
  if (hBoxVector_.empty() || !touch) return;
  platform::Point at = touchPoint();
  double px = at.x;
  double py = at.y - nativePanel->y();
  // The first grid's height stands for all of them, so the pitch holds only while the grids are
  // equally tall.
  double band = hBoxVector_[0]->occupyHeight();
  double pitch = separationHeight + band + 2 * gapHeight;
  // The offset inside one category. fmod keeps the sign, so a touch above the first category is
  // negative and fails the test below.
  double o = std::fmod(py - paddingTop, pitch);
  selectedBoxNum_ = -1;
  selectedBox_ = nullptr;
  if (separationHeight + gapHeight < o && o < separationHeight + band + gapHeight) {
    int num = static_cast<int>(std::trunc((py - paddingTop) / pitch));
    if (num >= 0 && num < dataLength_ && num < static_cast<int>(hBoxVector_.size())) {
      selectedBoxNum_ = num;
      selectedBox_ = hBoxVector_[static_cast<size_t>(num)];
    }
  }
  if (!selectedBox_) return;
  double row = std::trunc((o - separationHeight - gapHeight) / (gapHeight + ItemHeight));
  double column = std::trunc(std::trunc(px - selectedBox_->x()) / (ItemWidth + gapWidth));
  // Cells are numbered down the columns: row 2 in column 3 with VNum 4 is 2 + 3 * 4 = 14.
  selectedItemNum_ = static_cast<int>(std::trunc(row + column * selectedBox_->VNum()));
  if (selectedItemNum_ >= 0 && selectedItemNum_ < selectedBox_->length())
    selectedBox_->hitItem(selectedItemNum_);
  else
    selectedItemNum_ = -1;
}

void ActionContentVBox::stopFling() { stopAnimation(); }

void ActionContentVBox::startFling() { startAnimation(); }

void ActionContentVBox::onTouch(platform::Event& event) {
  if (!nativePanel || !drawFinish_) return;
  auto* touchEvent = dynamic_cast<platform::TouchEvent*>(&event);
  if (!touchEvent) return;
  auto t = touchEvent->getTouch(this);
  if (!t) return;
  touch = t;
  platform::Point at = touchPoint();
  double x = at.x, y = at.y;
  diagnostic(std::string("touch ") + phaseName(t->phase()));
  switch (t->phase()) {
    case platform::TouchPhase::Began:
      dispatchEventWith("stopPlayer", true);
      moveDirection_.clear();
      // All tags start at the finger, so a release before a measured frame gives speed 0.
      mStartX = mTagX0 = mTagX1 = mTagX2 = x;
      mStartY = mTagY0 = mTagY1 = mTagY2 = y;
      setYrange();
      stopFling();
      arriveTop = arriveBottom = false;
      addOwnListener(platform::scene_event::ENTER_FRAME, &ActionContentVBox::onMeasureFrame);
      selectItem();
      break;
    case platform::TouchPhase::Moved: {
      if (moveDirection_.empty()) {
        double dx = std::fabs(x - mStartX), dy = std::fabs(y - mStartY);
        if (dx + dy > kDecideDistance) {
          // A tie, or a sideways drag that began on a caption or gap, becomes a vertical one.
          if (dx > dy && selectedBox_) {
            moveDirection_ = "h";
            mThisX = selectedBox_->x();
            // From here x - mStartX is 0, so the grid doesn't jump by the distance spent on
            // deciding.
            mStartX = x;
            setXrange();
          } else {
            moveDirection_ = "v";
            mThisY = nativePanel->y();
            mStartY = y;
          }
        }
      }
      if (moveDirection_ == "v")
        nativePanel->setY(rubberBand(y - mStartY + mThisY, Ymin, Ymax));
      else if (moveDirection_ == "h")
        selectedBox_->setX(rubberBand(x - mStartX + mThisX, Xmin_, Xmax_));
      break;
    }
    case platform::TouchPhase::Ended: {
      removeOwnListener(platform::scene_event::ENTER_FRAME, &ActionContentVBox::onMeasureFrame);
      if (selectedBox_ && selectedItemNum_ >= 0) {
        selectedBox_->releseItem(selectedItemNum_);
        if (std::fabs(x - mStartX) + std::fabs(y - mStartY) < kTapDistance) {
          // One grid is built for each category in order, so selectedBoxNum_ indexes both
          // hBoxVector_ and _dataArray.
          platform::Value record = _dataArray.at(static_cast<size_t>(selectedBoxNum_))
                                       .get("coms")
                                       .at(static_cast<size_t>(selectedItemNum_));
          dispatchEventWith(EVENT_ADD_MATERIAL, true, platform::Value::map({{"key", record.get("id").toString()}}));
          diagnostic("选择动作：" + record.get("title").toString());
        }
      }
      if (moveDirection_ == "v") {
        double p = nativePanel->y();
        // The distance between the last two measured frames, 300 - 290 = 10 for instance. Past a
        // bound it is 0, which leaves the return to the spring.
        speed = (p < Ymin || p > Ymax) ? 0 : mTagY0 - mTagY1;
      } else if (moveDirection_ == "h") {
        double p = selectedBox_->x();
        speed = (p < Xmin_ || p > Xmax_) ? 0 : mTagX0 - mTagX1;
      }
      dispatchEventWith("resumePlayer", true);
      startFling();
      touch = nullptr;
      break;
    }
    default:
      break;
  }
}

void ActionContentVBox::animation() {
  double p, lo, hi;
  if (moveDirection_ == "v") {
    p = nativePanel->y();
    lo = Ymin;
    hi = Ymax;
  } else if (moveDirection_ == "h" && selectedBox_) {
    p = selectedBox_->x();
    lo = Xmin_;
    hi = Xmax_;
  } else {
    return;
  }
  const bool stop = glideFrame(*this, p, lo, hi);
  // Written before the listener goes, so the last frame's position is applied too.
  if (moveDirection_ == "v")
    nativePanel->setY(p);
  else
    selectedBox_->setX(p);
  if (stop) stopFling();
}

void ActionContentVBox::disposeScreen() {
  // Drops the build step that may still be waiting, since it is bound to this object.
  tarvine::Ticker::removeListener(tarvine::Callback(platform::callable_mp(this, &ActionContentVBox::onBuildStep)));
  // The grids were given the shared bitmaps, so they are disposed before the base class disposes
  // those.
  if (nativePanel)
    for (const auto& grid : hBoxVector_) grid->disposeScreen();
  for (const auto& separation : separationVector_)
    if (separation->parent()) separation->parent()->removeChild(separation.get());
  hBoxVector_.clear();
  separationVector_.clear();
  selectedBox_ = nullptr;
  selectedBoxNum_ = selectedItemNum_ = -1;
  dataLength_ = -1;
  drawFinish_ = false;
  Box::disposeScreen();
}

}  // namespace kestrova::app
