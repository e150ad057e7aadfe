#pragma once
// A thin progress bar: a track colour with the done part (0 to 1) drawn
// over it in the progress colour. A progress that is no number, or outside
// 0 to 1, is drawn as the nearest end (nothing, or all).

#include "platform/native/Color.h"
#include "platform/native/View.h"

namespace kestrova::shell {

class PlayerBufferBar : public platform::native::View {
 public:
  using View::View;

  float progress() const { return progress_; }
  void setProgress(float progress);
  void setProgressTintColor(const platform::native::Color& color) { progressColor_ = color; }
  void setTrackTintColor(const platform::native::Color& color) { trackColor_ = color; }
  const platform::native::Color& progressTintColor() const { return progressColor_; }
  const platform::native::Color& trackTintColor() const { return trackColor_; }

  void drawContent(cairo_t* cr, platform::native::Size size) const override;

 private:
  float progress_ = 0;
  platform::native::Color progressColor_ = platform::native::Color::white();
  platform::native::Color trackColor_ = platform::native::Color::gray();
};

}  // namespace kestrova::shell
