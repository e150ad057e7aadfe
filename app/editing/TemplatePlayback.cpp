/*
 * Turns the player's loading, play and step notifications into the state of the buttons, position
 * bar, time labels and dub panel. All state lives in the TemplateAction held by reference; calls
 * that also concern the store or the selection go back through it to the other helpers. A run
 * starts with resetPanels(), which leaves the playback buttons alone; loadComplete() enables them,
 * and clearPanels() turns them off again. Between those, notify() moves the bar, while
 * playStopped() arms an idle timer that playStarted() takes away.
 */
#include "app/editing/TemplatePlayback.h"

#include <cmath>

#include "app/editing/DubPanel.h"
#include "app/editing/FacingArrow.h"
#include "app/editing/TemplateAction.h"
#include "app/editing/TemplateScreen.h"
#include "app/shell/Common.h"
#include "app/shell/LoadingProgress.h"
#include "app/shell/NativeBridge.h"
#include "engine/foundation/Ticker.h"
#include "engine/player/MxSubtitle.h"
#include "engine/rig/MxBundle.h"
#include "engine/rig/MxScene.h"
#include "engine/rig/MxSprite.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/Capabilities.h"
#include "platform/scene/Touch.h"

namespace kestrova::app {

namespace {
using platform::Value;
using tarvine::Editor;
}  // namespace

void TemplatePlayback::showLoading() {
  LoadingProgress::show(a_.player, TEXT_LOADING, nullptr, nullptr, true);
}

void TemplatePlayback::loadBegin() {
  showLoading();
}

void TemplatePlayback::loadError() {
  LoadingProgress::cancel();
  NativeBridge::interactive()->showToastText(TEXT_LOAD_FAILED, 0);
}

void TemplatePlayback::enablePlayback(bool enabled) {
  for (const auto& button : {a_.playBtn, a_.pauseBtn, a_.lastBtn, a_.nextBtn})
    if (button) button->setEnabled(enabled);
}

void TemplatePlayback::showTimes(bool withSlash) {
  auto& p = *a_.player;
  if (a_.curTimeText) a_.curTimeText->setText(p.formatCurrentTime() + (withSlash ? "/" : ""));
  if (a_.totalTimeText) a_.totalTimeText->setText(p.formatTotalTime());
}

void TemplatePlayback::loadComplete() {
  auto& p = *a_.player;
  // One unit of the bar is one unit of the top panel's width, so the maximum must be set again
  // whenever a film opens. Without a top panel the range collapses to zero.
  if (a_.timeline) {
    a_.timeline->setMinimum(0);
    a_.timeline->setMaximum(a_.topPanel ? a_.topPanel->width() : 0);
    a_.timeline->setValue(0);
  }
  showTimes(true);
  // Publishing waits for an edit: sourceComplete() or dubEnded() turns the button on once the
  // player reports one.
  if (a_.publishBtn) a_.publishBtn->setEnabled(false);
  p.setSelected(nullptr);
  enablePlayback(true);
  LoadingProgress::cancel();
  p.gotoAndPlay(0);
  // The panel is reset before it gets its new item, and the sound that gotoAndPlay(0) may have
  // started is stopped first. The item ties the dub to the scene's alias and the step current at
  // this moment.
  if (auto& dub = a_.recordPanel) {
    dub->setVisible(true);
    dub->setEnabled(true);
    dub->reset();
    p.stopSound();
    Value item = Value::map({{"target", Value(p.scene() ? p.scene()->alias().value_or("") : std::string())},
                             {"step", Value(p.currentStep())},
                             {"player", Value(a_.player)}});
    dub->setDataProvider(Value::array({item}));
  }
  a_.logger.info("template film opened, steps", p.stepTotal());
}

void TemplatePlayback::sourceBegin() {
  LoadingProgress::cancel();
  showLoading();
}

void TemplatePlayback::sourceComplete() {
  LoadingProgress::cancel();
  // This only turns the button on. A source finishing without an edit leaves it as it was, whereas
  // dubEnded() sets it both ways.
  if (a_.publishBtn && a_.player && a_.player->hasEdited()) a_.publishBtn->setEnabled(true);
}

void TemplatePlayback::playingEnabled(bool playing) {
  if (a_.playBtn) a_.playBtn->setExists(!playing);
  if (a_.pauseBtn) a_.pauseBtn->setExists(playing);
}

void TemplatePlayback::play() {
  playingEnabled(true);
  a_.player->play();
  a_.onDownSideslip();
}

void TemplatePlayback::pause() {
  auto& p = *a_.player;
  playingEnabled(false);
  p.pause();
  p.flashBodys();
  // A step without length does not slide the panel up.
  if (p.getStepTimeLength(p.currentStep()) > 0) a_.onUpSideslip();
  if (a_.textBtn) {
    const bool empty = !p.subtitle() || p.subtitle()->text().empty();
    a_.textBtn->setText(empty ? TEXT_ADD_LINE : TEXT_CHANGE_LINE);
  }
}

void TemplatePlayback::playStarted() {
  // Takes away the idle reset that playStopped() armed, so it cannot fire in the middle of
  // playback. It has to name the same object and method as the timer did.
  tarvine::Ticker::removeListener(tarvine::Callback(platform::callable_mp(&a_, &TemplateAction::idleNormal)));
  Common::IdleSkeepAwake();
  if (!a_.player) return;
  a_.player->setSelected(nullptr);
  // Sent by hand so that listeners hear of the cleared selection; in notify() this type reopens
  // the content store and unselects without a touch.
  a_.player->dispatchEventWith("notify", false,
                               Value::map({{"type", Value(Editor::NOTIFY_TYPE_UNSELECTED_AUTO)}}));
}

void TemplatePlayback::playStopped() {
  auto& p = *a_.player;
  // An export also stops the film. Going on would arm the timer and could replay the film;
  // recordComplete() arms the timer for that case instead.
  if (p.isPublishing()) return;
  tarvine::Ticker::doOnce(kIdleNormalMs,
                          tarvine::Callback(platform::callable_mp(&a_, &TemplateAction::idleNormal)));
  // Steps count from 0: a film of 5 steps ends on step 4. A film stopping on an earlier step stays
  // there.
  if (p.currentStep() == p.stepTotal() - 1 && p.totalTime() > 1) {
    if (a_.timeline) a_.timeline->setValue(0);
    p.play();
  }
}

void TemplatePlayback::step(int delta) {
  auto& p = *a_.player;
  const int current = p.currentStep();
  // At either end the step is refused and only the buttons are refreshed. With 3 steps, +1 from
  // step 2 meets 2 >= 2 and stays; +1 from step 1 goes to step 2.
  if ((delta < 0 && current <= 0) || (delta > 0 && current >= p.stepTotal() - 1)) {
    nextOrlastEnabled();
    return;
  }
  p.gotoAndStop(current + delta);
  if (a_.timeline) a_.timeline->setValue(a_.position());
  playingEnabled(false);
  a_.onDownSideslip();
  p.flashBodys();
  nextOrlastEnabled();
}

void TemplatePlayback::nextOrlastEnabled() {
  auto& p = *a_.player;
  if (a_.lastBtn) a_.lastBtn->setEnabled(p.currentStep() != 0);
  if (a_.nextBtn) a_.nextBtn->setEnabled(p.currentStep() < p.stepTotal() - 1);
}

void TemplatePlayback::notify(const Value& data) {
  auto& p = *a_.player;
  const std::string type = data.get("type").toString();
  auto object = [&data] { return data.get("object").as<tarvine::MxSprite>(); };
  if (type == tarvine::Player::NOTIFY_TYPE_PLAY_RUNNING) {
    showTimes(false);
    if (a_.timeline && p.totalTime() > 0) {
      // The bar is set to the real position only when the time differs from the last one kept;
      // between such changes it creeps ahead by a small share. With a width of 600 and a total
      // time of 20, each notification adds 600 / 20 / 30 = 1 unit. The enclosing check on the
      // total time also keeps this division from dividing by zero.
      if (p.currentTime() != a_.lastValue) a_.timeline->setValue(a_.position());
      a_.lastValue = static_cast<int32_t>(p.currentTime());
      const double ahead = (a_.topPanel ? a_.topPanel->width() : 0) / p.totalTime() / 30;
      a_.timeline->setValue(a_.timeline->value() + ahead);
    }
    // While a dub records, dubStarted() has switched these buttons off; refreshing them here would
    // let the user change steps mid-recording.
    if (!a_.recordPanel || !a_.recordPanel->isRecording()) nextOrlastEnabled();
  } else if (type == tarvine::Player::NOTIFY_TYPE_STEP_SELECTED) {
    showTimes(false);
  } else if (type == Editor::NOTIFY_TYPE_SELECTED_TOUCH) {
    if (auto o = object()) a_.bundleSeleted(o, true);
  } else if (type == Editor::NOTIFY_TYPE_SELECTED_AUTO) {
    if (auto o = object()) a_.bundleSeleted(o, false);
  } else if (type == Editor::NOTIFY_TYPE_UNSELECTED_AUTO) {
    a_.openContentStore();
    a_.bundleUnseleted(false);
  } else if (type == Editor::NOTIFY_TYPE_UNSELECTED_TOUCH) {
    // The point is kept in a static, so a notification without a touch is tested against the
    // previous one.
    if (auto touch = data.get("touch").as<platform::Touch>())
      TemplateAction::HELPER_POINT = platform::Point(touch->globalX(), touch->globalY());
    auto& input = a_.inputText;
    // A touch inside the visible text field belongs to typing, so the selection and the open panel
    // are left alone.
    if (input && input->exists() && input->visible() && input->stage() &&
        input->hitTest(input->globalToLocal(TemplateAction::HELPER_POINT), false)) {
      if (platform::Capabilities::isDebugger()) platform::trace("touch inputText");
      return;
    }
    a_.openContentStore();
    a_.bundleUnseleted(true);
  } else if (type == Editor::NOTIFY_TYPE_CLONE_SELECTED) {
    auto character = data.get("object").as<tarvine::MxBundle>();
    if (!character) return;
    // The character may be deleted before the delay ends, so the timer holds it weakly and shows
    // no arrow if it has gone.
    std::weak_ptr<tarvine::MxBundle> held = character;
    platform::RunLoop::main().setTimeout(
        FacingArrow::kDelayMs, platform::callable_fn<void()>(&a_, [this, held] {
          auto c = held.lock();
          if (c && a_.player) FacingArrow::show(a_.direction, *a_.player, *c, kArrowLeft, kArrowRight);
        }));
  } else if (type == "notify.materia.request") {
    Value request = data.get("data");
    if (!request.isMap()) return;
    request.set("type", Value(23));
    if (auto screen = a_.external()) screen->requestMaterialHandler(request);
  }
}

void TemplatePlayback::paintBar(unsigned color) {
  if (!a_.timeline) return;
  a_.timeline->setUsedColor(color);
  a_.timeline->setUsedColorOnce(color);
}

void TemplatePlayback::dubStarted() {
  paintBar(kDubbingColor);
  a_.onDownSideslip();
  // Enabling and existing are separate: playingEnabled(true) puts the pause button in the layout,
  // but it stays disabled until dubEnded().
  enablePlayback(false);
  playingEnabled(true);
}

void TemplatePlayback::dubEnded() {
  paintBar(kDubbedColor);
  a_.onDownSideslip();
  enablePlayback(true);
  // With the leave dialog up, the end of a dub must not start the film playing behind it.
  if (!a_.backDialog || !a_.backDialog->isShowing()) {
    a_.player->gotoAndPlay(0);
    playingEnabled(true);
    if (a_.timeline) a_.timeline->setValue(0);
  }
  if (a_.publishBtn) a_.publishBtn->setEnabled(a_.player->hasEdited());
}

void TemplatePlayback::resetPanels() {
  if (auto& dub = a_.recordPanel) {
    dub->setVisible(true);
    dub->setEnabled(false);
  }
  // The line button's panel is hidden and parked at the player's lower edge, or at 0 without a
  // player.
  const double bottom = a_.player ? a_.player->height() : 0;
  if (a_.textBtnPanel) {
    a_.textBtnPanel->setVisible(false);
    a_.textBtnPanel->setY(bottom);
  }
  if (a_.textBtn) a_.textBtn->setEnabled(true);
  if (a_.topPanel) a_.topPanel->setVisible(true);
  if (a_.timeline) {
    a_.timeline->setMinimum(0);
    a_.timeline->setMaximum(a_.topPanel ? a_.topPanel->width() : 0);
    a_.timeline->setValue(0);
  }
  if (a_.curTimeText) a_.curTimeText->setText(TEXT_NO_TIME);
  if (a_.totalTimeText) a_.totalTimeText->setText(TEXT_NO_TIME);
  playingEnabled(true);
  if (a_.controlPanel) {
    a_.controlPanel->setExists(true);
    a_.controlPanel->setVisible(true);
  }
  if (a_.controlPanelLow) a_.controlPanelLow->setExists(false);
  if (a_.backFromActionBar) a_.backFromActionBar->setExists(false);
}

void TemplatePlayback::clearPanels() {
  // The line button comes back with resetPanels(), the playback buttons only with loadComplete().
  for (const auto& button : {a_.playBtn, a_.pauseBtn, a_.lastBtn, a_.nextBtn, a_.textBtn, a_.publishBtn})
    if (button) button->setEnabled(false);
  if (a_.topPanel) a_.topPanel->setVisible(false);
  a_.backToMaterial();
  LoadingProgress::cancel();
  a_.mLoading = nullptr;
  for (const auto& dialog : {a_.backDialog, a_.failDialog})
    if (dialog && dialog->isShowing()) dialog->hide();
}

}  // namespace kestrova::app
