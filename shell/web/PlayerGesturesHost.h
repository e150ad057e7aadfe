#pragma once
// What the control overlay's gestures need of the overlay they serve, and
// nothing more: its views and where a window point lies in them, the bars
// and the open menu, play and pause as the buttons do them, the seek (its
// start and its release as the slider's), the brightness panel's fade, and
// the owner the calls they hand to animations are bound to. The overlay
// implements it; the gestures never see the rest of it.

#include <memory>
#include <string>

#include "platform/native/View.h"
#include "platform/sdk/VideoPlayerView.h"
#include "shell/web/PlayerControlLayout.h"

namespace kestrova::shell {

class PlayerGesturesHost {
 public:
  virtual const PlayerControlLayout& controls() const = 0;
  virtual std::shared_ptr<platform::sdk::VideoPlayerView> playerView() const = 0;
  // The overlay's frame, and a window point in its control view.
  virtual platform::native::Rect overlayFrame() const = 0;
  virtual platform::native::Point inMediaControl(platform::native::Point window) const = 0;
  // The owner the gestures' calls are bound to (the overlay, which owns them).
  virtual std::weak_ptr<const void> callOwner() const = 0;

  // The bars and the menus.
  virtual bool isShowControl() const = 0;
  virtual void showControl() = 0;
  virtual void hideControl() = 0;
  virtual bool isMenuOpen() const = 0;
  virtual void closeOpenMenu() = 0;

  // Play and pause as the buttons do them; read whether the video plays now
  // (kept by the overlay, and answered); whether the user wants it to play.
  virtual void playButtonTapped() = 0;
  virtual void pauseButtonTapped() = 0;
  virtual bool readPlaying() = 0;
  virtual bool isToPlay() const = 0;

  // Seeking: live videos do not seek; a seek starts (the display runs) and
  // ends as a release of the slider inside or outside.
  virtual bool isLive() const = 0;
  virtual void startSeeking() = 0;
  virtual std::string convertTime(double seconds) const = 0;
  virtual void sliderTouchUpInside(PlayerSlider& slider) = 0;
  virtual void sliderTouchUpOutSide(PlayerSlider& slider) = 0;

  // The brightness panel fades 2 s after a drag; a new drag stops that.
  virtual void hideBrightnessLater() = 0;
  virtual void cancelBrightnessFade() = 0;

 protected:
  ~PlayerGesturesHost() = default;
};

}  // namespace kestrova::shell
