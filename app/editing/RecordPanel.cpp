/*
 * Draws a round hold-to-record button and turns touches on it into calls on the shared
 * RecordAudio. A press asks the recorder to start and hands it finish as the completion. Lifting
 * the finger only requests a stop, so the clock and the shrinking icon go on in advanceTime until
 * the recorder calls finish, which resets the look. The recording flag ties these together: it is
 * set only when the recorder accepts, and reset clears it.
 */
#include "app/editing/RecordPanel.h"

#include "app/editing/RecordAudio.h"
#include "engine/editor/Editor.h"
#include "engine/foundation/StringUtil.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/Image.h"
#include "platform/scene/Sprite.h"
#include "platform/scene/TextField.h"
#include "platform/scene/TextureAtlas.h"
#include "platform/scene/TouchEvent.h"
#include "platform/core/MethodBind.h"

namespace kestrova::app {

using platform::Value;

namespace {
// A callback handed in as a script function (a controller's, by name); any
// other value clears it.
platform::Callable<void()> callbackOf(const Value& fn) {
  // A value that is not a function gives an empty callable, which the tests before each call then
  // skip. For a function, the lambda keeps its own copy of the value.
  if (!fn.isFunction()) return {};
  return platform::Callable<void()>::function([fn] { fn.call(); });
}
}  // namespace

const platform::ClassInfo& RecordPanel::staticClassInfo() {
  using P = RecordPanel;
  // Built on the first call and shared afterwards. Scripts can read isVisible, but writing it is
  // ignored; the two callbacks are the reverse, as they can be set while reading them gives null.
  static const auto info =
      platform::ClassBuilder<P>("RecordPanel", &HoldRecordPanel::staticClassInfo())
          .custom(
              "isVisible", [](const P& p) { return Value(p.isVisible()); }, [](P&, const Value&) {})
          .custom(
              "onRecordStart", [](const P&) { return Value(nullptr); },
              [](P& p, const Value& v) { p.onRecordStart = callbackOf(v); })
          .custom(
              "onRecordEnd", [](const P&) { return Value(nullptr); },
              [](P& p, const Value& v) { p.onRecordEnd = callbackOf(v); })
          .method("reset", platform::bindMethod(&P::reset))
          .method("cancel", platform::bindMethod(&P::cancel))
          .build();
  return info;
}

RecordPanel::RecordPanel() = default;
RecordPanel::~RecordPanel() = default;

void RecordPanel::advanceTime(platform::Event& event) {
  PanelControl::advanceTime(event);
  if (!recording) return;
  duration += event.data().toNumber();
  // Frame times summed in floating point fall a hair short of whole
  // seconds (sixty frames of 1/60 s); the display reads whole milliseconds.
  durationText->setText(tarvine::StringUtil::formatSecond(std::round(duration * 1000) / 1000));
  // ratio is the part of the current icon cycle that has gone by. With the 4 s cycle, a duration
  // of 5 s leaves 1 s and a ratio of 0.25, so the icon is cut to 75 percent of its height; at 8 s
  // the ratio is 0 again and the icon is full.
  ratio = std::fmod(duration, ICON_CYCLE_SECONDS) * (1 / ICON_CYCLE_SECONDS);
  clipRecordingIcon(iconHeight() * (1 - ratio));
}

void RecordPanel::createContent() {
  const double w = width(), h = height();
  const double r = h / 5;
  _radius = r;
  recordBtn = std::make_shared<platform::Canvas>();
  addChild(recordBtn);
  recordImage = std::make_shared<platform::Image>(_textureAtlas->getTexture(_recordName));
  addChild(recordImage);
  recordingImage = std::make_shared<platform::Image>(_textureAtlas->getTexture(_recordingName));
  recordingSprite = std::make_shared<platform::Sprite>();
  recordingSprite->addChild(recordingImage);
  clipRecordingIcon(iconHeight());
  addChild(recordingSprite);
  // The icons lie over the button, so they must not take touches themselves: onTouch looks only
  // for touches on recordBtn.
  recordingSprite->setTouchable(false);
  recordImage->setTouchable(false);

  auto line = [&](const std::string& text, double size) {
    auto field = std::make_shared<platform::TextField>(w, size + LINE_EXTRA, text, "Verdana", size, 0xFFFFFF, false);
    field->setHAlign("center");
    field->setVAlign("top");
    addChild(field);
    return field;
  };
  durationText = line("", 0.3 * r);
  pressText = line(TEXT_PRESS, 0.2 * r);
  pressText->setTouchable(false);
  releaseText = line(TEXT_RELEASE, 0.2 * r);
  releaseText->setVisible(false);

  // The button, the images and all three text fields must exist by now, since reset uses them. It
  // also runs onRecordEnd if one is already set, though nothing has been recorded.
  reset();
  recordBtn->addEventListener(platform::TouchEvent::TOUCH, platform::callable_mp(this, &RecordPanel::onTouch));

  const double cx = w * 0.5, cy = h * 0.5;
  recordBtn->setX(cx);
  recordBtn->setY(cy);
  // Scales the icon to a height of r: a texture 200 high with r = 100 gives 0.5. Both icons take
  // their scale and centring from recordImage's texture, so textures of equal size cover each
  // other exactly.
  const double s = r / recordImage->texture()->height();
  for (const platform::DisplayObjectRef& icon : {platform::DisplayObjectRef(recordingSprite),
                                                 platform::DisplayObjectRef(recordImage)}) {
    icon->setScaleX(s);
    icon->setScaleY(s);
    icon->setX((w - recordImage->texture()->width() * s) * 0.5);
    icon->setY(cy - 0.7 * r);
  }
  durationText->setY(cy - 1.8 * r);
  pressText->setY(cy + 0.5 * r);
  releaseText->setY(cy + 1.4 * r);
  created = true;
}

void RecordPanel::reset() {
  recording = false;
  // createContent calls this before it sets created, hence the second half of the test. A panel
  // without content skips the drawing but still clears the flag and runs onRecordEnd.
  if (created || recordBtn) {
    drawButton(_defaultColor);
    pressText->setText(TEXT_PRESS);
    releaseText->setVisible(false);
    recordImage->setVisible(false);
    recordingImage->setAlpha(0.5);
    duration = 0;
    durationText->setText(tarvine::StringUtil::formatSecond(0));
    clipRecordingIcon(iconHeight());
  }
  if (onRecordEnd) onRecordEnd();
}

void RecordPanel::onTouch(platform::Event& event) {
  auto& touchEvent = static_cast<platform::TouchEvent&>(event);
  auto touch = touchEvent.getTouch(recordBtn.get());
  if (!touch) return;
  if (touch->phase() == platform::TouchPhase::Began) {
    // A press is also ignored while an earlier recording is still running out its step after the
    // finger was lifted.
    if (recording || !hasData()) return;
    // The listener has already run when the recorder answers, so a refusal must run onRecordEnd
    // below to balance it.
    if (onRecordStart) onRecordStart();
    const bool accepted = RecordAudio::instance()->start(_player, _target, _step, true,
                                                         platform::callable_mp(this, &RecordPanel::finish));
    if (accepted) {
      recording = true;
      drawButton(_recordingColor);
      pressText->setText(TEXT_RECORDING);
      releaseText->setText(TEXT_RELEASE);
      releaseText->setVisible(true);
      recordImage->setVisible(true);
      recordingImage->setAlpha(1);
    } else {
      recording = false;
      releaseText->setText(TEXT_REFUSED);
      releaseText->setVisible(true);
      if (onRecordEnd) onRecordEnd();
    }
  } else if (touch->phase() == platform::TouchPhase::Ended) {
    releaseText->setText(TEXT_FINISHING);
    drawButton(_defaultColor);
    videoEnding();
  }
}

void RecordPanel::videoEnding() { RecordAudio::instance()->stopRecord(); }

void RecordPanel::finish() { reset(); }

void RecordPanel::cancel() {
  // If quitting makes the recorder run its completion, finish resets once more, so an onRecordEnd
  // listener has to bear repeated calls.
  reset();
  RecordAudio::instance()->quit();
}

}  // namespace kestrova::app
