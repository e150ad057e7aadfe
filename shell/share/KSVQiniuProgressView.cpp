/*
 * Builds the upload strip by laying a progress bar and a centred label into a new view, in
 * coordinates relative to the strip.
 */
#include "shell/share/KSVQiniuProgressView.h"

namespace kestrova::shell {

using platform::native::Rect;

std::shared_ptr<KSVQiniuProgressView> KSVQiniuProgressView::initWithViewFrame(
    Rect frame, platform::native::Color trackTintColor, platform::native::Color progressTintColor,
    const std::string& labelText) {
  auto strip = std::make_shared<KSVQiniuProgressView>(frame);
  const double w = frame.width, h = frame.height;

  strip->progressView = std::make_shared<platform::native::ProgressView>(Rect{0, h / 2, w, h});
  strip->progressView->setTrackTintColor(trackTintColor);
  strip->progressView->setProgressTintColor(progressTintColor);
  // The thin bar becomes a band as high as the strip.
  strip->progressView->setTransformScale({1, h * 0.5});
  strip->addSubview(strip->progressView);

  strip->label = std::make_shared<platform::native::Label>(Rect{0, 0, kLabelWidth, h});
  // Centred by its middle because its width is fixed: in a strip 320 wide it covers 110 to 210.
  strip->label->setCenter({w / 2, h / 2});
  strip->label->setText(labelText);
  // Added after the bar, so the text lies on top of it.
  strip->addSubview(strip->label);
  return strip;
}

}  // namespace kestrova::shell
