#pragma once
// A caption between two hairlines (the login screen's divider above the
// WeChat button). setLineColor (its text is not used) lays the caption out
// for the current frame: the caption's measured width at 15 points,
// centred, grey (151, 151, 151), and a 1-point hairline of the same grey
// from each edge to the caption at half the height, below the caption. The
// owner calls it after every change of the frame.

#include <memory>
#include <string>

#include "platform/native/ImageView.h"
#include "platform/native/Label.h"

namespace kestrova::shell {

class KSVLineLabel : public platform::native::ImageView {
 public:
  static std::shared_ptr<KSVLineLabel> initWithLebelText(const std::string& caption);

  void setLineColor(const std::string& lineColor);

  const std::shared_ptr<platform::native::Label>& textLabel() const { return textLabel_; }
  const std::string& lineColor() const { return lineColor_; }
  const platform::native::ViewRef& leftLine() const { return leftLine_; }
  const platform::native::ViewRef& rightLine() const { return rightLine_; }

 private:
  std::shared_ptr<platform::native::Label> textLabel_;
  std::string lineColor_;
  platform::native::ViewRef leftLine_;
  platform::native::ViewRef rightLine_;
};

}  // namespace kestrova::shell
