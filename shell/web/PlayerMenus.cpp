/*
 * Builds and runs the drop-down menus, with buttons, panels and lists addressed by the same menu
 * index. addExpandTableView() has to run first, since showing and choosing work on what it
 * creates. A menu opens through showTableView(), a chosen row comes back through rowChosen(), and
 * closing goes through hideTableView(). isExpand_ turns true as an opening starts, but a list's
 * own open flag only when its fade completes; isExpanding_ marks the time between.
 */
#include "shell/web/PlayerMenus.h"

#include <algorithm>

#include "platform/native/Screen.h"
#include "platform/native/ViewAnimation.h"
#include "shell/app/BundleImage.h"

namespace kestrova::shell {

using namespace platform::native;

namespace {
struct MenuTable {
  std::vector<std::string> rows;
  double width;
};

const MenuTable& table(int index) {
  static const MenuTable tables[] = {
      {{"低清", "高清", "超清"}, 80}, {{"禁用手势", "手势说明"}, 120}, {{"默认", "16:9", "4:3"}, 80}};
  return tables[index];
}
}  // namespace

double PlayerMenus::scale() {
  const Rect screen = Screen::mainBounds();
  return std::max(screen.width, screen.height) >= 667 ? 1 : 0.8;
}

std::shared_ptr<PlayerDropDownList> PlayerMenus::list(int index) const {
  for (const auto& l : lists_)
    if (l->index() == index) return l;
  return nullptr;
}

void PlayerMenus::addExpandTableView() {
  const auto& ui = overlay_.controls();
  expandViewArray_.clear();
  lists_.clear();
  buttonForExpandViewArray_ = {ui.definitionButton, ui.moreButton, ui.screenSizeButton};
  strFormatArray_ = {"normal", "high", "super"};
  const double f = scale();
  for (int i = 0; i < 3; ++i) {
    const MenuTable& t = table(i);
    const double width = t.width * f;
    // At full scale the three rows of menu 0 take 3 * 40 = 120 points; at 0.8 they take 96.
    const double height = static_cast<double>(t.rows.size()) * kRowHeight * f;
    auto panel = View::make(Rect{0, 0, width, height});
    panel->setClipsToBounds(true);
    ui.mediaControl->insertSubview(panel, 0);
    auto dropDown = std::make_shared<PlayerDropDownList>(Rect{0, 0, width, 0}, i, t.rows);
    // These rows are commands rather than a lasting choice, so none is marked.
    if (i == 1) dropDown->setMarksSelection(false);
    if (i != 1) {
      buttonForExpandViewArray_[static_cast<size_t>(i)]->setTitle(t.rows.front());
      // The definition button starts with the last row, "超清", replacing the first-row title set
      // just above.
      if (i == 0) buttonForExpandViewArray_[0]->setTitle(t.rows.back());
    }
    dropDown->setOpen(false);
    dropDown->setChooser(platform::Callable<void(int, int)>::method(overlay_.callOwner(), this, &PlayerMenus::rowChosen));
    // The list fills its panel once shown.
    dropDown->setFrame({0, 0, width, height});
    expandViewArray_.push_back(panel);
    lists_.push_back(dropDown);
    panel->addSubview(dropDown);
    panel->setHidden(true);
  }
  // Raised last, so that a panel overlapping a bar passes behind it.
  ui.mediaControl->bringSubviewToFront(ui.topControlView);
  ui.mediaControl->bringSubviewToFront(ui.bottomControlView);
}

// Refills the definition menu in place: panel and list keep their position and width, and only the
// height follows the number of names, so five names at full scale take 200 points.
void PlayerMenus::updateFormat(const std::vector<std::string>& formats, const std::string& nowFormat) {
  auto dropDown = list(0);
  // An empty list of names keeps the menu as it is.
  if (!dropDown || formats.empty()) return;
  strFormatArray_ = formats;
  auto found = std::find(formats.begin(), formats.end(), nowFormat);
  // A name that is not in the list falls back to row 0, which exists because an empty list has
  // already returned.
  const int k = found == formats.end() ? 0 : static_cast<int>(found - formats.begin());
  currentFormat_ = formats[static_cast<size_t>(k)];
  const double height = static_cast<double>(formats.size()) * kRowHeight * scale();
  auto& panel = expandViewArray_[0];
  Rect frame = panel->frame();
  panel->setFrame({frame.x, frame.y, frame.width, height});
  Rect listFrame = dropDown->frame();
  dropDown->update({listFrame.x, listFrame.y, listFrame.width, height}, formats);
  buttonForExpandViewArray_[0]->setTitle(currentFormat_);
  dropDown->setSelectedRow(k);
}

void PlayerMenus::showTableView(int index) {
  // Taps are ignored while the bars fade, and the range check keeps the lookups below on the three
  // menus.
  if (overlay_.isShowing() || index < 0 || index > 2) return;
  auto dropDown = list(index);
  dropDown->setSelectedRow(dropDown->selectedRow());
  if (isExpand_) {
    auto open = std::find_if(lists_.begin(), lists_.end(), [](const auto& l) { return l->isOpen(); });
    // The button of the menu already open works as a toggle; a different one goes on to the switch
    // below.
    if (open != lists_.end() && (*open)->index() == index) {
      hideTableView(index, false);
      return;
    }
    hideTableView(-1, true);
  }
  isExpand_ = true;
  isExpanding_ = true;
  overlay_.cancelDelayedHide();
  const auto& ui = overlay_.controls();
  auto& panel = expandViewArray_[static_cast<size_t>(index)];
  // Both frames are in window coordinates, so their difference places the button within the
  // control view whichever view holds it: 320 - 20 gives 300.
  const Rect b = buttonForExpandViewArray_[static_cast<size_t>(index)]->frameInWindow();
  const Rect base = ui.mediaControl->frameInWindow();
  const Rect button{b.x - base.x, b.y - base.y, b.width, b.height};
  const double w = panel->frame().width, h = panel->frame().height;
  // Menu 1 ends 10 points past its button's right edge. The others are centred on theirs: 80
  // points wide over a 50-point button at 300 starts at 285.
  const double x = index == 1 ? button.x + button.width - w + 10 : button.x + (button.width - w) / 2;
  // Menu 2 rises from the bottom bar and reaches 15 points into it; the other two hang from the
  // top bar's lower edge.
  const double y = index == 2 ? ui.bottomControlView->frame().y - h + 15 : ui.topControlView->frame().maxY();
  panel->setFrame({x, y, w, h});
  // Made transparent before the panel is revealed, so the list does not flash at full strength
  // ahead of the fade.
  dropDown->setAlpha(0);
  panel->setHidden(false);
  opening_ = index;
  ViewAnimation::animate(dropDown, Seconds(kFadeSeconds), {.alpha = 1},
                         platform::Callable<void(bool)>::bound(overlay_.callOwner(), [this, index](bool) {
                           list(index)->setOpen(true);
                           isExpanding_ = false;
                           if (opening_ == index) opening_ = -1;
                         }));
}

// With -1 the open list is looked up, but not while an opening is in progress. In that case, or
// when no list is open, the call returns before touching the flags or the bars' delayed hide.
void PlayerMenus::hideTableView(int index, bool isSwitch) {
  if (index == -1 && !isExpanding_) {
    auto open = std::find_if(lists_.begin(), lists_.end(), [](const auto& l) { return l->isOpen(); });
    if (open != lists_.end()) index = (*open)->index();
  }
  if (index == -1) return;
  if (!isSwitch) {
    isExpand_ = false;
    overlay_.hideControlLater();
  }
  auto dropDown = list(index);
  ViewAnimation::animate(dropDown, Seconds(kFadeSeconds), {.alpha = 0},
                         platform::Callable<void(bool)>::bound(overlay_.callOwner(), [this, index](bool) {
                           // Hidden only after the fade, or the fade could not be seen; until then
                           // the list still counts as open.
                           expandViewArray_[static_cast<size_t>(index)]->setHidden(true);
                           list(index)->setOpen(false);
                         }));
}

void PlayerMenus::rowChosen(int index, int row) {
  auto dropDown = list(index);
  if (!dropDown) return;
  auto player = overlay_.playerView();
  if (index == 2) {
    buttonForExpandViewArray_[2]->setTitle(dropDown->rows()[static_cast<size_t>(row)]);
    hideTableView(2, false);
    // Choosing the current size again only closes the menu and leaves the player alone.
    if (row != currentSize_ && row <= 2) {
      if (player) player->setScreenSize(row);
      currentSize_ = row;
    }
  } else if (index == 1 && row == 1) {
    if (player && player->isPlaying()) overlay_.pauseButtonTapped();
    hideTableView(1, false);
    gestureInfoView_ = View::make(overlay_.overlayBounds());
    gestureInfoView_->setBackgroundColor(Color{0, 0, 0, 0.7});
    overlay_.controls().mediaControl->addSubview(gestureInfoView_);
  } else if (index == 1 && row == 0) {
    // Reads the flag before the next line flips it: disabled gestures are attached again, enabled
    // ones detached. Swapping the two lines would invert the result.
    overlay_.setPanGestureAttached(overlay_.isDisablePanGesture());
    overlay_.setDisablePanGesture(!overlay_.isDisablePanGesture());
    // The title names what the next tap will do, so it reads "启用手势" while gestures are off.
    dropDown->rows()[0] = overlay_.isDisablePanGesture() ? "启用手势" : "禁用手势";
    dropDown->reloadData();
    hideTableView(1, false);
  } else if (index == 0) {
    // Compared by format name, not by shown title; until updateFormat() runs the two differ, row 0
    // being "normal" but titled "低清".
    const std::string& name = strFormatArray_.at(static_cast<size_t>(row));
    if (name == currentFormat_) {
      hideTableView(0, false);
      return;
    }
    currentFormat_ = name;
    buttonForExpandViewArray_[0]->setTitle(dropDown->rows()[static_cast<size_t>(row)]);
    hideTableView(0, false);
    if (player) player->changeDefinition(row);
  }
}

void PlayerMenus::gestureHelpClosed() {
  if (gestureInfoView_) gestureInfoView_->removeFromSuperview();
  gestureInfoView_.reset();
  auto player = overlay_.playerView();
  // Starts playback only if the video stands still while the user wants it to play.
  if (!overlay_.readPlaying() && overlay_.isToPlay() && player) player->play();
}

void PlayerMenus::lockScreenButtonTapped() {
  overlay_.controls().playerLockScreenView->toggleLock();
  overlay_.cancelDelayedHide();
  hideTableView(-1, false);
  overlay_.hideControl();
}

// Without a player neither the tags nor the button's image change, so the two stay in step.
void PlayerMenus::tagButtonTapped() {
  auto player = overlay_.playerView();
  if (!player) return;
  const bool shows = !player->showsTags();
  player->setShowsTags(shows);
  overlay_.controls().tagButton->setImage(
      BundleImage::imageWithName(shows ? "btn_hide_tag_selected" : "btn_hide_tag_unselected"));
}

void PlayerMenus::tearDown() {
  for (const auto& l : lists_) l->removeFromSuperview();
  for (const auto& panel : expandViewArray_) panel->removeFromSuperview();
  expandViewArray_.clear();
}

}  // namespace kestrova::shell
