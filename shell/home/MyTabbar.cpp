/*
 * Draws the tab bar and turns taps into calls on its delegate. A tap on an item goes through
 * tap1Action to test1 or test2, which either select the item and pass on its tab index, or, when
 * the item needs a login and none is stored, ask for the login screen and leave a step to run
 * after sign-in. Items are numbered from 1 and the delegate's tabs from 0, so itemTag - 1 is
 * passed on.
 */
#include "shell/home/MyTabbar.h"

#include "platform/core/ProcessWide.h"
#include "platform/core/Value.h"
#include "platform/native/Screen.h"
#include "shell/account/AccountSignIn.h"
#include "shell/account/KSVArchiverTool.h"
#include "shell/app/BundleImage.h"

namespace kestrova::shell {

namespace {
using platform::native::Color;
using platform::native::ContentMode;
using platform::native::ImageView;
using platform::native::Rect;
using platform::native::Screen;

std::shared_ptr<MyTabbar>& shared() {
  static std::shared_ptr<MyTabbar> bar;
  return bar;
}

// Icon sizes in points, by item index.
constexpr platform::native::Size kIconSizes[MyTabbar::kItemCount] = {{23, 38}, {37, 37}, {25, 38}, {27, 39}};
}  // namespace

std::shared_ptr<MyTabbar> MyTabbar::sharedMyTabbar() {
  static const bool registered = platform::ProcessWide::registerReset("MyTabbar", [] { shared().reset(); });
  (void)registered;
  auto& bar = shared();
  if (!bar) {
    const Rect screen = Screen::mainBounds();
    bar = std::make_shared<MyTabbar>(Rect{0, screen.height - kHeight, screen.width, kHeight});
  }
  return bar;
}

// The name lists are filled first because selectItemWithIndex reads them. The icons are made
// without pictures and get their first ones from that call.
void MyTabbar::createMyTabbar() {
  imageNames_ = {"myhome", "moments", "discover", "me"};
  selectImageNames_ = {"myhome_hover", "moments_hover", "discover_hover", "me_hover"};
  std::vector<platform::Value> items;
  for (int i = 0; i < kItemCount; ++i) {
    auto dict = platform::Value::map();
    dict.set("selectimagename", platform::Value(selectImageNames_[i]));
    dict.set("imagename", platform::Value(imageNames_[i]));
    dict.set("title", platform::Value(std::string()));
    items.push_back(dict);
  }
  createBgImageViewWithImageName("");
  for (int i = 0; i < kItemCount; ++i) createItemWithItemDict(items[i], i, kItemCount);
  selectItemWithIndex(1);
  createPlusButton();
}

void MyTabbar::createBgImageViewWithImageName(const std::string&) {
  setBackgroundColor(Color::rgb(247, 247, 247, 1));
}

void MyTabbar::createItemWithItemDict(const platform::Value&, int index, int count) {
  // The items share the width left over by the gap for the plus button: their left edges are 0, w,
  // 2w + gap and 3w + gap.
  const double w = (frame().width - kPlusGap) / count;
  const double x = index < 2 ? w * index : w * index + kPlusGap;
  auto item = std::make_shared<MyTabbarItem>(Rect{x, 0, w, kHeight});
  const auto size = kIconSizes[index];
  auto icon = std::make_shared<ImageView>(Rect{0, 0, size.width, size.height});
  icon->setCenter({w / 2, kHeight / 2});
  icon->setContentMode(ContentMode::AspectFit);
  // selectItemWithIndex finds the icon through this tag, while the item's own tag, from 1, is what
  // the tap methods receive.
  icon->setTag(index + 89);
  icon->setUserInteractionEnabled(true);
  item->setTag(index + 1);
  item->addSubview(icon);
  item->setTapAction(platform::callable_mp(this, &MyTabbar::tap1Action));
  addSubview(item);
}

void MyTabbar::createPlusButton() {
  auto plus = std::make_shared<TapImageView>(Rect{frame().width / 5 * 2, 0, kPlusSize, kPlusSize},
                                             BundleImage::imageWithBundleName("add"));
  plus->setAction(platform::callable_mp(this, &MyTabbar::PlusClick));
  // The centre is in screen coordinates, not the bar's, because the home screen adds this picture
  // to its own view. It overrides the origin given above.
  plus->setCenter({frame().width / 2, Screen::mainBounds().height - 30});
  imgaeView_ = plus;
}

// Gives every icon its picture again, so the earlier selection needs no record: k = 3 sets
// "discover_hover" on the third and the plain pictures on the others. A k outside 1 to kItemCount
// leaves none selected.
void MyTabbar::selectItemWithIndex(int k) {
  auto found = (k >= 1 && k <= kItemCount) ? viewWithTag(k + kIconTagBase) : nullptr;
  for (int j = 1; j <= kItemCount; ++j) {
    auto icon = std::dynamic_pointer_cast<ImageView>(viewWithTag(j + kIconTagBase));
    if (!icon) continue;
    const bool selected = found && icon->tag() == found->tag();
    icon->setImage(BundleImage::imageWithBundleName(selected ? selectImageNames_[j - 1] : imageNames_[j - 1]));
  }
}

void MyTabbar::buttonClickDelegate(int index) {
  if (auto d = delegate()) d->tag(index);
}

void MyTabbar::tap1Action(MyTabbarItem& item, int numberOfTaps) {
  if (numberOfTaps == 1) test1(item.tag());
  else if (numberOfTaps == 2) test2(item.tag());
}

bool MyTabbar::hasStoredLogin() {
  auto token = KSVArchiverTool::Token();
  return token && token->tokenId && !token->tokenId->empty();
}

// The step is stored before the login screen is asked for, so it is ready when sign-in ends. Until
// then the highlighted item stays as it was.
void MyTabbar::signInOnTheWayTo(int itemTag) {
  AccountSignIn::setAfterSignIn(platform::callable_fn<void()>(this, [this, itemTag] {
    selectItemWithIndex(itemTag);
    buttonClickDelegate(itemTag - 1);
  }));
}

void MyTabbar::test1(int itemTag) {
  if (needsLogin(itemTag) && !hasStoredLogin()) {
    signInOnTheWayTo(itemTag);
    buttonClickDelegate(MyTabbarDelegate::kLoginIndex);
    return;
  }
  selectItemWithIndex(itemTag);
  buttonClickDelegate(itemTag - 1);
}

void MyTabbar::test2(int itemTag) {
  auto d = delegate();
  if (needsLogin(itemTag) && !hasStoredLogin()) {
    signInOnTheWayTo(itemTag);
    if (d) d->doubleTag(MyTabbarDelegate::kLoginIndex);
    return;
  }
  selectItemWithIndex(itemTag);
  if (d) d->doubleTag(itemTag - 1);
}

void MyTabbar::PlusClick() {
  if (auto d = delegate()) d->ToAir();
}

}  // namespace kestrova::shell
