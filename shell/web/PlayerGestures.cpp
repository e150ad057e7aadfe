#include "shell/web/PlayerGestures.h"

#include <algorithm>
#include <cmath>

#include "platform/native/ViewAnimation.h"
#include "shell/app/BundleImage.h"
#include "shell/web/DeviceState.h"
#include "shell/web/PlayerMenus.h"
#include "shell/web/SystemVolume.h"
#include "shell/web/VVPlayerMediaControl.h"

namespace kestrova::shell {

using namespace platform::native;

void PlayerGestures::touchDown(Point window) {
  Point p = overlay_.inMediaControl(window);
  firstX_ = p.x;
  firstY_ = p.y;
  panType_ = PanKind::Undecided;
}

void PlayerGestures::tap(int taps) {
  if (taps == 1) {
    if (overlay_.isShowControl_) {
      if (overlay_.menus_->isExpand()) overlay_.menus_->hideTableView(-1, false);
      overlay_.hideControl();
    } else {
      overlay_.showControl();
    }
    return;
  }
  auto player = overlay_.playerView();
  overlay_.isPlaying_ = player && player->isPlaying();
  overlay_.closeOpenMenu();
  // Playing, or wanted to play (buffering after a press of play): pause.
  if (overlay_.isPlaying_ || overlay_.isToPlay_) {
    overlay_.pauseButtonTapped();
  } else {
    overlay_.playButtonTapped();
  }
}

void PlayerGestures::pan(const PanEvent& event) {
  if (event.touches >= 2) return;
  overlay_.closeOpenMenu();
  const Rect frame = overlay_.frame();
  const double m = std::max(frame.width, frame.height), n = std::min(frame.width, frame.height);
  const Point location = overlay_.inMediaControl(event.location);
  if (panType_ == PanKind::Undecided) decide(event, event.translation.x, event.translation.y, m, n);
  act(event.velocity.x, event.velocity.y, location.x, m);
  // A pan the platform cancels ends too, so no seek stays half done.
  if (event.state == PanState::Ended || event.state == PanState::Cancelled)
    end(location.x, m, event.state == PanState::Cancelled);
}

void PlayerGestures::decide(const PanEvent&, double tx, double ty, double m, double n) {
  const PanKind kind = PlayerPanRules::decide(tx, ty, firstX_, firstY_, m, n);
  auto& ui = overlay_.ui_;
  if (kind == PanKind::Seek) {
    if (!overlay_.isLive_) ui.sliderHintView->setHidden(false);
    overlay_.isSeeking_ = true;
    overlay_.resumeTimer();
    originSliderValue_ = ui.progressSlider->value();
  } else if (kind == PanKind::Brightness) {
    overlay_.cancelAll(overlay_.delayedBrightnessFades_);
  }
  panType_ = kind;
}

void PlayerGestures::act(double vx, double vy, double lx, double m) {
  const PlayerPanRules rules(DeviceState::isTablet());
  auto& ui = overlay_.ui_;
  switch (panType_) {
    case PanKind::Seek: {
      if (overlay_.isLive_) break;
      auto& slider = *ui.progressSlider;
      if (PlayerPanRules::inCancelBand(lx, m)) {
        ui.sliderHintImageView->setImage(BundleImage::imageWithName("slider_cancel"));
        ui.sliderHintLabel->setText("松开手指，取消进退");
        break;
      }
      slider.setValue(slider.value() + rules.seekStep(vx));
      const bool back = slider.value() < originSliderValue_;
      ui.sliderHintImageView->setImage(BundleImage::imageWithName(back ? "slider_REW" : "slider_FF"));
      ui.sliderHintLabel->setText((back ? "后退至 " : "快进至 ") + overlay_.convertTime(slider.value()));
      break;
    }
    case PanKind::Volume:
      SystemVolume::setVolume(rules.volumeAfter(SystemVolume::volume(), vy));
      break;
    case PanKind::Brightness: {
      SystemVolume::setBrightness(rules.brightnessAfter(SystemVolume::brightness(), vy));
      ui.brightnessView->setProgress(SystemVolume::brightness());
      ui.brightnessView->cancelAnimations();
      ui.brightnessView->setAlpha(1);
      ui.brightnessView->setHidden(false);
      break;
    }
    case PanKind::Undecided:
      break;
  }
}

void PlayerGestures::end(double lx, double m, bool cancelled) {
  auto& ui = overlay_.ui_;
  if (panType_ == PanKind::Brightness) {
    overlay_.afterDelay(kBrightnessHideDelaySeconds, &VVPlayerMediaControl::hideBrightnessView,
                        overlay_.delayedBrightnessFades_);
  } else if (panType_ == PanKind::Seek && !overlay_.isLive_) {
    ViewAnimation::animate(ui.sliderHintView, Seconds(kHintFadeSeconds), {.alpha = 0},
                           platform::callable_mp(&overlay_, &VVPlayerMediaControl::hintFaded));
    if (cancelled || PlayerPanRules::inCancelBand(lx, m)) {
      overlay_.sliderTouchUpOutSide(*ui.progressSlider);
    } else {
      overlay_.sliderTouchUpInside(*ui.progressSlider);
    }
  }
  firstX_ = firstY_ = -1;
  panType_ = PanKind::Undecided;
  originSliderValue_ = -1;
}

}  // namespace kestrova::shell
