/*
 * Builds the views of the dub control and moves it between four states by touches and by the
 * recorder's completion. onTouchS asks RecordAudio to start and passes finish as the completion;
 * stopRecord just asks for the end, and finish then moves the panel to Recorded. While a recording
 * runs, advanceTime shrinks the clip of the dark disc. The flag rIsRecording tells finish whether
 * a completion still counts, so cancel and clear call reset before they reach the recorder. The
 * views exist after createContent; reset and finish test recordBtn for that.
 */
#include "app/editing/DubPanel.h"

#include "app/editing/RecordAudio.h"
#include "platform/core/MethodBind.h"
#include "platform/core/RunLoop.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/Image.h"
#include "platform/scene/Sprite.h"
#include "platform/scene/TextField.h"
#include "platform/scene/Texture.h"
#include "platform/scene/TextureAtlas.h"
#include "platform/scene/TouchEvent.h"

namespace kestrova::app {

using platform::Value;

const platform::ClassInfo& DubPanel::staticClassInfo() {
  using P = DubPanel;
  // "recording" crosses to script as the number of the State, so the enum values 0 to 3 are part
  // of the interface. Its setter writes the state alone and redraws nothing. "isVisible" has no
  // setter, as it is derived from the state.
  static const auto info =
      platform::ClassBuilder<P>("DubPanel", &HoldRecordPanel::staticClassInfo())
          .prop("recordDeleName", &P::recordDeleName, &P::setRecordDeleName)
          .custom(
              "recording", [](const P& p) { return Value(static_cast<int32_t>(p.recording())); },
              [](P& p, const Value& v) { p.setRecording(static_cast<State>(v.toInt32())); })
          .custom(
              "isVisible", [](const P& p) { return Value(p.isVisible()); }, nullptr)
          .method("isRecording", platform::bindMethod(&P::isRecording))
          .method("reset", platform::bindMethod(&P::reset))
          .method("cancel", platform::bindMethod(&P::cancel))
          .method("clear", platform::bindMethod(&P::clear))
          .method("stopRecord", platform::bindMethod(&P::stopRecord))
          .build();
  return info;
}

DubPanel::DubPanel() = default;
DubPanel::~DubPanel() = default;

void DubPanel::createContent() {
  const double w = width(), h = height();
  // Sizes follow the height and the width just centres: a panel 230 high gives r = 46 and cy =
  // 100.
  const double r = h / 5;
  _radius = r;
  const double cx = w * 0.5, cy = h / kCentreDivisor;

  // Added first, so it lies under the other views. Those are all made untouchable, which lets a
  // press on the images or the text reach this canvas.
  recordBtn = std::make_shared<platform::Canvas>();
  addChild(recordBtn);

  clipEnd = std::make_shared<platform::Canvas>();
  clipEnd->beginFill(kLightDisc, 1);
  clipEnd->drawCircle(cx, cy, r);
  clipEnd->endFill();
  clipEnd->setTouchable(false);
  addChild(clipEnd);

  clipRect = std::make_shared<platform::Canvas>();
  clipRect->beginFill(kDarkDisc, 1);
  // Drawn at (r, r) because the clip rectangle starts at the sprite's own origin. Moving the
  // sprite to (cx - r, cy - r) then puts the dark disc exactly over the light one.
  clipRect->drawCircle(r, r, r);
  clipRect->endFill();
  recordingSprite = std::make_shared<platform::Sprite>();
  recordingSprite->addChild(clipRect);
  recordingSprite->setClipRect(platform::Rectangle(0, 0, 2 * r, 2 * r));
  recordingSprite->setTouchable(false);
  recordingSprite->setX(cx - r);
  recordingSprite->setY(cy - r);
  addChild(recordingSprite);

  auto image = [&](const std::string& name) {
    auto view = std::make_shared<platform::Image>(_textureAtlas->getTexture(name));
    // Centres by the texture's size: a texture 40 wide at cx = 160 is placed at x = 140.
    view->setX(cx - view->texture()->width() * 0.5);
    view->setY(cy - view->texture()->height() * 0.5);
    view->setTouchable(false);
    return view;
  };
  recordImage = image(_recordName);
  addChild(recordImage);
  recordingImage = image(_recordingName);
  addChild(recordingImage);

  const double fontSize = 0.2 * r;
  pressText = std::make_shared<platform::TextField>(w, fontSize + LINE_EXTRA, TEXT_PRESS, "Verdana", fontSize,
                                                    0xFFFFFF, false);
  pressText->setHAlign("center");
  pressText->setVAlign("top");
  pressText->setTouchable(false);
  addChild(pressText);

  deleImage = image(_recordDeleName);
  addChild(deleImage);

  // Has to follow the last view: once recordBtn is set, reset uses the text, the images and the
  // clip without further checks.
  reset();
  recordBtn->addEventListener(platform::TouchEvent::TOUCH, platform::callable_mp(this, &DubPanel::onTouchS));
  recordBtn->setX(cx);
  recordBtn->setY(cy);
  created = true;
  pressText->setY(cy + 1.1 * r + RING_WIDTH);
}

void DubPanel::setClipHeight(double height) {
  // The rectangle keeps its top at 0, so a smaller height cuts the disc away from below.
  clipHeight_ = height;
  recordingSprite->setClipRect(platform::Rectangle(0, 0, 2 * _radius, height));
}

void DubPanel::reset() {
  _recording = State::Idle;
  rIsRecording = false;
  // Before createContent the state is still cleared and the missing views are skipped.
  if (!recordBtn) return;
  drawButton(_defaultColor);
  recordBtn->setAlpha(0);
  pressText->setText(TEXT_PRESS);
  deleImage->setVisible(false);
  recordImage->setVisible(true);
  recordingImage->setVisible(false);
  recordingSprite->setVisible(false);
  clipEnd->setVisible(false);
  // Back to zero, so the next recording begins with a full disc.
  duration = 0;
  setClipHeight(iconHeight());
}

void DubPanel::onTouchS(platform::Event& event) {
  auto& touchEvent = static_cast<platform::TouchEvent&>(event);
  auto touch = touchEvent.getTouch(recordBtn.get());
  if (!touch) return;
  if (touch->phase() == platform::TouchPhase::Began) {
    // In Latched or Recorded a press does nothing; its release, handled below, stops or drops the
    // recording.
    if (_recording != State::Idle || !hasData()) return;
    // Asked before anything changes, so a refusal leaves state and views as they were.
    if (!RecordAudio::instance()->start(_player, _target, _step, false,
                                        platform::callable_mp(this, &DubPanel::finish)))
      return;
    nowTime = platform::RunLoop::main().now();
    _recording = State::Held;
    rIsRecording = true;
    pressText->setText(TEXT_RECORDING);
    drawButton(_recordingColor);
    deleImage->setVisible(false);
    recordImage->setVisible(false);
    recordingSprite->setVisible(true);
    clipEnd->setVisible(true);
    recordingImage->setVisible(true);
    dispatchEventWith(EVENT_BEGAN, true);
  } else if (touch->phase() == platform::TouchPhase::Ended) {
    switch (_recording) {
      case State::Recorded:
        // Sent before cancel, so listeners still find the panel in Recorded.
        dispatchEventWith(EVENT_ENDED, true);
        cancel();
        break;
      case State::Latched:
        stopRecord();
        break;
      case State::Held:
        endTime = platform::RunLoop::main().now();
        // Tells a tap from a hold: pressed at 5000 and released at 5800 is 800 ms, so recording
        // goes on hands-free; released at 6200 it is 1200 ms and the recording is stopped.
        if (endTime - nowTime <= kTapMs)
          _recording = State::Latched;
        else
          stopRecord();
        break;
      case State::Idle:
        break;
    }
  }
}

void DubPanel::advanceTime(platform::Event& event) {
  HoldRecordPanel::advanceTime(event);
  if (_recording != State::Held && _recording != State::Latched) return;
  duration += event.data().toNumber();
  // With a cycle of 4 s and a duration of 5 s the remainder is 1 and ratio 0.25, so three quarters
  // of the icon height stay visible. At 8 s the remainder is 0 and the disc is full again.
  ratio = std::fmod(duration, ICON_CYCLE_SECONDS) * (1 / ICON_CYCLE_SECONDS);
  setClipHeight(iconHeight() * (1 - ratio));
}

void DubPanel::stopRecord() {
  // The state stays Held or Latched here; it changes when the recorder calls finish.
  videoEnding();
}

void DubPanel::videoEnding() {
  RecordAudio::instance()->stopRecord();
}

void DubPanel::finish() {
  // A completion after cancel or clear (the recorder quitting) finds the
  // panel idle already: it stays idle.
  if (!rIsRecording) return;
  // Cleared at once, so a second completion for the same recording sends no second event.
  rIsRecording = false;
  if (recordBtn) {
    drawButton(_defaultColor);
    recordImage->setVisible(false);
    recordingSprite->setVisible(false);
    clipEnd->setVisible(false);
    recordingImage->setVisible(false);
    deleImage->setVisible(true);
    pressText->setText("");
  }
  // Set before the event, so its listeners already see Recorded.
  _recording = State::Recorded;
  dispatchEventWith(EVENT_ENDED, true);
}

void DubPanel::cancel() {
  // Comes first: if quitting makes the recorder call finish, rIsRecording is already false and no
  // end event is sent.
  reset();
  RecordAudio::instance()->quit();
}

void DubPanel::clear() {
  // Same order as in cancel, for the same reason.
  reset();
  RecordAudio::instance()->clear();
}

}  // namespace kestrova::app
