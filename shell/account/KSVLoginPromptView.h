#pragma once
// The account screens' prompt banner: a pale yellow box (247, 246, 221)
// with text in brown (108, 100, 69), whatever colours its maker passes. A
// text of fewer than 21 UTF-16 units stands on one centred line 30 points
// high at x 10, width w - 20; a longer one gets a block 60 points high at
// the top, wrapped. setMyText shows the text and keeps no copy of it.

#include <memory>
#include <string>

#include "platform/native/Font.h"
#include "platform/native/Label.h"
#include "platform/native/View.h"

namespace kestrova::shell {

class KSVLoginPromptView : public platform::native::View {
 public:
  static std::shared_ptr<KSVLoginPromptView> initWithView(const platform::native::Rect& frame,
                                                          const platform::native::Color& backgroundColor,
                                                          const std::string& text,
                                                          const platform::native::Color& textColor,
                                                          const platform::native::Font& font);
  explicit KSVLoginPromptView(const platform::native::Rect& frame) : View(frame) {}

  void setMyText(const std::string& text);
  const std::shared_ptr<platform::native::Label>& label() const { return label_; }

 private:
  std::shared_ptr<platform::native::Label> label_;
};

}  // namespace kestrova::shell
