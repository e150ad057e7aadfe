#pragma once
// The shell's own navigation bar: a 44-point strip under the 20-point
// status bar, the screen's width, with a stretchable background picture
// (added first), a centred title label or title view, and rows of item
// buttons from the left edge (tags 1000 + k) and from the right edge
// (tags 2000 + k) that all send the bar's one action with themselves as
// sender. Each setter builds and adds its views when called; calling one
// twice adds a second set.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/native/Button.h"
#include "platform/native/Font.h"
#include "platform/native/ImageView.h"
#include "platform/native/Label.h"
#include "platform/native/View.h"
#include "shell/app/MyNavitaionItem.h"

namespace kestrova::shell {

class MyNavigationBar : public platform::native::View {
 public:
  static constexpr double kStatusBarHeight = 20;
  static constexpr double kBarHeight = 44;
  static constexpr int kLeftItemTag = 1000;
  static constexpr int kRightItemTag = 2000;

  using Action = platform::native::Control::SenderAction;

  // The bar for the main screen's width, with the background picture of
  // that name (none for no name) and the action of its item buttons.
  static std::shared_ptr<MyNavigationBar> initWithBgImageName(const std::optional<std::string>& bgImageName,
                                                              Action action);
  MyNavigationBar(platform::native::Rect frame, Action action);

  void setTColor(const std::optional<platform::native::Color>& color) { TColor_ = color; }
  void setTfont(const std::optional<platform::native::Font>& font) { Tfont_ = font; }
  const std::optional<platform::native::Color>& TColor() const { return TColor_; }
  const std::optional<platform::native::Font>& Tfont() const { return Tfont_; }

  void setNavigationTitle(const std::optional<std::string>& title);
  void setNavigationTitleView(const std::shared_ptr<platform::native::ImageView>& titleView);
  void setLeftItems(const std::vector<MyNavitaionItem>& items);
  void setRightItems(const std::vector<MyNavitaionItem>& items);

  const std::optional<std::string>& navigationTitle() const { return navigationTitle_; }
  const std::shared_ptr<platform::native::ImageView>& navigationTitleView() const { return navigationTitleView_; }
  const std::vector<MyNavitaionItem>& leftItems() const { return leftItems_; }
  const std::vector<MyNavitaionItem>& rightItems() const { return rightItems_; }

 private:
  std::shared_ptr<platform::native::Button> itemButton(const MyNavitaionItem& item, int tag);

  Action action_;
  std::optional<std::string> navigationTitle_;
  std::shared_ptr<platform::native::ImageView> navigationTitleView_;
  std::vector<MyNavitaionItem> leftItems_;
  std::vector<MyNavitaionItem> rightItems_;
  std::optional<platform::native::Font> Tfont_;
  std::optional<platform::native::Color> TColor_;
};

}  // namespace kestrova::shell
