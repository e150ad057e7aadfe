/*
 * Gives a screen its shared base look and puts together the bar the screen draws for itself. The
 * bar receives its picture and action first, then its colours, font, title and items, and only
 * after that is it stored and added to the view, so it joins the view hierarchy fully configured.
 */
#include "shell/app/RootViewController.h"

#include "platform/native/NavigationController.h"
#include "platform/native/StatusBar.h"

namespace kestrova::shell {

using namespace platform::native;

void RootViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  // A screen shown outside a navigation controller has no platform bar to hide, so that case is
  // skipped.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
  StatusBar::setStyle(StatusBarStyle::LightContent);
  automaticallyAdjustsScrollViewInsets_ = false;
  view()->setBackgroundColor(Color::rgb(51, 51, 51));
}

void RootViewController::createMyNavigationBarWithBgImageName(
    const std::optional<std::string>& bgImageName, const std::optional<std::string>& title,
    const std::shared_ptr<ImageView>& titleView, const std::vector<MyNavitaionItem>& leftItems,
    const std::vector<MyNavitaionItem>& rightItems, MyNavigationBar::Action action, const Color& color,
    const std::optional<Color>& titleColor, const std::optional<Font>& titleFont) {
  auto bar = MyNavigationBar::initWithBgImageName(bgImageName, std::move(action));
  bar->setTColor(titleColor);
  bar->setBackgroundColor(color);
  bar->setTfont(titleFont);
  bar->setNavigationTitle(title);
  bar->setNavigationTitleView(titleView);
  bar->setLeftItems(leftItems);
  bar->setRightItems(rightItems);
  navigation_ = bar;
  view()->addSubview(bar);
}

}  // namespace kestrova::shell
