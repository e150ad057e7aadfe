/*
 * Connects the film, the control bars and the timeline of the player layout. initialize hooks the
 * handlers up; after that the player's load, play and notify events drive the buttons, labels and
 * timeline, while taps and drags drive the player. playingEnabled is the common switch: it swaps
 * the play and pause buttons and decides when the bars hide or show. The start and stop listeners
 * also change whether the device may sleep.
 */
#include "app/shell/PlayerAction.h"

#include <algorithm>
#include <cmath>

#include "app/shell/Common.h"
#include "app/shell/NativeBridge.h"
#include "app/shell/PlayerScreen.h"
#include "engine/foundation/Ticker.h"
#include "engine/gesture/GestureManager.h"
#include "engine/gesture/GestureVars.h"
#include "engine/gesture/PanGesture.h"
#include "engine/gesture/TapGesture.h"
#include "engine/gesture/VornGestureEvent.h"
#include "engine/widgets/Loading.h"
#include "engine/widgets/ProgressEvent.h"
#include "platform/core/RunLoop.h"
#include "platform/scene/GlowFilter.h"

namespace kestrova::app {

namespace {
using P = PlayerAction;
}

const platform::ClassInfo& PlayerAction::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<PlayerAction>("PlayerAction", &tarvine::Action::staticClassInfo())
          .field("player", &P::player)
          .field("root", &P::root)
          .field("backBtn", &P::backBtn)
          .field("playBtn", &P::playBtn)
          .field("timeline", &P::timeline)
          .field("durationText", &P::durationText)
          .custom("external", [](const P& a) {
                    // The member is a weak pointer, so it goes through accessors instead of a
                    // plain field; a read gives null once the screen is gone.
                    auto screen = a.external();
                    return screen ? platform::Value(screen) : platform::Value(nullptr);
                  },
                  [](P& a, const platform::Value& v) { a.setExternal(v); })
          .field("progressTimeLabel", &P::progressTimeLabel)
          .field("progressStepLabel", &P::progressStepLabel)
          .field("controlPanel", &P::controlPanel)
          .field("pauseBtn", &P::pauseBtn)
          .field("topPanel", &P::topPanel)
          .field("playerTitle", &P::playerTitle)
          .build();
  return info;
}

PlayerAction::PlayerAction() = default;
PlayerAction::~PlayerAction() = default;

// Only a weak reference stays behind, so the screen must be owned elsewhere, and users of
// external() have to check for null.
void PlayerAction::setExternal(const platform::Value& screen) { external_ = screen.as<PlayerScreen>(); }

void PlayerAction::initialize(const std::shared_ptr<tarvine::IViewControl>& view) {
  tarvine::Action::initialize(view);
  using platform::callable_mp;
  // Each view is checked before it is hooked up, so a layout that lacks one still works with the
  // rest.
  if (player) {
    player->addEventListener(tarvine::Player::EVENT_TYPE_LOAD_BEGIN, callable_mp(this, &P::onPlayerLoadBegin));
    player->addEventListener(tarvine::Player::EVENT_TYPE_LOAD_ERROR, callable_mp(this, &P::onPlayerLoadError));
    player->addEventListener(tarvine::Player::EVENT_TYPE_LOAD_COMPLETE, callable_mp(this, &P::onPlayerLoadComplete));
    // The player's notify handler: the "notify" events it dispatches.
    player->addEventListener("notify", callable_mp(this, &P::onPlayerNotify));
    player->addPlayStopListener(tarvine::Callback(callable_mp(this, &P::onPlayStopComplete)));
    player->addPlayStartListener(tarvine::Callback(callable_mp(this, &P::onPlayStartComplete)));
  }
  if (playBtn) playBtn->setOnTap(callable_mp(this, &P::onPlayBtnTap));
  if (pauseBtn) pauseBtn->setOnTap(callable_mp(this, &P::onPauseBtnTap));
  if (backBtn) backBtn->setOnTap(callable_mp(this, &P::onBackBtnTap));
  if (timeline) {
    timeline->addEventListener(tarvine::ProgressEvent::PROGRESS, callable_mp(this, &P::onTimelineProgress));
    timeline->addEventListener(tarvine::ProgressEvent::PROGRESS_BEGIN, callable_mp(this, &P::onTimelineProgressBegin));
    timeline->addEventListener(tarvine::ProgressEvent::PROGRESS_END, callable_mp(this, &P::onTimelineProgressEnd));
  }
  for (const auto& label : {progressTimeLabel, progressStepLabel})
    if (label) label->setFilter(std::make_shared<platform::GlowFilter>(0x000000, 1, 1));
  if (player) {
    using namespace vornGesture;
    GestureVars vars;
    vars.onTap(std::make_shared<TapGesture>(callable_mp(this, &P::onPlayerTap)));
    vars.onPan(std::make_shared<PanGesture>(callable_mp(this, &P::onPlayerBegan), callable_mp(this, &P::onPlayerChanged),
                                            callable_mp(this, &P::onPlayerEnded)));
    GestureManager::add(player, vars, false);
  }
}

