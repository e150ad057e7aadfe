#pragma once
// The player screen: plays a published film on request of the native shell.
// The film fills an 854:480 area across the top (height = width / 854 x 480,
// rounded down) and the film's comments, a native view of the shell, fill
// the rest of the screen below it. It hosts the layout "player" with the
// controller PlayerAction; the screen root makes it once and restarts it for
// every player request.
//
// initialize (first time on the stage): builds the layout for the device's
// screen profile with a context whose "external" is this screen. start(data)
// loads the film named by "scriptId" / "scriptUrl" with the request's
// "requestHeaders", lays a new comment view with "commentUrl" under the film
// and pushes the screen on the back stack. onBack (a back event or the back
// button) dispatches "complete" with the event's data (null from the button,
// {"isFinish": true} from the shell) and clears: the film stops and is
// dropped, the comment view goes, the back-stack entry is popped. The layout
// stays for the next request; dispose() releases it.

#include <memory>

#include "app/shell/ICommentView.h"
#include "app/shell/TopScreen.h"
#include "engine/layout/UITemplate.h"

namespace kestrova::app {

class PlayerScreen : public TopScreen {
  PLATFORM_OBJECT(PlayerScreen)
 public:
  PlayerScreen();
  ~PlayerScreen() override;

  // The film area's height for a width in stage pixels.
  static double filmHeight(double width);

  void onResize(platform::Event& event);
  void resize(double width, double height);
  void start(const platform::Value& data) override;
  void clear();
  // Leaves the screen; event may be null (the back button).
  void onBack(platform::Event* event);
  const std::shared_ptr<ICommentView>& commentView() const { return _commentExtension; }


 protected:
  void initialize() override;

 private:
  void onBackEvent(platform::Event& event) { onBack(&event); }

  std::shared_ptr<ICommentView> _commentExtension;
  int pushes_ = 0;
};

}  // namespace kestrova::app
