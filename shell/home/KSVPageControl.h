#pragma once
// The new-feature pages' dots: a page control of the given frame, dot
// colours and number of pages, centred at (screen width / 2, screen
// height - 40).

#include <memory>

#include "platform/native/PageControl.h"

namespace kestrova::shell {

class KSVPageControl : public platform::native::PageControl {
 public:
  static std::shared_ptr<KSVPageControl> initWithFrame(const platform::native::Rect& frame,
                                                       const platform::native::Color& current,
                                                       const platform::native::Color& color, int number);
  using PageControl::PageControl;
};

}  // namespace kestrova::shell
