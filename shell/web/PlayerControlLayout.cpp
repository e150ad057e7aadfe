/*
 * Creates the tree of player controls and places it by fixed distances from the edges or the
 * centre. build() has to run before layOut(), which uses the views without checking for null. The
 * order in which build() adds views matters twice: layOut() finds the bar backgrounds by their
 * index, and the buffer bar has to come before the slider. layOut() keeps nothing between calls,
 * so it can run again for each new size.
 */
#include "shell/web/PlayerControlLayout.h"

namespace kestrova::shell {

using namespace platform::native;

namespace {
std::shared_ptr<Label> makeLabel(double size) {
  auto label = std::make_shared<Label>();
  label->setTextColor(Color::white());
  label->setFont(Font::system(size));
  label->setTextAlignment(TextAlignment::Center);
  return label;
}

// An empty title is not set at all; such a button gets just its colour and font.
std::shared_ptr<Button> makeButton(const std::string& title = {}) {
  auto button = std::make_shared<Button>();
  if (!title.empty()) button->setTitle(title);
  button->setTitleColor(Color::white());
  button->setTitleFont(Font::system(13));
  return button;
}
}  // namespace

// Meant to run once per overlay: a second call would add another whole tree and point the members
// at it.
void PlayerControlLayout::build(View& overlay) {
  mediaControl = View::make();
  overlay.addSubview(mediaControl);
  playerLoadingView = PlayerLoadingView::make();
  playerLockScreenView = std::make_shared<PlayerLockView>();
  mediaControl->addSubview(playerLoadingView);
  mediaControl->addSubview(playerLockScreenView);

  topControlView = View::make();
  // The background holder has no member of its own. It must be the first view added, because
  // layOut() reaches it as subviews()[0]; the same holds for the bottom bar.
  topControlView->addSubview(View::make());
  backButton = makeButton();
  titleLabel = makeLabel(15);
  iconButton = makeButton();
  tagButton = makeButton();
  for (const ViewRef& v : std::initializer_list<ViewRef>{backButton, titleLabel, iconButton, tagButton})
    topControlView->addSubview(v);

  bottomControlView = View::make();
  bottomControlView->addSubview(View::make());
  playButton = makeButton();
  pauseButton = makeButton();
  timeLabel = makeLabel(11);
  alltimeLabel = makeLabel(11);
  bufferProgressView = std::make_shared<PlayerBufferBar>();
  progressSlider = std::make_shared<PlayerSlider>();
  switchFullScreenButton = makeButton();
  definitionButton = makeButton();
  moreButton = makeButton("更多");
  screenSizeButton = makeButton();
  // The buffer bar is added before the slider, so that it lies under it.
  for (const ViewRef& v : std::initializer_list<ViewRef>{playButton, pauseButton, timeLabel, bufferProgressView,
                                                         progressSlider, alltimeLabel, switchFullScreenButton,
                                                         definitionButton, moreButton, screenSizeButton})
    bottomControlView->addSubview(v);
  lockScreenButton = makeButton();

  sliderHintView = View::make();
  sliderHintView->setBackgroundColor(Color{0, 0, 0, 0.6});
  sliderHintImageView = std::make_shared<ImageView>();
  sliderHintLabel = makeLabel(13);
  sliderHintView->addSubview(sliderHintImageView);
  sliderHintView->addSubview(sliderHintLabel);

  bufferLoadingView = View::make();
  bufferLoadingView->setBackgroundColor(Color{0, 0, 0, 0.6});
  loadingLabel = makeLabel(13);
  bufferLoadingView->addSubview(loadingLabel);

  brightnessView = std::make_shared<PlayerBrightnessView>();
  brightnessView->setBackgroundColor(Color{0, 0, 0, 0.6});
  brightnessView->setCornerRadius(5);

  for (const ViewRef& v : std::initializer_list<ViewRef>{topControlView, bottomControlView, lockScreenButton,
                                                         sliderHintView, bufferLoadingView, brightnessView})
    mediaControl->addSubview(v);
}

// Each frame is in the points of the view's parent, so the views in the bottom bar count from that
// bar's top, not from the overlay's.
void PlayerControlLayout::layOut(Size size) {
  const double w = size.width, h = size.height;
  mediaControl->setFrame({0, 0, w, h});
  topControlView->setFrame({0, 0, w, kBarHeight});
  topControlView->subviews()[0]->setFrame({0, 0, w, kBarHeight});
  backButton->setFrame({0, 2, 40, 40});
  // Leaving 44 points on both sides keeps the centred title in the middle of the bar: a width of
  // 568 gives 480. The lower limit of 0 keeps a very narrow overlay from giving a negative width.
  titleLabel->setFrame({44, 12, std::max(0.0, w - 88), 20});
  iconButton->setFrame({w - 84, 2, 40, 40});
  tagButton->setFrame({w - 42, 2, 40, 40});

  bottomControlView->setFrame({0, h - kBarHeight, w, kBarHeight});
  bottomControlView->subviews()[0]->setFrame({0, 0, w, kBarHeight});
  // Play and pause share one place, so just one of them should be visible at a time.
  playButton->setFrame({2, 2, 40, 40});
  pauseButton->setFrame({2, 2, 40, 40});
  timeLabel->setFrame({42, 12, 56, 20});
  // What remains after the play button (42), the two time labels (56 each) and the full screen
  // button (42). At a width of 568 the track is 372: the slider runs from 98 to 470, and the total
  // time from there to 526, where the full screen button starts.
  const double trackWidth = std::max(0.0, w - 42 - 56 - 56 - 42);
  progressSlider->setFrame({98, 12, trackWidth, 20});
  // Inset by 7 points at both ends of the slider and 2 points high around its middle, y 22.
  bufferProgressView->setFrame({98 + 7, 21, std::max(0.0, trackWidth - 14), 2});
  alltimeLabel->setFrame({98 + trackWidth, 12, 56, 20});
  switchFullScreenButton->setFrame({w - 42, 2, 40, 40});
  // The three menu buttons stand side by side, 50 points each: at a width of 568 they start at
  // 358, 408 and 458.
  definitionButton->setFrame({w - 210, 2, 50, 40});
  moreButton->setFrame({w - 160, 2, 50, 40});
  screenSizeButton->setFrame({w - 110, 2, 50, 40});
  lockScreenButton->setFrame({10, h / 2 - 20, 40, 40});

  // The panels are centred by taking off half their size, here 80 of 160 and 35 of 70. Their
  // contents use the panel's own points: the 40 wide image at 60 leaves 60 on its right.
  sliderHintView->setFrame({w / 2 - 80, h / 2 - 35, 160, 70});
  sliderHintImageView->setFrame({60, 8, 40, 30});
  sliderHintLabel->setFrame({0, 42, 160, 20});
  bufferLoadingView->setFrame({w / 2 - 60, h / 2 - 20, 120, 40});
  loadingLabel->setFrame({0, 10, 120, 20});
  brightnessView->setFrame({w / 2 - 80, h / 2 - 15, 160, 30});
}

}  // namespace kestrova::shell
