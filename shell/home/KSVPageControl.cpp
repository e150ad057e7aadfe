/*
 * Makes a page control with the given colours and page count and places it near the bottom of the
 * screen.
 */
#include "shell/home/KSVPageControl.h"

#include "platform/native/Screen.h"

namespace kestrova::shell {

std::shared_ptr<KSVPageControl> KSVPageControl::initWithFrame(const platform::native::Rect& frame,
                                                              const platform::native::Color& current,
                                                              const platform::native::Color& color, int number) {
  auto control = std::make_shared<KSVPageControl>(frame);
  control->setCurrentPageIndicatorTintColor(current);
  control->setPageIndicatorTintColor(color);
  control->setNumberOfPages(number);
  const auto screen = platform::native::Screen::mainBounds();
  // The centre replaces the frame's origin, so only its size counts: on a 375 by 667 screen the
  // centre is (187.5, 627).
  control->setCenter({screen.width / 2, screen.height - 40});
  return control;
}

}  // namespace kestrova::shell
