/*
 * Makes the banner with its fixed colours and changes its text later. The maker's font is used,
 * while setMyText() picks the label's frame anew for each text.
 */
#include "shell/account/KSVLoginPromptView.h"

#include "shell/account/AccountInput.h"

namespace kestrova::shell {

using platform::native::Color;

std::shared_ptr<KSVLoginPromptView> KSVLoginPromptView::initWithView(const platform::native::Rect& frame,
                                                                     const Color& /*backgroundColor*/,
                                                                     const std::string& text,
                                                                     const Color& /*textColor*/,
                                                                     const platform::native::Font& font) {
  auto banner = std::make_shared<KSVLoginPromptView>(frame);
  banner->setBackgroundColor(Color::rgb(247, 246, 221));
  banner->label_ = std::make_shared<platform::native::Label>();
  banner->label_->setTextColor(Color::rgb(108, 100, 69));
  banner->label_->setFont(font);
  // Zero lifts the limit on lines, which lets a longer text wrap.
  banner->label_->setNumberOfLines(0);
  banner->label_->setText(text);
  banner->label_->setFrame({10, (frame.height - 30) / 2, frame.width - 20, 30});
  banner->addSubview(banner->label_);
  return banner;
}

void KSVLoginPromptView::setMyText(const std::string& text) {
  const double w = frame().width, h = frame().height;
  // Units are counted, not bytes: seven Chinese characters already take 21 bytes in UTF-8 but only
  // 7 units. In a banner 60 points high, 20 units give a line at y 15, and 21 units give the block
  // from 0 to 60.
  if (AccountInput::utf16Length(text) < 21)
    label_->setFrame({10, (h - 30) / 2, w - 20, 30});
  else
    label_->setFrame({10, 0, w - 20, 60});
  label_->setText(text);
}

}  // namespace kestrova::shell
