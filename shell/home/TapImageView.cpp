/*
 * The constructor turns user interaction on, and a lift is converted from window to view
 * coordinates before the bounds test; with no action set it passes without effect.
 */
#include "shell/home/TapImageView.h"

namespace kestrova::shell {

TapImageView::TapImageView(platform::native::Rect frame, platform::native::ImageRef image)
    : ImageView(frame, std::move(image)) {
  setUserInteractionEnabled(true);
}

void TapImageView::touchesBegan(const platform::native::Touch&) {}
void TapImageView::touchesMoved(const platform::native::Touch&) {}
void TapImageView::touchesCancelled(const platform::native::Touch&) {}

void TapImageView::touchesEnded(const platform::native::Touch& touch) {
  if (!bounds().contains(convertFromWindow(touch.location))) return;
  if (action_) action_();
}

}  // namespace kestrova::shell
