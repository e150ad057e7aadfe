/*
 * Builds the whole pager in one call: it sizes the scroll view to the screen, lays the pictures
 * side by side and puts a clear button over the last one. The caller's action goes straight to
 * that button, and the pager keeps the button for startButton().
 */
#include "shell/home/KSVNewFeatuerScrollView.h"

#include "platform/native/ImageView.h"
#include "platform/native/Screen.h"
#include "shell/app/BundleImage.h"

namespace kestrova::shell {

using platform::native::Color;
using platform::native::Rect;

std::shared_ptr<KSVNewFeatuerScrollView> KSVNewFeatuerScrollView::initWithImageCount(
    int count, const Rect&, const std::string&, const platform::native::ImageRef&,
    platform::native::Control::Action action) {
  const Rect screen = platform::native::Screen::mainBounds();
  const double w = screen.width;
  const double h = screen.height;
  auto pager = std::make_shared<KSVNewFeatuerScrollView>(screen);
  pager->setBackgroundColor(Color::redColor());
  // Three pages on a 375 point wide screen give a content width of 1125; the height of 0 leaves
  // nothing to scroll vertically.
  pager->setContentSize({count * w, 0});
  pager->setPagingEnabled(true);
  pager->setShowsHorizontalScrollIndicator(false);
  pager->setBounces(false);
  for (int i = 0; i < count; ++i) {
    auto page = std::make_shared<platform::native::ImageView>(Rect{i * w, 0, w, h},
                                                              BundleImage::imageWithBundleName(std::to_string(i + 1)));
    page->setUserInteractionEnabled(true);
    page->setBackgroundColor(Color::white());
    pager->addSubview(page);
    if (i != count - 1) continue;
    // The area's factors are worked out in single precision, as points are.
    const float top = static_cast<float>(w) * 300.0f / 375.0f;
    // On a screen of 375 by 667 the area starts at y = 300 and is 667 - 330 = 337 high, so it ends
    // at 637, 30 above the bottom.
    const float cut = static_cast<float>(w) * 330.0f / 375.0f;
    auto start = std::make_shared<platform::native::Button>(platform::native::ButtonType::System,
                                                            Rect{(count - 1) * w, top, w, h - cut});
    start->setBackgroundColor(Color::clear());
    start->addTarget(action, platform::native::ControlEvent::TouchUpInside);
    pager->addSubview(start);
    pager->startButton_ = start;
  }
  return pager;
}

}  // namespace kestrova::shell
