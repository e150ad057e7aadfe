#include "apps/HostScreens.h"

#include "platform/native/Label.h"
#include "platform/native/Screen.h"

namespace host {

namespace pn = platform::native;

namespace {

// The shell's home screen as far as the host has one: white, the shell's
// red bar under the status bar with the application's name.
class HomeScreen : public pn::ViewController {
 protected:
  void viewDidLoad() override {
    const pn::Rect b = view()->bounds();
    view()->setBackgroundColor(pn::Color::white());
    auto bar = pn::View::make(pn::Rect{0, 20, b.width, 44});
    bar->setBackgroundColor(pn::Color::rgb(255, 94, 96));
    auto title = pn::View::make<pn::Label>(pn::Rect{0, 0, b.width, 44});
    title->setText("animora");
    title->setTextColor(pn::Color::white());
    title->setFont(pn::Font::boldSystem(15));
    title->setTextAlignment(pn::TextAlignment::Center);
    bar->addSubview(title);
    view()->addSubview(bar);
  }
};

}  // namespace

HostScreens::HostScreens(int stageWidth, int stageHeight, double pixelsPerPoint) {
  pn::Screen::setMain({stageWidth / pixelsPerPoint, stageHeight / pixelsPerPoint}, pixelsPerPoint);
  window_ = pn::Window::make(pn::Screen::mainBounds());
  window_->setBackgroundColor(pn::Color::black());
  window_->makeKeyAndVisible();
  stageView_ = std::make_shared<pn::StageView>(pn::Screen::mainBounds(), stageWidth, stageHeight);
  stageScreen_ = std::make_shared<pn::ViewController>();
  stageScreen_->setView(stageView_);
  stageScreen_->setTitle("stage");
  home_ = std::make_shared<HomeScreen>();
  home_->setTitle("home");
  window_->setRootViewController(stageScreen_);
}

void HostScreens::follow(bool homeIsRoot, bool stageShown) {
  if (!homeIsRoot) {
    if (window_->rootViewController() != stageScreen_) window_->setRootViewController(stageScreen_);
    return;
  }
  if (!navigation_) {
    navigation_ = pn::NavigationController::withRoot(home_);
    navigation_->setNavigationBarHidden(true);
    navigation_->setSwipeBackEnabled(false);
    window_->setRootViewController(navigation_);
  }
  if (stageShown && navigation_->topViewController() != stageScreen_)
    navigation_->pushViewController(stageScreen_, true);
  else if (!stageShown && navigation_->topViewController() == stageScreen_)
    navigation_->popViewController(true);
}

bool HostScreens::stageOnScreen() const { return window_->topViewController() == stageScreen_; }

std::string HostScreens::topScreen() const { return stageOnScreen() ? "stage" : "home"; }

}  // namespace host
