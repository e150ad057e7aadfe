#pragma once
// The host's native screens as views: a window of the phone's size in
// points (the key window) holding the stage's screen as its root until the
// shell takes the window; from then on the shell's screens (new-feature
// pages, the home screen in its navigation stack with the stage's screen
// pushed over it while the stage is shown) are its content. The stage's
// screen is one StageView filling it, which shows the stage's latest frame
// and hands fingers and typing to the stage's input. Built headless as
// well; a WindowPresenter shows it on a display.

#include <memory>

#include "platform/native/NavigationController.h"
#include "platform/native/StageView.h"
#include "platform/native/Window.h"

namespace host {

class HostScreens {
 public:
  // Screen size in stage pixels and pixels per point.
  HostScreens(int stageWidth, int stageHeight, double pixelsPerPoint);

  const std::shared_ptr<platform::native::Window>& window() const { return window_; }
  const std::shared_ptr<platform::native::StageView>& stageView() const { return stageView_; }
  void setStageInput(std::weak_ptr<platform::native::StageView::Input> input) { stageView_->setInput(std::move(input)); }

  const std::shared_ptr<platform::native::ViewController>& stageScreen() const { return stageScreen_; }

  // Follows the shell: until it has the window, the stage's screen is the
  // root; afterwards the shell's own navigation places the screens.
  void follow(bool homeIsRoot, bool stageShown);
  bool stageOnScreen() const;
  // The screen on top: "stage", "new-feature pages", "home", or another
  // screen's title.
  std::string topScreen() const;

 private:
  std::shared_ptr<platform::native::Window> window_;
  std::shared_ptr<platform::native::ViewController> stageScreen_;
  std::shared_ptr<platform::native::StageView> stageView_;
};

}  // namespace host
