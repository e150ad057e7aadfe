/*
 * Builds a white view that is one large retry button, either new for each call or once for the
 * process.
 */
#include "shell/web/KSVNoNetworkView.h"

#include "shell/app/BundleImage.h"

namespace kestrova::shell {

using namespace platform::native;

std::shared_ptr<KSVNoNetworkView> KSVNoNetworkView::initWithButtonFrame(Rect, Control::Action action, Rect viewFrame) {
  auto view = std::make_shared<KSVNoNetworkView>();
  view->setFrame(viewFrame);
  view->setBackgroundColor(Color::white());
  // The origin is 0, 0 because the button lies in the view's own coordinates, wherever viewFrame
  // places the view.
  view->button_ = std::make_shared<Button>(ButtonType::Custom, Rect{0, 0, viewFrame.width, viewFrame.height});
  view->button_->setImage(BundleImage::imageWithBundleName("404_hover"), ControlState::Normal);
  view->button_->setImage(BundleImage::imageWithBundleName("404"), ControlState::Highlighted);
  view->button_->addTarget(std::move(action), ControlEvent::TouchUpInside);
  view->addSubview(view->button_);
  return view;
}

std::shared_ptr<KSVNoNetworkView> KSVNoNetworkView::sharedKSVNONetworkView(Rect buttonFrame, Control::Action action,
                                                                           Rect viewFrame) {
  // The initializer runs once, so a tap goes on calling the first caller's action.
  static const auto shared = initWithButtonFrame(buttonFrame, std::move(action), viewFrame);
  return shared;
}

// button() returns null from here on.
void KSVNoNetworkView::removeNoNetWork() {
  if (button_) button_->removeFromSuperview();
  button_.reset();
  removeFromSuperview();
}

}  // namespace kestrova::shell
