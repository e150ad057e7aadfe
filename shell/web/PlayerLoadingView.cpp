/*
 * Builds the loading cover as a fixed list of six subviews and finds them again by position, so
 * the order of the addSubview calls in build() is what the accessors and fitTo() rely on. make()
 * constructs and builds in one step; the other calls index into what it added. The animating flag
 * and the error code are separate: once showError() has stored a non-zero code, starting and
 * stopping only move the flag and leave the visibility alone.
 */
#include "shell/web/PlayerLoadingView.h"

namespace kestrova::shell {

using namespace platform::native;

std::shared_ptr<PlayerLoadingView> PlayerLoadingView::make() {
  auto view = std::make_shared<PlayerLoadingView>();
  view->build();
  return view;
}

void PlayerLoadingView::build() {
  setBackgroundColor(Color::black());
  addSubview(View::make());                     // 0: cover
  addSubview(View::make());                     // 1: message panel
  addSubview(std::make_shared<ImageView>());    // 2: ring background
  addSubview(std::make_shared<ImageView>());    // 3: ring
  auto label = std::make_shared<Label>();       // 4: text
  label->setText(kLoadingText);
  label->setTextColor(Color::white());
  label->setFont(Font::system(14));
  label->setTextAlignment(TextAlignment::Center);
  addSubview(label);
  addSubview(std::make_shared<Button>());       // 5: back
}

std::shared_ptr<Label> PlayerLoadingView::label() const {
  return std::static_pointer_cast<Label>(subviews()[4]);
}

std::shared_ptr<Button> PlayerLoadingView::backButton() const {
  return std::static_pointer_cast<Button>(subviews()[5]);
}

void PlayerLoadingView::fitTo(const Rect& rect) {
  setFrame(rect);
  subviews()[0]->setFrame({0, 0, rect.width, rect.height});
  Point centre{rect.width / 2, rect.height / 2};
  for (size_t i : {size_t{2}, size_t{3}}) subviews()[i]->setCenter(centre);
  // Read after the centring, since the label hangs 10 points below the ring's new bottom edge: a
  // 40-point ring in a 200-point-high rect ends at 120, so the label starts at 130.
  const Rect ring = subviews()[3]->frame();
  subviews()[4]->setFrame({0, ring.y + ring.height + 10, rect.width, 30});
}

void PlayerLoadingView::startAnimating() {
  animating_ = true;
  if (errorCode_ == 0) setHidden(false);
}

void PlayerLoadingView::stopAnimating() {
  animating_ = false;
  if (errorCode_ == 0) setHidden(true);
}

std::string PlayerLoadingView::messageFor(int code) {
  switch (code) {
    case 1:
      return "视频无法播放";
    default:
      return "视频加载失败";
  }
}

void PlayerLoadingView::showError(int code) {
  errorCode_ = code;
  animating_ = false;
  setHidden(false);
  label()->setText(messageFor(code));
}

}  // namespace kestrova::shell
