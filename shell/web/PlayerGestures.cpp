/*
 * Turns the gesture view's events into calls on the overlay. touchDown() has to come before the
 * first pan() of a drag, as the start point helps to decide the drag's kind. pan() then decides
 * the kind, applies the event and, on the last event, finishes the drag. The kind, the start point
 * and the slider's starting value live from one touch to the next, and end() resets them.
 */
#include "shell/web/PlayerGestures.h"

#include <algorithm>
#include <cmath>

#include "platform/native/ViewAnimation.h"
#include "shell/app/BundleImage.h"
#include "shell/web/DeviceState.h"
#include "shell/web/SystemVolume.h"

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
    if (overlay_.isShowControl()) {
      // An open menu is closed first, so it does not stay open behind hidden bars.
      if (overlay_.isMenuOpen()) overlay_.closeOpenMenu();
      overlay_.hideControl();
    } else {
      overlay_.showControl();
    }
    return;
  }
  const bool playing = overlay_.readPlaying();
  overlay_.closeOpenMenu();
  // Playing, or wanted to play (buffering after a press of play): pause.
  if (playing || overlay_.isToPlay()) {
    overlay_.pauseButtonTapped();
  } else {
    overlay_.playButtonTapped();
  }
}

void PlayerGestures::pan(const PanEvent& event) {
  // Events with two or more touches are ignored, which includes those the gesture view reports for
  // a mirrored touch.
  if (event.touches >= 2) return;
  overlay_.closeOpenMenu();
  const Rect frame = overlay_.overlayFrame();
  // m is the longer side and n the shorter, whichever way the overlay is turned: 320 by 568 and
  // 568 by 320 both give 568 and 320.
  const double m = std::max(frame.width, frame.height), n = std::min(frame.width, frame.height);
  const Point location = overlay_.inMediaControl(event.location);
  // As long as the rules answer Undecided, the next event tries again with its larger or smaller
  // translation.
  if (panType_ == PanKind::Undecided) decide(event, event.translation.x, event.translation.y, m, n);
  act(event.velocity.x, event.velocity.y, location.x, m);
  // A pan the platform cancels ends too, so no seek stays half done.
  if (event.state == PanState::Ended || event.state == PanState::Cancelled)
    end(location.x, m, event.state == PanState::Cancelled);
}

void PlayerGestures::decide(const PanEvent&, double tx, double ty, double m, double n) {
  const PanKind kind = PlayerPanRules::decide(tx, ty, firstX_, firstY_, m, n);
  const auto& ui = overlay_.controls();
  if (kind == PanKind::Seek) {
    if (!overlay_.isLive()) ui.sliderHintView->setHidden(false);
    overlay_.startSeeking();
    // Taken before act() moves the slider, so it is the value the seek is measured from.
    originSliderValue_ = ui.progressSlider->value();
  } else if (kind == PanKind::Brightness) {
    overlay_.cancelBrightnessFade();
  }
  panType_ = kind;
}

void PlayerGestures::act(double vx, double vy, double lx, double m) {
  const PlayerPanRules rules(DeviceState::isTablet());
  const auto& ui = overlay_.controls();
  switch (panType_) {
    case PanKind::Seek: {
      if (overlay_.isLive()) break;
      auto& slider = *ui.progressSlider;
      // Leaves before the slider is moved, so it keeps its last value while the finger is near an
      // edge; moving back out of the band goes on from there.
      if (PlayerPanRules::inCancelBand(lx, m)) {
        ui.sliderHintImageView->setImage(BundleImage::imageWithName("slider_cancel"));
        ui.sliderHintLabel->setText("松开手指，取消进退");
        break;
      }
      // The step comes from the velocity and adds up event by event, so the slider does not follow
      // the finger's position. From a start of 0.50, a value of 0.45 shows rewind; 0.50 itself
      // counts as forward.
      slider.setValue(slider.value() + rules.seekStep(vx));
      const bool back = slider.value() < originSliderValue_;
      ui.sliderHintImageView->setImage(BundleImage::imageWithName(back ? "slider_REW" : "slider_FF"));
      ui.sliderHintLabel->setText((back ? "后退至 " : "快进至 ") + overlay_.convertTime(slider.value()));
      break;
    }
    case PanKind::Volume:
      // Starts from the system's current volume on each event, so no value of its own has to be
      // kept during the drag.
      SystemVolume::setVolume(rules.volumeAfter(SystemVolume::volume(), vy));
      break;
    case PanKind::Brightness: {
      SystemVolume::setBrightness(rules.brightnessAfter(SystemVolume::brightness(), vy));
      // Reads the brightness back, so the bar shows what the system reports rather than what was
      // asked for.
      ui.brightnessView->setProgress(SystemVolume::brightness());
      // A fade left from an earlier drag is stopped before the alpha returns to 1, so it cannot go
      // on dimming the bar.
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
  const auto& ui = overlay_.controls();
  if (panType_ == PanKind::Brightness) {
    overlay_.hideBrightnessLater();
  } else if (panType_ == PanKind::Seek && !overlay_.isLive()) {
    ViewAnimation::animate(ui.sliderHintView, Seconds(kHintFadeSeconds), {.alpha = 0},
                           platform::Callable<void(bool)>::method(overlay_.callOwner(), this, &PlayerGestures::hintFaded));
    // The seek ends through the overlay's slider handlers: the outside one drops it, the inside
    // one carries it out.
    if (cancelled || PlayerPanRules::inCancelBand(lx, m)) {
      overlay_.sliderTouchUpOutSide(*ui.progressSlider);
    } else {
      overlay_.sliderTouchUpInside(*ui.progressSlider);
    }
  }
  // Reset last, so originSliderValue() still gives the starting value while those handlers run.
  firstX_ = firstY_ = -1;
  panType_ = PanKind::Undecided;
  originSliderValue_ = -1;
}

void PlayerGestures::hintFaded(bool) {
  const auto& ui = overlay_.controls();
  ui.sliderHintView->setHidden(true);
  // The alpha goes back to 1 once the hint is hidden, because the next seek only unhides it and
  // would otherwise show nothing.
  ui.sliderHintView->setAlpha(1);
}

}  // namespace kestrova::shell
