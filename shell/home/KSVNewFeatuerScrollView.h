#pragma once
// The new-feature pager: a paging scroll view of the main screen's bounds
// (red ground, no horizontal indicator, no bouncing) holding one full-screen
// picture per page, the bundle's "1", "2", ... on white. The last page has
// an invisible start area across its width, from y = W * 300 / 375 down to
// W * 30 / 375 above the bottom (W the screen's width), that sends the
// action when tapped. The frame, title and image handed in for the start
// area are not used: the area is always placed and drawn by that rule.

#include <memory>
#include <optional>
#include <string>

#include "platform/native/Button.h"
#include "platform/native/Image.h"
#include "platform/native/ScrollView.h"

namespace kestrova::shell {

class KSVNewFeatuerScrollView : public platform::native::ScrollView {
 public:
  static std::shared_ptr<KSVNewFeatuerScrollView> initWithImageCount(int count,
                                                                     const platform::native::Rect& buttonFrame,
                                                                     const std::string& buttonTitle,
                                                                     const platform::native::ImageRef& buttonImage,
                                                                     platform::native::Control::Action action);
  using ScrollView::ScrollView;

  // The start area on the last page (null when there are no pages).
  const std::shared_ptr<platform::native::Button>& startButton() const { return startButton_; }

 private:
  std::shared_ptr<platform::native::Button> startButton_;
};

}  // namespace kestrova::shell
