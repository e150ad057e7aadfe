#pragma once
// The brightness bar shown while a drag changes the screen's brightness:
// a rounded dark panel with a bar filled to its progress (0 to 1).

#include "platform/native/View.h"

namespace kestrova::shell {

class PlayerBrightnessView : public platform::native::View {
 public:
  using View::View;
  double progress() const { return progress_; }
  void setProgress(double progress);
  void drawContent(cairo_t* cr, platform::native::Size size) const override;

 private:
  double progress_ = 0;
};

}  // namespace kestrova::shell
