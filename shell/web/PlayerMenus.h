#pragma once
// The control overlay's three drop-down menus, in order: definition
// ("低清", "高清", "超清", refilled with the player's own names when a video
// is ready), more ("禁用手势"/"启用手势" and "手势说明") and screen size
// ("默认", "16:9", "4:3"). Each menu is Closed -> Opening (0.3 s fade in) ->
// Open -> Closing (0.3 s fade out) -> Closed; at most one is open, and
// opening another closes the open one as a switch (no 5-second hide then).
// Closing without switching brings the bars' 5-second hide back. Works on
// the overlay that owns it through the overlay's PlayerMenusHost side only.

#include <memory>
#include <string>
#include <vector>

#include "platform/native/Button.h"
#include "platform/native/View.h"
#include "shell/web/PlayerDropDownList.h"
#include "shell/web/PlayerMenusHost.h"

namespace kestrova::shell {

class PlayerMenus {
 public:
  static constexpr double kFadeSeconds = 0.3;
  static constexpr double kRowHeight = 40;

  explicit PlayerMenus(PlayerMenusHost& overlay) : overlay_(overlay) {}

  // 1 when the longer side of the main screen is at least 667 points, else 0.8.
  static double scale();

  void addExpandTableView();
  void updateFormat(const std::vector<std::string>& formats, const std::string& nowFormat);
  void showTableView(int index);
  void hideTableView(int index, bool isSwitch);
  void waitAndHideTableView() { hideTableView(-1, false); }
  void rowChosen(int index, int row);
  void gestureHelpClosed();
  void lockScreenButtonTapped();
  void tagButtonTapped();
  void tearDown();

  bool isExpand() const { return isExpand_; }
  bool isExpanding() const { return isExpanding_; }
  const std::vector<std::string>& strFormatArray() const { return strFormatArray_; }
  const std::string& currentFormat() const { return currentFormat_; }
  int currentSize() const { return currentSize_; }
  const std::vector<platform::native::ViewRef>& expandViewArray() const { return expandViewArray_; }
  const std::vector<std::shared_ptr<PlayerDropDownList>>& expandViewControllerArray() const { return lists_; }
  const platform::native::ViewRef& gestureInfoView() const { return gestureInfoView_; }

 private:
  std::shared_ptr<PlayerDropDownList> list(int index) const;
  void opened(bool finished);
  void closed(bool finished);

  PlayerMenusHost& overlay_;
  std::vector<std::shared_ptr<platform::native::Button>> buttonForExpandViewArray_;
  std::vector<platform::native::ViewRef> expandViewArray_;
  std::vector<std::shared_ptr<PlayerDropDownList>> lists_;
  std::vector<std::string> strFormatArray_;
  std::string currentFormat_;
  int currentSize_ = 0;
  bool isExpand_ = false;
  bool isExpanding_ = false;
  int opening_ = -1;
  std::vector<int> closing_;
  platform::native::ViewRef gestureInfoView_;
};

}  // namespace kestrova::shell
