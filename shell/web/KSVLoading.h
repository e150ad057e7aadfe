#pragma once
// The rotating loading view over a page: a centre image, a ring image
// (`CircleImage`) drawn over it and the label "正在加载中..." below the ring.
// Sizes scale with the main screen's width W against 375 points: centre
// 50 x 60, ring 90 x 90, label font 15, each times W / 375; the view's x is
// always 0 whatever frame it is given. transformImageView starts one
// repeating timer (0.01 s) unless one runs; each tick (circle) turns the ring
// by a further 0.02 radian (`ringAngle`); removeView stops the timer and
// leaves the view where it is.

#include <memory>
#include <string>

#include "platform/native/ImageView.h"
#include "platform/native/Label.h"
#include "platform/native/Timer.h"
#include "platform/native/View.h"

namespace kestrova::shell {

class KSVLoading : public platform::native::View {
 public:
  static constexpr double kStepSeconds = 0.01;
  static constexpr double kStepRadians = 0.02;
  static constexpr const char* kText = "正在加载中...";

  ~KSVLoading() override { removeView(); }

  static std::shared_ptr<KSVLoading> initWithMainImage(const std::string& mainImage, const std::string& circleImage,
                                                       platform::native::Rect frame);

  void transformImageView();
  void circle();
  void removeView();
  void show() { setHidden(false); }
  void hide() { setHidden(true); }

  const std::shared_ptr<platform::native::ImageView>& mainImageView() const { return mainImage_; }
  const std::shared_ptr<platform::native::ImageView>& CircleImage() const { return circleImage_; }
  const std::shared_ptr<platform::native::Label>& label() const { return label_; }
  double ringAngle() const { return ringAngle_; }
  bool isTurning() const { return timer_ && timer_->isValid(); }

 private:
  std::shared_ptr<platform::native::ImageView> mainImage_;
  std::shared_ptr<platform::native::ImageView> circleImage_;
  std::shared_ptr<platform::native::Label> label_;
  std::shared_ptr<platform::native::Timer> timer_;
  double ringAngle_ = 0;
};

}  // namespace kestrova::shell