// Hands the gesture's touch to the public handler, which decides whether it counts; an event
// without its gesture manager is ignored.
void PlayerAction::onPlayerTap(vornGesture::VornGestureEvent& event) {
  if (auto gm = event.gm()) onPlayerTouch(gm->getTouch());
}

void PlayerAction::onPlayerTouch(const platform::TouchRef& touch) {
  // Only a finished touch counts, so one tap flips the bars once. Without a film the tap is
  // ignored and the bars stay as they are.
  if (!touch || touch->phase() != platform::TouchPhase::Ended || !player || !player->movie()) return;
  // Each bar flips from its own state: if just one of them is visible, a tap swaps which one it
  // is.
  if (topPanel) topPanel->setExists(!topPanel->exists());
  if (controlPanel) controlPanel->setExists(!controlPanel->exists());
}

// The PanGesture is built from these three handlers; a pan on the film changes nothing in this
// class.
void PlayerAction::onPlayerBegan(vornGesture::VornGestureEvent&) {}
void PlayerAction::onPlayerChanged(vornGesture::VornGestureEvent&) {}
void PlayerAction::onPlayerEnded(vornGesture::VornGestureEvent&) {}

void PlayerAction::onPlayerLoadBegin(platform::Event&) { tarvine::Loading::show(player, TEXT_LOADING); }

void PlayerAction::onPlayerLoadComplete(platform::Event&) {
  if (!player) return;
  if (timeline) {
    timeline->setMinimum(0);
    // Steps count from 0, so the last one is the total less one: a film of 5 steps gives a
    // timeline from 0 to 4.
    timeline->setMaximum(player->stepTotal() - 1);
    timeline->setValue(0);
  }
  // The title comes from the owning screen, so it is left as it was when that screen is gone or
  // the label is not in the layout.
  if (auto screen = external(); screen && playerTitle) playerTitle->setText(screen->title());
  showTime();
  player->gotoAndPlay(0);
  playingEnabled(true);
  tarvine::Loading::cancel();
}

void PlayerAction::onPlayerLoadError(platform::Event&) {
  tarvine::Loading::cancel();
  // If no film is there, playingEnabled returns at once and neither the buttons nor the bars
  // change.
  playingEnabled(false);
  NativeBridge::interactive()->showToastText(TEXT_LOAD_FAILED, 0);
}

// Goes on from where the film stands, unlike goStep, which jumps to a step first.
void PlayerAction::onPlayBtnTap(platform::Event&) {
  playingEnabled(true);
  if (player) player->play();
}

void PlayerAction::onPauseBtnTap(platform::Event&) {
  // The buttons are not swapped here; that happens in onPlayStopComplete, when the player reports
  // the stop.
  if (player) player->pause();
}

void PlayerAction::goStep(int n) {
  playingEnabled(true);
  if (player) player->gotoAndPlay(n);
}

void PlayerAction::onBackBtnTap(platform::Event&) {
  // The locked pointer keeps the screen alive for the length of the call. The null event marks the
  // button as the source, so the screen reports no data.
  if (auto screen = external()) screen->onBack(nullptr);
}

void PlayerAction::playingEnabled(bool enabled) {
  // Without a film there is nothing to control, so no button changes and no hide timer starts.
  if (!player || !player->movie()) return;
  if (playBtn) playBtn->setExists(!enabled);
  if (pauseBtn) pauseBtn->setExists(enabled);
  if (enabled) {
    // A timer of its own for every call: an earlier one is not cancelled.
    auto& loop = platform::RunLoop::main();
    // Timers that have fired are dropped first, so the list holds only pending ones and does not
    // grow with every start. Starts at 0 ms and 600 ms leave two entries, due at 1000 ms and 1600
    // ms.
    std::erase_if(hideTimers_, [&loop](platform::RunLoop::Id id) { return !loop.hasTimer(id); });
    hideTimers_.push_back(loop.setTimeout(kPanelHideMs, platform::callable_mp(this, &P::hidePanels)));
  } else {
    // A stop shows the bars at once, without a timer.
    showPanels(true);
  }
}

