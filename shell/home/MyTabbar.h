#pragma once
// The bar at the bottom of the home screen: four icon-only items over a
// light grey (247, 247, 247) strip 49 points high, and a larger create
// button ("add", 63 x 63) meant to straddle the bar's top edge. The bar is
// made once for the process (sharedMyTabbar) and built once (createMyTabbar).
//
// Item i (0 to 3) is a view with tag i + 1 holding its icon (tag i + 89);
// the middle 66 points stay free for the create button, which is not in the
// bar: the home screen adds imgaeView() to its own view. Selection exists
// only as the icons' pictures ("<name>_hover" for the selected item).
//
// A tap on item 2 or 4 (tabs 1 and 3) without a stored login asks the
// delegate for the login screen (index 4) and leaves the selection alone;
// the item is where the user was going, so a sign-in started there goes on
// to it (selected, its tab shown) once back home.
// Otherwise a single tap selects the item and calls tag(i), the second tap
// of a double tap doubleTag(i) (its first tap was a single tap). The create
// button calls ToAir. Main thread only.

#include <array>
#include <memory>
#include <string>

#include "platform/native/ImageView.h"
#include "platform/native/View.h"
#include "shell/home/MyTabbarDelegate.h"
#include "shell/home/MyTabbarItem.h"
#include "shell/home/TapImageView.h"

namespace kestrova::shell {

class MyTabbar : public platform::native::View {
 public:
  static constexpr double kHeight = 49;
  static constexpr double kPlusGap = 66;
  static constexpr double kPlusSize = 63;
  static constexpr int kItemCount = 4;
  static constexpr int kIconTagBase = 88;  // the icon of item k (1-based) has tag k + 88

  static std::shared_ptr<MyTabbar> sharedMyTabbar();
  explicit MyTabbar(platform::native::Rect frame) : View(frame) {}

  void createMyTabbar();

  void setDelegate(const std::shared_ptr<MyTabbarDelegate>& delegate) { delegate_ = delegate; }
  std::shared_ptr<MyTabbarDelegate> delegate() const { return delegate_.lock(); }

  // Item k (1 to 4) shows as selected, the others plain; any other k shows all plain.
  void selectItemWithIndex(int k);
  // Calls the delegate's tag with the index.
  void buttonClickDelegate(int index);

  const std::shared_ptr<TapImageView>& imgaeView() const { return imgaeView_; }

  // What the item's taps and the create button lead to.
  void tap1Action(MyTabbarItem& item, int numberOfTaps);
  void test1(int itemTag);
  void test2(int itemTag);
  void PlusClick();

  // Whether the item with this tag (1 to 4) needs a stored login.
  static bool needsLogin(int itemTag) { return itemTag == 2 || itemTag == 4; }

 private:
  static bool hasStoredLogin();
  // Leaves the item as where a sign-in asked for now is going.
  void signInOnTheWayTo(int itemTag);
  void createBgImageViewWithImageName(const std::string& name);
  void createItemWithItemDict(const platform::Value& dict, int index, int count);
  void createPlusButton();

  std::array<std::string, kItemCount> imageNames_;
  std::array<std::string, kItemCount> selectImageNames_;
  std::weak_ptr<MyTabbarDelegate> delegate_;
  std::shared_ptr<TapImageView> imgaeView_;
};

}  // namespace kestrova::shell
