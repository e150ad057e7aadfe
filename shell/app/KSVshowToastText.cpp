/*
 * Runs a single toast view held in a process-wide slot. moveToView unhides it and starts the
 * slide, slideEnded starts the hide timer, and removeView hides it again. The view's hidden flag
 * is itself the state, so there is no second flag to keep in step.
 */
#include "shell/app/KSVshowToastText.h"

#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"
#include "platform/native/Screen.h"
#include "platform/native/ViewAnimation.h"

namespace kestrova::shell {

using namespace platform::native;

namespace {
// Holds the slot as a function-local static, so it exists before its first use. The second static
// registers the reset callback once, on the first call.
std::shared_ptr<KSVshowToastText>& sharedSlot() {
  static std::shared_ptr<KSVshowToastText> toast;
  static const bool registered =
      platform::ProcessWide::registerReset("KSVshowToastText", [] { KSVshowToastText::resetShared(); });
  (void)registered;
  return toast;
}
}  // namespace

// Counts the first byte of each UTF-8 sequence and skips the rest: a one-byte letter, a two-byte
// letter and a four-byte emoji give 1 + 1 + 2 = 4.
size_t KSVshowToastText::utf16Length(const std::string& text) {
  size_t units = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += c >= 0xF0 ? 2 : 1;        // four-byte sequences are surrogate pairs
  }
  return units;
}

// On a screen 375 wide and 667 high, six units give a strip 100 wide and 40 high with a font size
// of 15. It rests at y 687, its top edge just at the screen's bottom, and is shown at y 598.
KSVshowToastText::Geometry KSVshowToastText::geometryFor(const std::string& text) {
  Rect screen = Screen::mainBounds();
  float w = static_cast<float>(screen.width);
  float h = static_cast<float>(screen.height);
  Geometry g;
  g.widthPerCharacter = w * 200.0f / 375.0f / 12.0f;
  g.width = g.widthPerCharacter * static_cast<float>(utf16Length(text));
  g.height = w * 40.0f / 375.0f;
  g.fontSize = w * 15.0f / 375.0f;
  g.rest = {w / 2.0f, h + 20.0f};
  g.shown = {g.rest.x, g.rest.y - kRise};
  return g;
}

std::shared_ptr<KSVshowToastText> KSVshowToastText::shareManager(const std::string& text) {
  auto& slot = sharedSlot();
  if (!slot) {
    slot = std::make_shared<KSVshowToastText>();
    slot->initShowToastText(text);
  }
  return slot;
}

bool KSVshowToastText::isShowing() {
  const auto& slot = sharedSlot();
  return slot && slot->state() == State::Showing;
}

void KSVshowToastText::resetShared() {
  if (auto& slot = sharedSlot()) {
    // The animation is stopped and the view detached first, because emptying the slot alone would
    // leave the toast in its window.
    slot->cancelAnimations();
    slot->removeFromSuperview();
  }
  sharedSlot().reset();
}

void KSVshowToastText::initShowToastText(const std::string& text) {
  Geometry g = geometryFor(text);
  setFrame({0, 0, g.width, g.height});
  setBackgroundColor(Color::black());
  setAlpha(0.7);
  setCenter(g.rest);
  setCornerRadius(20);
  setClipsToBounds(true);
  // Starting hidden makes state() report Hidden, so the first moveToView does the full layout and
  // slide.
  setHidden(true);
  textLabel_ = std::make_shared<Label>();
  textLabel_->setText(text);
  textLabel_->setFont(Font::system(g.fontSize));
  textLabel_->setTextColor(Color::white());
  textLabel_->setTextAlignment(TextAlignment::Center);
  textLabel_->setCenter({bounds().width / 2, bounds().height / 2});
  addSubview(textLabel_);
}

void KSVshowToastText::moveToView(const std::string& text) {
  // The text is set before the state check so that a showing toast still takes it. The early
  // return then prevents a second slide and a second hide timer.
  textLabel_->setText(text);
  if (state() == State::Showing) return;
  Geometry g = geometryFor(text);
  setFrame({0, 0, g.width, g.height});
  textLabel_->setFrame({0, 0, g.width, g.height});
  setCenter(g.rest);
  textLabel_->setCenter({bounds().width / 2, bounds().height / 2});
  textLabel_->setTextAlignment(TextAlignment::Center);
  // From here the state is Showing, so a call during the slide already counts as one on a showing
  // toast.
  setHidden(false);
  AnimationTarget target;
  target.center = g.shown;
  ViewAnimation::animate(std::static_pointer_cast<View>(shared_from_this()), Seconds(kSlideSeconds), target,
                         platform::callable_mp(this, &KSVshowToastText::slideEnded));
}

// The flag is ignored so that the hide is scheduled either way. A toast left unhidden would make
// every later moveToView return early.
void KSVshowToastText::slideEnded(bool /*finished*/) {
  platform::RunLoop::main().setTimeout(kShowMs, platform::callable_mp(this, &KSVshowToastText::removeView));
}

// The view stays in its superview at the raised place; the next moveToView puts it back at rest.
void KSVshowToastText::removeView() { setHidden(true); }

}  // namespace kestrova::shell
