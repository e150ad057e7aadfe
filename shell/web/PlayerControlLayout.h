#pragma once
// The views of the player's control overlay, built in code in the place
// of a layout file: the holder of every control (`mediaControl`), the top
// bar (background holder, back button, title), the bottom bar (background
// holder, play and pause, elapsed time, buffer bar under the slider, total
// time, full screen, and the hidden menu buttons), the seek hint, the
// buffering indicator, the brightness bar, the loading view and the lock
// view. layOut() places them for the overlay's size (bars full width, top
// and bottom; panels centred).

#include <memory>

#include "platform/native/Button.h"
#include "platform/native/ImageView.h"
#include "platform/native/Label.h"
#include "platform/native/View.h"
#include "shell/web/PlayerBrightnessView.h"
#include "shell/web/PlayerBufferBar.h"
#include "shell/web/PlayerLoadingView.h"
#include "shell/web/PlayerLockView.h"
#include "shell/web/PlayerSlider.h"

namespace kestrova::shell {

struct PlayerControlLayout {
  static constexpr double kBarHeight = 44;

  using ButtonRef = std::shared_ptr<platform::native::Button>;
  using LabelRef = std::shared_ptr<platform::native::Label>;

  platform::native::ViewRef mediaControl;
  platform::native::ViewRef topControlView;
  platform::native::ViewRef bottomControlView;
  ButtonRef backButton;
  LabelRef titleLabel;
  ButtonRef playButton;
  ButtonRef pauseButton;
  std::shared_ptr<PlayerSlider> progressSlider;
  std::shared_ptr<PlayerBufferBar> bufferProgressView;
  LabelRef timeLabel;
  LabelRef alltimeLabel;
  ButtonRef switchFullScreenButton;
  platform::native::ViewRef sliderHintView;
  std::shared_ptr<platform::native::ImageView> sliderHintImageView;
  LabelRef sliderHintLabel;
  platform::native::ViewRef bufferLoadingView;
  LabelRef loadingLabel;
  std::shared_ptr<PlayerBrightnessView> brightnessView;
  std::shared_ptr<PlayerLoadingView> playerLoadingView;
  std::shared_ptr<PlayerLockView> playerLockScreenView;
  ButtonRef iconButton;
  ButtonRef moreButton;
  ButtonRef definitionButton;
  ButtonRef screenSizeButton;
  ButtonRef lockScreenButton;
  ButtonRef tagButton;

  // Makes every view and puts it in its place under `overlay`.
  void build(platform::native::View& overlay);
  void layOut(platform::native::Size size);
};

}  // namespace kestrova::shell