void PlayerAction::hidePanels() { showPanels(false); }

bool PlayerAction::panelsHidePending() const {
  const auto& loop = platform::RunLoop::main();
  // The run loop is asked about each id because a fired timer stays in the list until the next
  // start clears it; a list with entries does not by itself mean a hide is pending.
  return std::any_of(hideTimers_.begin(), hideTimers_.end(), [&loop](platform::RunLoop::Id id) { return loop.hasTimer(id); });
}

void PlayerAction::showPanels(bool shown) {
  if (topPanel) topPanel->setExists(shown);
  if (controlPanel) controlPanel->setExists(shown);
}

void PlayerAction::showTime() {
  if (durationText && player) durationText->setText(player->formatCurrentTime() + "/" + player->formatTotalTime());
}

void PlayerAction::onPlayerNotify(platform::Event& event) {
  // A copy: a dispatch from within the handler may reuse the event.
  const platform::Value data = event.data();  // NOLINT(performance-unnecessary-copy-initialization)
  const std::string type = data.get("type").toString();
  // While the film runs only the time text is refreshed; the timeline moves when a step is
  // selected, since its values are steps and not times.
  if (type == tarvine::Player::NOTIFY_TYPE_PLAY_RUNNING) {
    showTime();
  } else if (type == tarvine::Player::NOTIFY_TYPE_STEP_SELECTED) {
    showTime();
    if (timeline) timeline->setValue(data.get("index").toNumber());
  }
}

void PlayerAction::onTimelineProgress(platform::Event& event) {
  // The listener receives the base event type; the cast gives null for an event of another kind,
  // which is then ignored.
  auto* progress = dynamic_cast<tarvine::ProgressEvent*>(&event);
  if (!progress || !player) return;
  // The film moves first, because the time label below reads the player's current time and would
  // otherwise show that of the previous step.
  player->gotoAndStop(static_cast<int>(progress->bytesLoaded));
  if (progressStepLabel) {
    progressStepLabel->setExists(true);
    // Values count from 0 but the label counts from 1. With bytesTotal 4, a bytesLoaded of 3 reads
    // "4" and a bytesLoaded of 4 reads "END".
    progressStepLabel->setText(progress->bytesLoaded == progress->bytesTotal
                                   ? std::string(TEXT_END)
                                   : std::to_string(static_cast<long long>(progress->bytesLoaded) + 1));
  }
  if (progressTimeLabel) {
    progressTimeLabel->setExists(true);
    progressTimeLabel->setText(player->formatCurrentTime());
  }
}

void PlayerAction::onTimelineProgressBegin(platform::Event&) {}

void PlayerAction::onTimelineProgressEnd(platform::Event& event) {
  // The two labels belong to the drag: onTimelineProgress shows them at every move and they go
  // when it ends.
  if (progressTimeLabel) progressTimeLabel->setExists(false);
  if (progressStepLabel) progressStepLabel->setExists(false);
  auto* progress = dynamic_cast<tarvine::ProgressEvent*>(&event);
  // An end event that carries no progress plays from step 0.
  goStep(progress ? static_cast<int>(progress->bytesLoaded) : 0);
}

void PlayerAction::onPlayStartComplete(const platform::ValueList&) {
  // Takes back the sleep permission a recent stop has scheduled: after a stop at 0 ms and a start
  // at 4000 ms, the call due at 10000 ms must not come while the film plays. The callback is built
  // anew, so the removal relies on it matching the one given to doOnce by object and method.
  tarvine::Ticker::removeListener(tarvine::Callback(platform::callable_mp(this, &P::idleNormal)));
  Common::IdleSkeepAwake();
}

void PlayerAction::onPlayStopComplete(const platform::ValueList&) {
  // The delay keeps the device awake over short pauses; a start within it cancels the call.
  tarvine::Ticker::doOnce(kIdleNormalMs, tarvine::Callback(platform::callable_mp(this, &P::idleNormal)));
  playingEnabled(false);
}

// Has the argument list a Callback passes, so that the ticker can call it and onPlayStartComplete
// can name it for removal.
void PlayerAction::idleNormal(const platform::ValueList&) { Common::IdleNormal(); }

}  // namespace kestrova::app
