/*
 * Sets up one key window rooted at the stage's screen, then answers questions about the top screen
 * by asking that window each time, so nothing here has to be updated when the shell navigates.
 */
#include "apps/HostScreens.h"

#include "platform/native/Screen.h"
#include "shell/home/KSVHomeViewController.h"
#include "shell/home/KSVNewFeatureVC.h"

namespace host {

namespace pn = platform::native;

HostScreens::HostScreens(int stageWidth, int stageHeight, double pixelsPerPoint) {
  // The main screen must be set first, since the window and stage view take their bounds from it:
  // 750x1334 pixels at 2 per point give 375x667.
  pn::Screen::setMain({stageWidth / pixelsPerPoint, stageHeight / pixelsPerPoint}, pixelsPerPoint);
  window_ = pn::Window::make(pn::Screen::mainBounds());
  window_->setBackgroundColor(pn::Color::black());
  window_->makeKeyAndVisible();
  stageView_ = std::make_shared<pn::StageView>(pn::Screen::mainBounds(), stageWidth, stageHeight);
  stageScreen_ = std::make_shared<pn::ViewController>();
  stageScreen_->setView(stageView_);
  stageScreen_->setTitle("stage");
  window_->setRootViewController(stageScreen_);
}

void HostScreens::follow(bool homeIsRoot, bool) {
  // Once homeIsRoot is true the root is left alone.
  if (!homeIsRoot && window_->rootViewController() != stageScreen_) window_->setRootViewController(stageScreen_);
}

bool HostScreens::stageOnScreen() const { return window_->topViewController() == stageScreen_; }

std::string HostScreens::topScreen() const {
  auto top = window_->topViewController();
  if (top == stageScreen_) return "stage";
  if (std::dynamic_pointer_cast<kestrova::shell::KSVNewFeatureVC>(top)) return "new-feature pages";
  if (std::dynamic_pointer_cast<kestrova::shell::KSVHomeViewController>(top)) return "home";
  return top ? top->title() : "";
}

}  // namespace host
