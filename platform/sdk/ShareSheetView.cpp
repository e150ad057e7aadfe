/*
 * Builds the share sheet out of plain views and turns taps into calls to the share SDK. The
 * constructor only stores its input; attach() then creates the panel, the target buttons and the
 * cancel button, and binds them. targets_ and buttons_ run in parallel, index for index, and both
 * the binding and targetButton() depend on that. A tap on a target goes through choose(), which
 * posts and then closes, while the cancel button goes straight to close().
 */
#include "platform/sdk/ShareSheetView.h"

#include <algorithm>

#include "platform/native/Button.h"
#include "platform/native/ImageView.h"
#include "platform/native/Label.h"
#include "platform/native/TextPainter.h"
#include "platform/sdk/ShareSDK.h"

namespace platform::sdk {

using platform::native::Button;
using platform::native::ButtonType;
using platform::native::Color;
using platform::native::Font;
using platform::native::Label;
using platform::native::Rect;
using platform::native::TextAlignment;
using platform::native::View;

namespace {

// How a known target is drawn: name is the caption under the icon, mark the shorter text inside
// it.
struct TargetLook {
  const char* target;
  const char* name;
  const char* mark;
  Color color;
};

const TargetLook kLooks[] = {
    {ShareSDK::WX_SESSION, "微信好友", "微信", Color::rgb(7, 193, 96)},
    {ShareSDK::WX_TIMELINE, "微信朋友圈", "朋友圈", Color::rgb(40, 160, 80)},
    {ShareSDK::QZONE, "QQ空间", "空间", Color::rgb(250, 180, 0)},
    {ShareSDK::SINA, "新浪微博", "微博", Color::rgb(230, 22, 45)},
    {ShareSDK::QQ, "QQ", "QQ", Color::rgb(18, 150, 240)},
};

// The pointer leads into the static table, so nobody frees it. Null means an unknown target, for
// which callers fall back to the raw target string and a gray button.
const TargetLook* lookOf(const std::string& target) {
  for (const auto& look : kLooks)
    if (target == look.target) return &look;
  return nullptr;
}

}  // namespace

std::string ShareSheetView::targetName(const std::string& target) {
  const TargetLook* look = lookOf(target);
  return look ? look->name : target;
}

ShareSheetView::ShareSheetView(Rect frame, std::string text, platform::native::ImageRef image,
                               std::vector<std::string> targets)
    : View(frame), text_(std::move(text)), image_(std::move(image)), targets_(std::move(targets)) {
  // Only the background is translucent; the panel added later keeps its own opaque color.
  setBackgroundColor(Color{0, 0, 0, 0.4});
}

// Call this once per sheet: a second call would add another panel and more buttons, and buttons_
// would no longer match targets_.
void ShareSheetView::attach() {
  const double w = frame().width;
  auto panel = std::make_shared<View>(Rect{0, frame().height - kPanelHeight, w, kPanelHeight});
  panel->setBackgroundColor(Color::rgb(245, 245, 245));
  addSubview(panel);

  double textX = 15;
  if (image_) {
    auto picture = std::make_shared<platform::native::ImageView>(Rect{15, 15, 80, 60}, image_);
    picture->setContentMode(platform::native::ContentMode::AspectFill);
    picture->setClipsToBounds(true);
    panel->addSubview(picture);
    // The picture ends at 15 + 80 = 95, and 10 more leave a gap before the text. On a sheet 320
    // wide the label is then 200 wide, against 290 without a picture.
    textX = 105;
  }
  auto label = std::make_shared<Label>(Rect{textX, 15, w - textX - 15, 60});
  label->setText(text_);
  label->setFont(Font::system(14));
  label->setNumberOfLines(3);
  label->setTextColor(Color::rgb(51, 51, 51));
  panel->addSubview(label);

  // The width is shared out evenly, and max() avoids a division by zero when there are no targets.
  // At width 320 with four targets a slot is 80, so the 50-wide icons start at 15, 95, 175 and
  // 255, each centered in its slot.
  const double slot = w / static_cast<double>(std::max<size_t>(targets_.size(), 1));
  for (size_t i = 0; i < targets_.size(); ++i) {
    const TargetLook* look = lookOf(targets_[i]);
    double x = slot * static_cast<double>(i) + (slot - kIconSize) / 2;
    auto button = std::make_shared<Button>(ButtonType::Custom, Rect{x, 90, kIconSize, kIconSize});
    button->setBackgroundColor(look ? look->color : Color::gray());
    button->setCornerRadius(12);
    button->setTitle(look ? look->mark : targets_[i]);
    button->setTitleColor(Color::white());
    button->setTitleFont(Font::boldSystem(13));
    panel->addSubview(button);
    buttons_.push_back(button);
    auto name = std::make_shared<Label>(Rect{slot * static_cast<double>(i), 144, slot, 18});
    name->setText(targetName(targets_[i]));
    name->setFont(Font::system(11));
    name->setTextAlignment(TextAlignment::Center);
    name->setTextColor(Color::rgb(102, 102, 102));
    panel->addSubview(name);
  }

  // Takes the bottom 50 of the panel, from 170 to 220, below the captions, which end at 162.
  cancel_ = std::make_shared<Button>(ButtonType::Custom, Rect{0, kPanelHeight - 50, w, 50});
  cancel_->setBackgroundColor(Color::white());
  cancel_->setTitle("取消");
  cancel_->setTitleColor(Color::rgb(51, 51, 51));
  cancel_->setTitleFont(Font::system(16));
  panel->addSubview(cancel_);

  for (size_t i = 0; i < buttons_.size(); ++i) {
    // A copy for the lambda to capture by value, because the tap comes long after this loop has
    // ended.
    std::string target = targets_[i];
    buttons_[i]->addTarget(platform::callable_fn<void()>(this, [this, target] { choose(target); }),
                           platform::native::ControlEvent::TouchUpInside);
  }
  cancel_->addTarget(platform::callable_mp(this, &ShareSheetView::close),
                     platform::native::ControlEvent::TouchUpInside);
}

std::shared_ptr<Button> ShareSheetView::targetButton(const std::string& target) const {
  // If a target was listed twice, the first button is the one returned.
  for (size_t i = 0; i < targets_.size(); ++i)
    if (targets_[i] == target) return buttons_[i];
  return nullptr;
}

void ShareSheetView::choose(const std::string& target) {
  // The text sent is the one the sheet was built with, so it matches what the person saw on the
  // panel.
  ShareSDK::shared().postSNS(target, text_);
  close();
}

void ShareSheetView::close() { removeFromSuperview(); }

}  // namespace platform::sdk
