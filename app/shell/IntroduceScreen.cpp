/*
 * Shows a row of full-screen pictures as one long strip and leafs through it by changing the
 * sprite's own x, from 0 down to minus the part that overhangs the stage. Arrival on a stage
 * starts the loads and attaches the touch listeners; finished loads find their place by index. The
 * touch handlers compare the strip's position with the one noted at touch begin and choose mPage,
 * and glide() moves the strip there. A click on the start control stores the version and then
 * dispatches "complete", after which the owner disposes the screen.
 */
#include "app/shell/IntroduceScreen.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "app/shell/Common.h"
#include "engine/assets/StorageManager.h"
#include "platform/core/ByteArray.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/AppDirs.h"
#include "platform/runtime/NativeApplication.h"
#include "platform/scene/classic/Bitmap.h"
#include "platform/scene/classic/MouseEvent.h"
#include "platform/scene/classic/Shape.h"
#include "platform/scene/classic/Stage.h"
#include "platform/tween/Juggler.h"

namespace kestrova::app {

namespace {

constexpr const char* START_PICTURE = "start.png";

// The packaged picture's bytes, empty when the file cannot be read.
platform::ByteArray packagedBytes(const std::string& file) {
  const auto& dimen = Common::instance().nativeDimen();
  // Without a screen profile the folder part is empty and the file is looked for directly in the
  // application directory.
  const std::filesystem::path path =
      platform::AppDirs::applicationDirectory() / (dimen ? dimen->assetsPath : std::string()) / file;
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return platform::ByteArray(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

std::string pageFile(int index) { return "introduce_" + std::to_string(index + 1) + ".jpg"; }

std::string applicationVersion() { return platform::NativeApplication::nativeApplication()->versionNumber(); }

}  // namespace

const platform::ClassInfo& IntroduceScreen::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<IntroduceScreen>("IntroduceScreen", &platform::classic::Sprite::staticClassInfo())
          .build();
  return info;
}

bool IntroduceScreen::isDisplay() {
  bool found = false;
  const std::string stored = tarvine::StorageManager::instance().getString(ID_VERSION, DOMAIN, &found);
  // Any difference counts, so an older version shows the pages just as a newer one does. The found
  // flag covers a device where no version was ever stored.
  return !found || stored != applicationVersion();
}

// Building waits for the stage because the page width and height are read from it.
IntroduceScreen::IntroduceScreen() { addOwnListener("addedToStage", &IntroduceScreen::onAddStageHandler); }

IntroduceScreen::~IntroduceScreen() = default;

double IntroduceScreen::stageWidth() const {
  auto* s = stage();
  return s ? s->stageWidth() : 0;
}

double IntroduceScreen::stageHeight() const {
  auto* s = stage();
  return s ? s->stageHeight() : 0;
}

void IntroduceScreen::onAddStageHandler(platform::Event&) {
  // A second build would set _actualWidth back to 0 but count mTotalPage on from 6 to 12, so
  // nextPage() could run past the strip.
  if (built_) return;  // built once, on the first arrival
  built_ = true;
  createDisObj();
  addOwnListener("touchBegin", &IntroduceScreen::onTouchBeginHandler);
  addOwnListener("touchMove", &IntroduceScreen::onTouchMoveHandler);
  addOwnListener("touchEnd", &IntroduceScreen::onTouchEndHandler);
}

void IntroduceScreen::createDisObj() {
  const double w = stageWidth();
  _actualWidth = 0;
  // The slots must exist before loadPicture() writes to them by index: 0 to 5 for the pages and 6
  // for the start control.
  loaders_.assign(PAGE_COUNT + 1, nullptr);
  for (int i = 0; i < PAGE_COUNT; ++i) {
    loadPicture(i, pageFile(i));
    _actualWidth += w;
    mTotalPage += 1;
  }
  // mTotalPage has its final value by now; onStartCompleteHandler() needs it to find the last
  // page.
  loadPicture(PAGE_COUNT, START_PICTURE);
  // The strip takes touches over its whole length, also where a picture
  // failed to load and the stage shows through.
  graphics().clear();
  graphics().beginFill(0x000000, 0);
  graphics().drawRect(0, 0, _actualWidth, stageHeight());
  graphics().endFill();
}

void IntroduceScreen::loadPicture(int index, const std::string& file) {
  auto loader = std::make_shared<platform::Loader>();
  // The slot holds the loader while it works, since the local pointer ends with this method.
  loaders_[index] = loader;
  loader->addEventListener("complete", platform::callable_fn(this, [this, index](platform::Event&) {
                             if (static_cast<size_t>(index) >= loaders_.size()) return;  // disposed
                             // Moving the loader out empties its slot, so a repeated event finds
                             // null and stops, and the loader can go when this handler returns.
                             auto done = std::move(loaders_[index]);
                             if (!done || !done->content()) return;
                             if (index == PAGE_COUNT)
                               onStartCompleteHandler(done->content());
                             else
                               onLoaderCompleteHandler(index, done->content());
                           }));
  loader->addEventListener("ioError", platform::callable_fn(this, [this, index](platform::Event&) {
                             if (static_cast<size_t>(index) < loaders_.size()) loaders_[index].reset();  // the page stays empty
                           }));
  platform::ByteArray bytes = packagedBytes(file);
  if (bytes.length() == 0) {
    // Nothing is handed to the loader for a missing or empty file, so its slot is emptied here
    // instead of in a listener.
    loaders_[index].reset();
    return;
  }
  loader->loadBytes(bytes, platform::LoaderContext{false, "onLoad"});
}

void IntroduceScreen::onLoaderCompleteHandler(int index, const platform::BitmapDataRef& picture) {
  // Kept so that dispose() can release the pixels.
  bitmapDataList.push_back(picture);
  const double w = stageWidth(), h = stageHeight();
  auto page = std::make_shared<platform::classic::Sprite>();
  page->setX(index * w);
  // The smaller ratio fits the whole picture into the page. With a stage of 1200 by 600 and a
  // picture of 1600 by 1200 the ratios are 0.5 and 0.75; s is 0.5, the bitmap becomes 800 wide and
  // starts at x 200.
  const double s = std::min(h / picture->height(), w / picture->width());
  auto bitmap = std::make_shared<platform::classic::Bitmap>(picture, true);
  if (s != 1) {
    auto band = std::make_shared<platform::classic::Shape>();
    // The band fills the page behind a scaled picture with the colour of its top left pixel, so
    // the margins blend in. The mask drops the alpha byte.
    band->graphics().beginFill(picture->getPixel32(0, 0) & 0xFFFFFF, 1);
    band->graphics().drawRect(0, 0, w, h);
    band->graphics().endFill();
    page->addChild(band);
    bitmap->setScaleX(s);
    bitmap->setScaleY(s);
    // Centring reads the bitmap's width and height, so the scale has to be set before.
    bitmap->setX((w - bitmap->width()) / 2);
    bitmap->setY((h - bitmap->height()) / 2);
  }
  page->addChild(bitmap);
  addChildAt(page, 0);  // below the start control
}

void IntroduceScreen::onStartCompleteHandler(const platform::BitmapDataRef& picture) {
  bitmapDataList.push_back(picture);
  const double w = stageWidth(), h = stageHeight();
  mStartBtn = std::make_shared<platform::classic::Sprite>();
  mStartBtn->addChild(std::make_shared<platform::classic::Bitmap>(picture, true));
  // The left edge of the last page plus the centring margin: with 6 pages of 1000 and a picture
  // 200 wide, 5000 + 400 = 5400.
  mStartBtn->setX((mTotalPage - 1) * w + (w - picture->width()) / 2);
  mStartBtn->setY(h * START_TOP);
  mStartBtn->addEventListener("click", platform::callable_mp(this, &IntroduceScreen::onClickHandler));
  addChild(mStartBtn);
}

void IntroduceScreen::onTouchBeginHandler(platform::Event& e) {
  e.stopPropagation();
  auto* touch = dynamic_cast<platform::classic::MouseEvent*>(&e);
  if (!touch) return;
  mStartTime = platform::RunLoop::main().now();
  mDownX = touch->stageX();
  // Moves are added to this position, and the end handler reads the direction of the drag from it.
  mThisX = x();
  isMoved = false;
}

void IntroduceScreen::onTouchMoveHandler(platform::Event& e) {
  e.stopPropagation();
  auto* touch = dynamic_cast<platform::classic::MouseEvent*>(&e);
  if (!touch) return;
  // Once set, this stays set until the next touch begins, so dragging back to the starting point
  // does not turn the touch into a tap.
  if (std::abs(touch->stageX() - mDownX) > MOVE_SLOP) isMoved = true;
  // With six pages of 1000 on a stage of 1000 the limit is -5000. The min() below keeps the lower
  // bound of clamp at or under its upper bound, which std::clamp requires.
  const double lowest = -(_actualWidth - stageWidth());
  setX(std::clamp(touch->stageX() - mDownX + mThisX, std::min(lowest, 0.0), 0.0));
}

void IntroduceScreen::onTouchEndHandler(platform::Event& e) {
  e.stopPropagation();
  const double w = stageWidth();
  // Without a stage the width is 0, and the page arithmetic below divides by it.
  if (w <= 0) return;
  const double at = x();
  if (!isMoved) {
    // A tap turns unless the strip already rested on the last page. With a width of 1000, x -4000
    // gives 5500 < 6000 and turns; x -5000 gives 6500 and does not.
    if (std::abs(mThisX) + 1.5 * w < _actualWidth) nextPage();
    return;
  }
  if (std::fmod(std::abs(at), w) == 0) return;
  if (platform::RunLoop::main().now() - mStartTime < FLICK_MS) {
    // A smaller x means the strip went left, towards the next page.
    if (at < mThisX)
      nextPage();
    else
      prePage();
    return;
  }
  // The fraction is measured from the left page of the two in view, so the threshold depends on
  // the direction. With a width of 1000, a drag from -2000 to -2300 gives 0.3 > 0.24 and settles
  // on page 3; one from -2000 to -1700 gives 0.7, not above 0.76, and settles on page 1.
  const double passed = std::fmod(std::abs(at), w) / w;
  const double threshold = mThisX > at ? 0.24 : 0.76;
  mPage = static_cast<int>(passed > threshold ? std::ceil(std::abs(at) / w) : std::floor(std::abs(at) / w));
  glide();
}

void IntroduceScreen::nextPage() {
  if (mPage >= mTotalPage - 1) return;
  mPage += 1;
  glide();
}

void IntroduceScreen::prePage() {
  if (mPage == 0) return;
  mPage -= 1;
  glide();
}

void IntroduceScreen::glide() {
  auto& juggler = platform::Juggler::main();
  // An earlier glide still running would go on driving x towards its own page.
  juggler.removeTweens(this);
  juggler.tween(self(), TURN_SECONDS, platform::Value::map({{"x", platform::Value(-stageWidth() * mPage)}}));
}

void IntroduceScreen::onClickHandler(platform::Event&) {
  // Taking the listener off first keeps a second click from completing again.
  if (mStartBtn) mStartBtn->removeEventListener("click", platform::callable_mp(this, &IntroduceScreen::onClickHandler));
  complete();
}

void IntroduceScreen::complete() {
  auto& storage = tarvine::StorageManager::instance();
  storage.putString(ID_VERSION, applicationVersion(), DOMAIN, 0);
  try {
    storage.flush();
  } catch (const std::exception&) {
    // The cache could not be written: the pages show again next time.
  }
  // Dispatched last, after the version is stored, so a listener may dispose the screen at once.
  dispatchEventWith("complete");
}

void IntroduceScreen::dispose() {
  // Also when it was already taken off its display list: the pictures go either way.
  if (auto* holder = parent()) holder->removeChild(this);
  platform::Juggler::main().removeTweens(this);
  for (auto& picture : bitmapDataList)
    if (picture) picture->dispose();
  bitmapDataList.clear();
  // With no slots left, a load event that still arrives fails the index check in its listener.
  loaders_.clear();
}

}  // namespace kestrova::app
