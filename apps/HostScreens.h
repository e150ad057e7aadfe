#pragma once
// The host's native screens as views: a window of the phone's size in
// points holding, as the shell stand-in says, either the stage's screen as
// its root (before the shell takes the window) or the home screen in a
// navigation stack with the stage's screen pushed over it while the stage
// is shown. The stage's screen is one StageView filling it, which shows the
// stage's latest frame and hands fingers and typing to the stage's input.
// Built headless as well; a WindowPresenter shows it on a display.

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

  // Follows the shell: who has the window, and whether the stage is pushed.
  void follow(bool homeIsRoot, bool stageShown);
  bool stageOnScreen() const;
  // "stage" or "home": the screen on top.
  std::string topScreen() const;

 private:
  std::shared_ptr<platform::native::Window> window_;
  std::shared_ptr<platform::native::ViewController> home_;
  std::shared_ptr<platform::native::ViewController> stageScreen_;
  std::shared_ptr<platform::native::NavigationController> navigation_;
  std::shared_ptr<platform::native::StageView> stageView_;
};

}  // namespace host
