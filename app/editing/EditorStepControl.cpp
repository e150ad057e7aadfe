/*
 * Turns timeline drags and panel buttons into calls on the player, then brings the thumb, the step
 * panel and the publish button in line with the step that results. Moves to a step end in goStep,
 * which sets the timeline, moves the player, refreshes the controller's tools and shows the panel
 * again. The views, the hide timer's id and the scratch points all live in the controller behind
 * a_, so this class keeps no state of its own. Edits that change the step count must update the
 * timeline's maximum before the panel is shown, because the panel compares the two.
 */
#include "app/editing/EditorStepControl.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/editing/EditorPortraitAction.h"
#include "app/shell/Common.h"
#include "engine/foundation/Ticker.h"
#include "engine/layout/Dimen.h"
#include "engine/player/Cover.h"
#include "engine/widgets/ProgressEvent.h"
#include "platform/core/RunLoop.h"

namespace kestrova::app {

namespace {
using platform::Value;
}

void EditorStepControl::goStep(int step, bool unselect) {
  auto& p = *a_.player;
  if (a_.timeline) {
    // The changed mark is cleared before the player moves and the tools refresh, so a mark set by
    // those later calls is not wiped here.
    a_.timeline->setValue(step);
    a_.timeline->setChanged(false);
  }
  p.gotoStep(step);
  a_.freshEditorState();
  if (unselect) {
    // The selection goes first, so a listener that looks it up while handling the notify finds
    // none.
    p.setSelected(nullptr);
    p.dispatchEventWith("notify", false, Value::map({{"type", Value(tarvine::Editor::NOTIFY_TYPE_UNSELECTED_AUTO)}}));
  }
  a_.timelineControlVisible(step, true);
}

// The 0 is a filler: with visible false the step is not read.
void EditorStepControl::progressBegin() {
  a_.timelineControlVisible(0, false);
  if (a_.timeline) a_.timeline->setChanged(false);
}

// The position is cut down to a whole step and shown one-based: 2.7 stops the film at step 2 and
// reads "3". The time label is filled last, because its text comes from the position the player
// has just moved to.
void EditorStepControl::progress(double value, double total) {
  auto& p = *a_.player;
  p.gotoAndStop(static_cast<int>(value));
  if (a_.progressTimeLabel) a_.progressTimeLabel->setExists(true);
  if (a_.progressStepLabel) {
    a_.progressStepLabel->setExists(true);
    a_.progressStepLabel->setText(value == total ? std::string(TEXT_LAST)
                                                 : std::to_string(static_cast<long long>(value) + 1));
  }
  if (a_.progressTimeLabel) a_.progressTimeLabel->setText(p.formatCurrentTime());
}

// Cuts the value the same way as progress does, so the step opened is the one last previewed.
void EditorStepControl::progressEnd(double value) {
  if (a_.progressTimeLabel) a_.progressTimeLabel->setExists(false);
  if (a_.progressStepLabel) a_.progressStepLabel->setExists(false);
  a_.goStep(static_cast<int>(value), true);
}

void EditorStepControl::hidePanel() {
  if (a_.timelineControlPan) a_.timelineControlPan->setExists(false);
}

// Hiding leaves a pending timer alone: it either hides a hidden panel again or is replaced by the
// next show.
void EditorStepControl::timelineControlVisible(int step, bool visible) {
  if (!a_.timelineControlPan) return;
  auto& pan = *a_.timelineControlPan;
  pan.setExists(visible);
  if (!visible) return;
  platform::RunLoop& loop = platform::RunLoop::main();
  // Without this the earlier timer would cut the new show short: shown at 0 and again at 1500 ms,
  // the panel would vanish at 2000 instead of 3500.
  if (a_.timelineControlTimer != 0) {
    loop.clearTimer(a_.timelineControlTimer);
    a_.timelineControlTimer = 0;
  }
  a_.timelineControlTimer = loop.setTimeout(kPanelHideMs, platform::callable_fn<void()>(&a_, [this] {
                                              // The id is zeroed once the timer has fired, so the
                                              // next show does not clear a spent one.
                                              a_.timelineControlTimer = 0;
                                              hidePanel();
                                            }));
  const size_t copied = a_.player ? a_.player->cacheScriptItems().size() : 0;
  double width = pan.paddingLeft() + pan.paddingRight();
  int shown = 0;
  // Width is added for offered buttons alone, so the panel shrinks to what it shows.
  auto offer = [&](const std::shared_ptr<tarvine::Button>& button, bool on) {
    if (!button) return;
    button->setExists(on);
    button->setEnabled(on);
    if (on) {
      width += button->width();
      ++shown;
    }
  };
  offer(a_.insertStepBtn, true);
  // The timeline's maximum is the last step's index. With no timeline neither delete nor copy is
  // offered.
  const bool notLast = a_.timeline && a_.timeline->maximum() != step;
  offer(a_.deleteStepBtn, notLast);
  offer(a_.copyStepBtn, notLast);
  offer(a_.pasteStepBtn, copied > 0);
  // Gaps lie between buttons: three of 40 with gap 10 and paddings of 5 give 10 + 120 + 20 = 150.
  if (shown > 1) width += pan.gap() * (shown - 1);
  pan.setWidth(width);
  pan.updateDisplayList();
  placePanel();
}

// Needs the panel to exist, which its caller has checked. Subtracting the parent's global origin
// from the thumb's gives the thumb's offset inside the parent.
void EditorStepControl::placePanel() {
  auto& pan = *a_.timelineControlPan;
  auto thumb = a_.timeline ? a_.timeline->buoySkin() : nullptr;
  auto* parent = pan.parent();
  if (!thumb || !parent) return;
  a_.tmpPoint = platform::Point(0, 0);
  a_.resultPoint = thumb->localToGlobal(a_.tmpPoint);
  a_.tmpPoint2 = platform::Point(0, 0);
  a_.resultPoint2 = parent->localToGlobal(a_.tmpPoint2);
  const double dx = a_.resultPoint.x - a_.resultPoint2.x;
  const double dy = a_.resultPoint.y - a_.resultPoint2.y;
  // An unset hump is NaN and would turn the whole y into NaN.
  const double hump = std::isnan(pan.hump()) ? 0 : pan.hump();
  pan.setY(dy - pan.height() - pan.gap() - hump - kPanelLift * tarvine::Dimen::adaptiveScale);
  // With dx 10, a thumb of 20 and a panel of 100, x is 10 + 10 - 50 = -30 and becomes 0. A panel
  // as wide as the area or wider is not clamped, since std::clamp needs its lower bound not above
  // the upper.
  double x = dx + thumb->width() * 0.5 - pan.width() * 0.5;
  // Centred over the thumb, but never pushed past the screen's edges: near
  // the first or last step the panel stops at the edge, still above the thumb.
  if (auto* area = dynamic_cast<tarvine::ViewControl*>(parent); area && area->width() > pan.width())
    x = std::clamp(x, 0.0, area->width() - pan.width());
  pan.setX(x);
}

void EditorStepControl::insert() {
  auto& p = *a_.player;
  const int v = p.currentStep();
  if (v < 0 || v >= p.stepTotal()) return;
  const int r = p.insertStep(v);
  if (r == -1) return;
  if (a_.timeline) {
    // The range grows before the value is set, so a new last index already fits.
    a_.timeline->setMaximum(p.stepTotal() - 1);
    a_.timeline->setValue(r);
  }
  a_.goStep(r, true);
  p.save();
  a_.logger.info("step inserted", r, "steps", p.stepTotal());
}

// The same index is opened afterwards, now holding the step that followed. With 5 steps, 0 to 3
// can be deleted, so a follower exists.
void EditorStepControl::deleteStep() {
  auto& p = *a_.player;
  const int v = p.currentStep();
  if (v < 0 || v >= p.stepTotal() - 1) return;
  p.deleteStep(v);
  p.save();
  if (a_.publishBtn) a_.publishBtn->setEnabled(p.totalTime() > 0);
  if (a_.timeline) a_.timeline->setMaximum(p.stepTotal() - 1);
  a_.goStep(v, true);
  a_.logger.info("step deleted", v, "steps", p.stepTotal());
}

void EditorStepControl::copy() {
  auto& p = *a_.player;
  const int v = p.currentStep();
  if (v == -1 || v >= p.stepTotal() - 1) return;
  const int r = p.copyStep(v);
  if (r == -1) return;
  // Showing the panel again re-reads the player's copied items, which decides whether paste is
  // offered. The film is unchanged, so nothing is saved.
  a_.timelineControlVisible(r, true);
  a_.logger.info("step copied", v);
}

// Unlike copy, this is allowed on the last, empty step. It moves the player directly instead of
// through goStep, so no unselect notify is sent from here.
void EditorStepControl::paste() {
  auto& p = *a_.player;
  const int v = p.currentStep();
  if (v < 0 || v >= p.stepTotal()) return;
  const int r = p.pasteStep(v);
  if (r == -1) return;
  if (a_.timeline) {
    a_.timeline->setMaximum(p.stepTotal() - 1);
    a_.timeline->setValue(r);
  }
  p.gotoStep(r);
  a_.timelineControlVisible(r, true);
  p.save();
  a_.logger.info("step pasted", r, "steps", p.stepTotal());
}

void EditorStepControl::confirm() {
  auto& p = *a_.player;
  hidePanel();
  a_.save();
  a_.logger.info("step confirmed", p.currentStep(), "steps", p.stepTotal());
  // Step 0 is the one the preview is made from, and it is saved by then. Below, confirming step
  // stepMax - 1 moves on to stepMax with the selection kept, while another step is reopened and
  // unselected.
  if (p.currentStep() == 0) a_.createPreview();
  if (p.currentStep() != p.stepMax() - 1)
    a_.goStep(p.currentStep(), true);
  else
    a_.goStep(p.stepMax(), false);
  a_.sendOnRoot(EditorPortraitAction::EVENT_HIDE_RECORD_PANEL);
}

// An open step with the updated status is played alone, as a section that starts and ends on it;
// otherwise playback is handed to play() and the selection dropped.
void EditorStepControl::play() {
  auto& p = *a_.player;
  a_.logger.info("play from step", p.currentStep());
  if (p.currentStepStatus() == kStatusUpdated) {
    p.playSection(p.currentStep(), p.currentStep());
  } else {
    p.play();
    p.setSelected(nullptr);
  }
}

void EditorStepControl::playStarted() {
  auto& p = *a_.player;
  // A stop less than 10 s ago has left this call pending, and it would end the keep-awake state in
  // the middle of the film.
  tarvine::Ticker::removeListener(tarvine::Callback(platform::callable_mp(&a_, &EditorPortraitAction::idleNormal)));
  Common::IdleSkeepAwake();
  if (!p.isPreview() && a_.materialGroup) tarvine::Cover::show(a_.materialGroup);
  p.setSelected(nullptr);
  p.dispatchEventWith("notify", false, Value::map({{"type", Value(tarvine::Editor::NOTIFY_TYPE_UNSELECTED_AUTO)}}));
  a_.freshEditorState();
}

void EditorStepControl::playStopped() {
  auto& p = *a_.player;
  // During publishing the cover stays up and the idle countdown is not started.
  if (p.isPublishing()) return;
  a_.freshEditorState();
  tarvine::Cover::cancel();
  tarvine::Ticker::doOnce(kIdleNormalMs,
                          tarvine::Callback(platform::callable_mp(&a_, &EditorPortraitAction::idleNormal)));
}

}  // namespace kestrova::app
