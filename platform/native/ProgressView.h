#pragma once
// A progress bar of the default style: a track and a filled part from the
// left, the fraction given by progress() (0 to 1, clamped). Like the
// platform's bar, it is kBarHeight points high whatever height its frame
// is given. A scale transform (1 by default) stretches the painted bar
// about the view's centre, so a thin bar can be shown as a thick band; it
// changes neither the frame nor touches.

#include "platform/native/View.h"

namespace platform::native {

class ProgressView : public View {
 public:
  static constexpr double kBarHeight = 2;

  ProgressView() = default;
  explicit ProgressView(Rect frame);

  void setFrame(const Rect& frame) override;

  double progress() const { return progress_; }
  // `animated` is accepted for the platform's signature; the bar shows the
  // new value at once.
  void setProgress(double progress, bool animated = false);
  Color trackTintColor() const { return trackTint_; }
  void setTrackTintColor(const Color& color);
  Color progressTintColor() const { return progressTint_; }
  void setProgressTintColor(const Color& color);

  struct Scale {
    double x = 1;
    double y = 1;
  };
  Scale transformScale() const { return scale_; }
  void setTransformScale(Scale scale);
  // The painted bar in the view's coordinates, after the transform.
  Rect paintedBar() const;

  void drawContent(cairo_t* cr, Size size) const override;

 private:
  double progress_ = 0;
  Color trackTint_ = Color::rgb(182, 182, 182);
  Color progressTint_ = Color::rgb(0, 122, 255);
  Scale scale_;
};

}  // namespace platform::native
