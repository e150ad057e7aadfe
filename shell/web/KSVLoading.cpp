/*
 * Lays out the loading view once, at creation, then animates it by counting an angle on a timer:
 * each tick advances ringAngle_ and reports a change, without redoing the layout.
 */
#include "shell/web/KSVLoading.h"

#include "platform/native/Screen.h"
#include "shell/app/BundleImage.h"

namespace kestrova::shell {

using platform::native::Rect;

std::shared_ptr<KSVLoading> KSVLoading::initWithMainImage(const std::string& mainImage,
                                                          const std::string& circleImage, Rect frame) {
  const double w = platform::native::Screen::mainBounds().width;
  // A screen 750 points wide gives k = 2, so a 180 x 180 ring and a font of 30.
  const double k = w / 375;
  auto view = std::make_shared<KSVLoading>();
  view->setFrame({0, frame.y, frame.width, frame.height});
  const platform::native::Point middle{frame.width / 2, frame.height / 2};

  view->mainImage_ = std::make_shared<platform::native::ImageView>(Rect{0, 0, 50 * k, 60 * k},
                                                                   BundleImage::imageWithBundleName(mainImage));
  view->mainImage_->setCenter(middle);
  view->addSubview(view->mainImage_);

  view->circleImage_ = std::make_shared<platform::native::ImageView>(Rect{0, 0, 90 * k, 90 * k},
                                                                     BundleImage::imageWithBundleName(circleImage));
  view->circleImage_->setCenter(middle);
  view->addSubview(view->circleImage_);

  const Rect ring = view->circleImage_->frame();
  // The gap of 10 and the height of 30 do not scale. With k = 1 and a frame height of 667, the
  // ring starts at 288.5 and the label at 388.5.
  view->label_ = std::make_shared<platform::native::Label>(Rect{ring.x, ring.y + ring.height + 10, ring.width, 30});
  view->label_->setText(kText);
  view->label_->setFont(platform::native::Font::system(15 * k));
  view->addSubview(view->label_);
  return view;
}

void KSVLoading::transformImageView() {
  if (isTurning()) return;
  timer_ = platform::native::Timer::scheduled(platform::native::Seconds(kStepSeconds), true,
                                              platform::callable_mp(this, &KSVLoading::circle));
}

// 0.02 radian every 0.01 s makes 2 radians a second, a full turn in about 3.14 s.
void KSVLoading::circle() {
  ringAngle_ += kStepRadians;
  noteChange();
}

// The destructor calls this too, so the timer does not go on calling a destroyed view.
void KSVLoading::removeView() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

}  // namespace kestrova::shell
