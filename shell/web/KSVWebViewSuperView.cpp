/*
 * Assembles the stack of views around one page and takes it apart again. initWithMyFrame creates
 * the page view first, because the loading and no-network views take their place from its frame.
 * The parts start hidden, and the owning screen decides which to uncover. After removal the
 * pointers are null, so users of the container test them or drop it.
 */
#include "shell/web/KSVWebViewSuperView.h"

#include "platform/native/Screen.h"

namespace kestrova::shell {

using namespace platform::native;

// On a 375 by 667 container, tag 0 gives (0, 64, 375, 603) and tag 1 gives (0, 20, 375, 647).
std::optional<Rect> KSVWebViewSuperView::pageFrame(int tag, double width, double height) {
  switch (tag) {
    case 0:
      return Rect{0, 64, width, height - 64};
    case 1:
    case 2:
    case 3:
      return Rect{0, 20, width, height - 20};
    case 4:
      return Rect{0, 0, width, height - 20};
    default:
      return std::nullopt;
  }
}

std::shared_ptr<KSVWebViewSuperView> KSVWebViewSuperView::initWithMyFrame(int x, int y, int width, int height,
                                                                          Control::Action retry, int tag,
                                                                          const WebView* sharesProcessWith) {
  auto container = std::make_shared<KSVWebViewSuperView>();
  container->setFrame({double(x), double(y), double(width), double(height)});
  container->setTag(tag);
  if (auto frame = pageFrame(tag, width, height)) {
    container->ksvWebView = std::make_shared<KSVWebView>(*frame, sharesProcessWith);
    container->addSubview(container->ksvWebView);
    container->ksvWebView->setHidden(true);
    container->ksvWebView->webViewToNOBounces();
  }
  container->loadViewInWebView(std::move(retry));
  return container;
}

// An empty rectangle when the tag gave no page view.
Rect KSVWebViewSuperView::pageArea() const { return ksvWebView ? ksvWebView->frame() : Rect{}; }

// Later subviews lie on top: the no-network view covers the strip and the loading view.
void KSVWebViewSuperView::loadViewInWebView(Control::Action retry) {
  createLoading();
  loadStatusBarBackgoundView();
  createNoNetworkView(std::move(retry));
}

void KSVWebViewSuperView::createLoading() {
  loadingView = KSVLoading::initWithMainImage(kCentreImage, kRingImage, pageArea());
  addSubview(loadingView);
  loadingView->setHidden(true);
  loadingView->transformImageView();
}

void KSVWebViewSuperView::loadStatusBarBackgoundView() {
  statusBarBackgoundView = View::make(Rect{0, 0, Screen::mainBounds().width, 20});
  statusBarBackgoundView->setBackgroundColor(Color::rgb(255, 94, 96));
  addSubview(statusBarBackgoundView);
  statusBarBackgoundView->setHidden(true);
}

// A second call keeps the existing view and its retry action. On a screen 390 wide the button
// frame measures 130 by 195.
void KSVWebViewSuperView::createNoNetworkView(Control::Action retry) {
  if (noNetWorkView) return;
  const double w = Screen::mainBounds().width;
  const Rect page = pageArea();
  noNetWorkView = KSVNoNetworkView::initWithButtonFrame(Rect{0, 0, w / 3, w / 2}, std::move(retry),
                                                        Rect{0, page.y, w, page.height});
  noNetWorkView->setHidden(true);
  addSubview(noNetWorkView);
}

// May be called again, as happens when a container is taken apart after its page has loaded.
void KSVWebViewSuperView::removeLoading() {
  if (!loadingView) return;
  loadingView->removeView();
  loadingView->removeFromSuperview();
  loadingView.reset();
}

// The status strip is not detached singly; it stays a subview of the container.
void KSVWebViewSuperView::removeWebViewSuperView() {
  if (ksvWebView) ksvWebView->removeFromSuperview();
  ksvWebView.reset();
  removeLoading();
  if (noNetWorkView) noNetWorkView->removeFromSuperview();
  noNetWorkView.reset();
  removeFromSuperview();
}

// Sets the container and its remaining parts alike, so show() uncovers the loading and no-network
// views too.
void KSVWebViewSuperView::showParts(bool hidden) {
  setHidden(hidden);
  for (const ViewRef& part : {ViewRef(ksvWebView), ViewRef(loadingView), ViewRef(noNetWorkView), statusBarBackgoundView})
    if (part) part->setHidden(hidden);
}

}  // namespace kestrova::shell
