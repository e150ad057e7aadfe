#pragma once
// The introduction pages shown the first time the editor opens after the
// application was installed or updated: six full-screen pictures side by
// side on the runtime's own display list, leafed through by tapping or
// swiping, and a start control on the last page. The control stores the
// application's version in the local cache (domain "__INTRODUCE", key
// "version") and dispatches "complete" once; isDisplay() is true while the
// stored version differs from the application's.
//
// Built when added to a stage: the pictures ("introduce_1.jpg" to
// "introduce_6.jpg" and "start.png" in the screen profile's asset folder)
// load at once and complete on later turns in any order; each page is placed
// by its index. Touches are stopped here, so nothing under the pages reacts.
// A tap turns to the next page; a flick (under 300 ms) turns towards its
// direction; a slow drag settles on the neighbouring page once it covered
// more than 24 % of a page in its direction. The strip glides to a page in
// 0.18 s and cannot be pulled past its first or last page.
//
// The owner calls dispose() after "complete": it takes the screen off its
// display list when it is on one and releases every decoded picture.

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/BitmapData.h"
#include "platform/runtime/Loader.h"
#include "platform/scene/classic/Sprite.h"

namespace kestrova::app {

class IntroduceScreen : public platform::classic::Sprite {
  PLATFORM_OBJECT(IntroduceScreen)
 public:
  static constexpr const char* ID_VERSION = "version";
  static constexpr const char* DOMAIN = "__INTRODUCE";
  static constexpr int PAGE_COUNT = 6;
  static constexpr double MOVE_SLOP = 10;        // stage pixels before a touch counts as moved
  static constexpr double FLICK_MS = 300;
  static constexpr double TURN_SECONDS = 0.18;
  static constexpr double START_TOP = 0.86;      // of the stage height

  static bool isDisplay();

  IntroduceScreen();
  ~IntroduceScreen() override;

  void dispose();

  // What tests read.
  int page() const { return mPage; }
  int totalPages() const { return mTotalPage; }
  double actualWidth() const { return _actualWidth; }
  const platform::classic::SpriteRef& startButton() const { return mStartBtn; }
  size_t bitmapCount() const { return bitmapDataList.size(); }

 private:
  void onAddStageHandler(platform::Event& e);
  void createDisObj();
  void loadPicture(int index, const std::string& file);
  void onLoaderCompleteHandler(int index, const platform::BitmapDataRef& picture);
  void onStartCompleteHandler(const platform::BitmapDataRef& picture);
  void onTouchBeginHandler(platform::Event& e);
  void onTouchMoveHandler(platform::Event& e);
  void onTouchEndHandler(platform::Event& e);
  void onClickHandler(platform::Event& e);
  void complete();
  void nextPage();
  void prePage();
  void glide();
  double stageWidth() const;
  double stageHeight() const;

  platform::classic::SpriteRef mStartBtn;
  double mStartTime = 0;
  double mDownX = 0;
  double mThisX = 0;
  bool isMoved = false;
  double _actualWidth = 0;
  int mPage = 0;
  int mTotalPage = 0;
  std::vector<platform::BitmapDataRef> bitmapDataList;
  // Loads in flight, by picture index (PAGE_COUNT: the start control).
  std::vector<std::shared_ptr<platform::Loader>> loaders_;
  bool built_ = false;
};

using IntroduceScreenRef = std::shared_ptr<IntroduceScreen>;

}  // namespace kestrova::app
