/*
 * Builds an alert as a view tree inside one full-size backdrop view and reports which button ended
 * it. Showing it rebuilds the tree for the window's size and adds the alert as a subview. Each
 * button carries its index as its tag, and a tap leads through onButton to the dismissal, which
 * removes the alert and then calls the handler. Being in a superview is what counts as shown.
 */
#include "platform/native/AlertView.h"

#include "platform/native/Button.h"
#include "platform/native/Label.h"
#include "platform/native/TextPainter.h"
#include "platform/native/Window.h"

namespace platform::native {

AlertView::AlertView(std::string title, std::string message, std::string cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), hasCancel_(!cancelButtonTitle.empty()) {
  // An empty cancel title means no cancel button, and the other buttons then start at index 0.
  // With "No" as cancel and "Yes" as the other, the indexes are 0 and 1.
  if (hasCancel_) buttonTitles_.push_back(std::move(cancelButtonTitle));
  for (auto& t : otherButtonTitles) buttonTitles_.push_back(std::move(t));
}

void AlertView::show() {
  // Without a key window nothing is shown and the handler is not called.
  if (auto w = Window::keyWindow()) showIn(*w);
}

void AlertView::showIn(View& window) {
  build(window.bounds());
  // The alert must be held by a shared_ptr, as the window takes a share of it here.
  window.addSubview(std::static_pointer_cast<View>(shared_from_this()));
}

void AlertView::build(Rect windowBounds) {
  // Goes through a copy, since removing a view changes the list of subviews. This lets the same
  // alert be shown again without doubling its content.
  for (const auto& v : std::vector<ViewRef>(subviews())) v->removeFromSuperview();
  buttons_.clear();
  setFrame({0, 0, windowBounds.width, windowBounds.height});
  setBackgroundColor(Color::rgb(0, 0, 0, 0.4));

  // Leaves 16 points on both sides: 270 - 32 = 238.
  const double inner = kBoxWidth - 32;
  double y = 20;
  auto box = View::make(Rect{});
  box->setBackgroundColor(Color::rgb(248, 248, 248));
  box->setCornerRadius(13);
  box->setClipsToBounds(true);
  auto addText = [&](const std::string& text, Font font) {
    // An empty text takes no space at all, not even the gap of 6.
    if (text.empty()) return;
    const Size s = TextPainter::measure(text, font, inner);
    auto label = View::make<Label>(Rect{16, y, inner, std::ceil(s.height)});
    label->setText(text);
    label->setFont(font);
    label->setNumberOfLines(0);
    label->setTextAlignment(TextAlignment::Center);
    box->addSubview(label);
    // y is the running top edge for what comes next: a title 20.3 high starts at 20 and moves y to
    // 20 + 21 + 6 = 47.
    y += std::ceil(s.height) + 6;
  };
  addText(title_, Font::boldSystem(17));
  addText(message_, Font::system(13));
  y += 14;
  const int n = static_cast<int>(buttonTitles_.size());
  const bool sideBySide = n == 2;
  for (int i = 0; i < n; ++i) {
    Rect f = sideBySide ? Rect{i * kBoxWidth / 2, y, kBoxWidth / 2, kButtonHeight}
                        : Rect{0, y + i * kButtonHeight, kBoxWidth, kButtonHeight};
    auto line = View::make(Rect{f.x, f.y, f.width, 0.5});
    line->setBackgroundColor(Color::rgb(219, 219, 223));
    box->addSubview(line);
    auto b = std::make_shared<Button>(ButtonType::System, f);
    b->setTitle(buttonTitles_[i]);
    b->setTitleFont(i == 0 && hasCancel_ ? Font::boldSystem(17) : Font::system(17));
    b->setTag(i);
    b->addTarget(Control::SenderAction(platform::callable_mp(this, &AlertView::onButton)), ControlEvent::TouchUpInside);
    box->addSubview(b);
    buttons_.push_back(b);
  }
  // If the buttons start at y = 83, two need 83 + 44 = 127 and three need 83 + 132 = 215. The box
  // gets its frame only now because its height depends on the measured texts.
  const double height = y + (sideBySide ? kButtonHeight : n * kButtonHeight);
  box->setFrame({(windowBounds.width - kBoxWidth) / 2, (windowBounds.height - height) / 2, kBoxWidth, height});
  addSubview(box);
}

void AlertView::onButton(Control& sender) { dismissWithClickedButtonIndex(sender.tag()); }

void AlertView::dismissWithClickedButtonIndex(int index) {
  // Makes a second dismissal do nothing, so the handler hears of one button per showing.
  if (!superview()) return;
  // The window may hold the last share of the alert; without this one, removal could destroy it
  // before the handler is called.
  auto keep = shared_from_this();
  removeFromSuperview();
  if (handler_) handler_(*this, index);
}

}  // namespace platform::native
