#pragma once
// What the control overlay's menus need of the overlay they drop from, and
// nothing more: its views, the bars' hide (at once or 5 s later), the video,
// the play and gesture switches, and the owner the calls they hand to
// lists and animations are bound to. The overlay implements it; the menus
// never see the rest of it.

#include <memory>

#include "platform/native/View.h"
#include "platform/sdk/VideoPlayerView.h"
#include "shell/web/PlayerControlLayout.h"

namespace kestrova::shell {

class PlayerMenusHost {
 public:
  virtual const PlayerControlLayout& controls() const = 0;
  virtual std::shared_ptr<platform::sdk::VideoPlayerView> playerView() const = 0;
  // The overlay's own bounds (a full-size cover is laid over them).
  virtual platform::native::Rect overlayBounds() const = 0;
  // The owner the menus' calls are bound to (the overlay, which owns them).
  virtual std::weak_ptr<const void> callOwner() const = 0;

  // The bars: whether they fade now, and their hide.
  virtual bool isShowing() const = 0;
  virtual void cancelDelayedHide() = 0;
  virtual void hideControlLater() = 0;
  virtual void hideControl() = 0;

  // Play: pause as the pause button does; read whether the video plays now
  // (kept by the overlay, and answered); whether the user wants it to play.
  virtual void pauseButtonTapped() = 0;
  virtual bool readPlaying() = 0;
  virtual bool isToPlay() const = 0;

  // The gesture switch.
  virtual bool isDisablePanGesture() const = 0;
  virtual void setDisablePanGesture(bool disabled) = 0;
  virtual void setPanGestureAttached(bool attached) = 0;

 protected:
  ~PlayerMenusHost() = default;
};

}  // namespace kestrova::shell
