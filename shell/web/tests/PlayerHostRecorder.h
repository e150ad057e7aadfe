/*
 * Answers the menus' and gestures' questions from public fields and real views, and notes their
 * commands as text in the order they came. A recorded command changes nothing else: showControl
 * leaves barsUp as it was, and pauseButtonTapped leaves the video playing, so a test sets the
 * flags itself before the next step. The pan-disabled flag is the exception, kept as a value and
 * not recorded. The record grows until take() hands it out.
 */
#pragma once
// A stand-in for the control overlay's narrow sides (PlayerMenusHost,
// PlayerGesturesHost): the overlay's views built under a plain view, a
// stand-in video, bars and menu flags a test sets, and a record of every
// operation the menus or gestures asked of it, so each helper is tested on
// its own.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/web/PlayerGesturesHost.h"
#include "shell/web/PlayerMenusHost.h"
#include "shell/web/tests/PlayerTestSupport.h"

namespace kestrova::shell::testing {

class PlayerHostRecorder : public PlayerMenusHost, public PlayerGesturesHost {
 public:
  virtual ~PlayerHostRecorder() = default;
  // root_ keeps the frame's origin, which inMediaControl needs, while the video and the laid out
  // views take only its size. The views must be built before they are laid out.
  explicit PlayerHostRecorder(platform::native::Rect frame)
      : video(std::make_shared<StandInPlayer>(platform::native::Rect{0, 0, frame.width, frame.height})),
        root_(platform::native::View::make(frame)) {
    ui_.build(*root_);
    ui_.layOut(frame.size());
  }

  const PlayerControlLayout& controls() const override { return ui_; }
  std::shared_ptr<platform::sdk::VideoPlayerView> playerView() const override { return video; }
  platform::native::Rect overlayBounds() const override { return root_->bounds(); }
  platform::native::Rect overlayFrame() const override { return root_->frame(); }
  // Subtracting the origin is enough because root_ is given no parent view: with a frame at y 20,
  // {170, 120} becomes {170, 100}.
  platform::native::Point inMediaControl(platform::native::Point window) const override {
    return {window.x - root_->frame().x, window.y - root_->frame().y};
  }
  // Expires together with the recorder, as owner_ is the sole strong reference, so a holder can
  // tell that the recorder is gone.
  std::weak_ptr<const void> callOwner() const override { return owner_; }

  bool isShowing() const override { return showing; }
  bool isShowControl() const override { return barsUp; }
  void showControl() override { asked.emplace_back("showControl"); }
  void hideControl() override { asked.emplace_back("hideControl"); }
  void hideControlLater() override { asked.emplace_back("hideControlLater"); }
  void cancelDelayedHide() override { asked.emplace_back("cancelDelayedHide"); }
  bool isMenuOpen() const override { return menuOpen; }
  void closeOpenMenu() override { asked.emplace_back("closeOpenMenu"); }

  void playButtonTapped() override { asked.emplace_back("playButtonTapped"); }
  void pauseButtonTapped() override { asked.emplace_back("pauseButtonTapped"); }
  // Recorded although it is a question, so a test can see that the player was read and at what
  // point among the commands.
  bool readPlaying() override {
    asked.emplace_back("readPlaying");
    return video->playing;
  }
  bool isToPlay() const override { return toPlay; }

  bool isLive() const override { return live; }
  void startSeeking() override { asked.emplace_back("startSeeking"); }
  // Cuts the fraction off: 59.9 gives "59s".
  std::string convertTime(double seconds) const override { return std::to_string(static_cast<int>(seconds)) + "s"; }
  void sliderTouchUpInside(PlayerSlider&) override { asked.emplace_back("sliderTouchUpInside"); }
  void sliderTouchUpOutSide(PlayerSlider&) override { asked.emplace_back("sliderTouchUpOutSide"); }
  void hideBrightnessLater() override { asked.emplace_back("hideBrightnessLater"); }
  void cancelBrightnessFade() override { asked.emplace_back("cancelBrightnessFade"); }

  bool isDisablePanGesture() const override { return panDisabled; }
  void setDisablePanGesture(bool disabled) override { panDisabled = disabled; }
  void setPanGestureAttached(bool attached) override {
    asked.emplace_back(attached ? "attachPan" : "detachPan");
  }

  // The operations asked for since the last call, and forgotten.
  std::vector<std::string> take() { return std::exchange(asked, {}); }

  bool showing = false, barsUp = false, menuOpen = false, toPlay = false, live = false, panDisabled = false;
  std::vector<std::string> asked;
  std::shared_ptr<StandInPlayer> video;

 private:
  std::shared_ptr<int> owner_ = std::make_shared<int>(0);
  platform::native::ViewRef root_;
  PlayerControlLayout ui_;
};

}  // namespace kestrova::shell::testing
