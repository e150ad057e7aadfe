/*
 * Shows the new-feature pager and reacts to its two events: a page coming to rest moves the page
 * control, and a tap on the start area hands the window to the home screen through
 * KSVChooseRoot::becomeRoot.
 */
#include "shell/home/KSVNewFeatureVC.h"

#include "platform/native/NavigationController.h"
#include "platform/native/Screen.h"
#include "shell/home/KSVChooseRoot.h"
#include "shell/home/KSVHomeViewController.h"

namespace kestrova::shell {

using platform::native::Color;

void KSVNewFeatureVC::viewDidLoad() {
  ViewController::viewDidLoad();
  const double w = platform::native::Screen::mainBounds().width;
  pager_ = KSVNewFeatuerScrollView::initWithImageCount(kPageCount, {3 * w + 150, 150, 100, 100}, kStartTitle, nullptr,
                                                       platform::callable_mp(this, &KSVNewFeatureVC::buttonClick));
  pager_->setDidEndDecelerating(platform::callable_mp(this, &KSVNewFeatureVC::scrollViewDidEndDecelerating));
  view()->addSubview(pager_);
  pageControl_ =
      KSVPageControl::initWithFrame({0, 0, 100, 30}, Color::rgb(253, 98, 42, 1), Color::rgb(189, 189, 189, 1), kPageCount);
}

void KSVNewFeatureVC::scrollViewDidEndDecelerating(platform::native::ScrollView& scrollView) {
  const double w = platform::native::Screen::mainBounds().width;
  // The offset divided by the page width is the page number from 0: 750 / 375 gives 2. The cast
  // drops any fraction, so an offset of 749 still counts as page 1.
  pageControl_->setCurrentPage(static_cast<int>(scrollView.contentOffset().x / w));
}

void KSVNewFeatureVC::buttonClick() {
  auto navigation = platform::native::NavigationController::withRoot(KSVHomeViewController::sharedHomeViewController());
  KSVChooseRoot::becomeRoot(navigation);
}

}  // namespace kestrova::shell
