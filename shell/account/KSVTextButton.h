#pragma once
// A line of text followed directly by a tappable link, both in the system
// font at 12 points (the agreement lines of the login screen and of
// registration step 1). setGetFrame sets the frame and lays the two out:
// the text at (0, 18) as wide as it measures, the link after it filling the
// rest of the width; the rectangle is not kept.

#include <memory>
#include <string>

#include "platform/native/Label.h"
#include "platform/native/View.h"
#include "shell/account/KSvButtonLabel.h"

namespace kestrova::shell {

class KSVTextButton : public platform::native::View {
 public:
  static std::shared_ptr<KSVTextButton> initLabelText(const std::string& labelText, const std::string& buttonText,
                                                      const platform::native::Color& buttonTextColor,
                                                      platform::native::Control::Action action);

  void setGetFrame(const platform::native::Rect& rect);

  const std::shared_ptr<platform::native::Label>& label() const { return label_; }
  const std::shared_ptr<KSvButtonLabel>& buttonLabel() const { return buttonLabel_; }

 private:
  std::shared_ptr<platform::native::Label> label_;
  std::shared_ptr<KSvButtonLabel> buttonLabel_;
};

}  // namespace kestrova::shell
