/*
 * Loads a film, turns its play script into a flat statement list plus the indexes of its step
 * statements, and plays those steps one after another. A load builds the film root, fills the
 * script context and evaluates the script; play controls then choose a current and a target step.
 * Step changes travel as events through one queue into handle(), which moves the phase and enters
 * the next step. Each frame updates and draws the film, advances film time and then checks whether
 * the step's length has passed. The context map, the step indexes and the audio player are shared
 * by these paths, and clear() takes them down in a fixed order.
 */
#include "engine/player/Player.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/assets/AssetManager.h"
#include "engine/assets/AudioPlayer.h"
#include "engine/foundation/Errors.h"
#include "engine/foundation/EventType.h"
#include "engine/foundation/ScriptEvalError.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/Ticker.h"
#include "engine/model/ConfigInfo.h"
#include "engine/player/AliasType.h"
#include "engine/player/FilmSoundList.h"
#include "engine/player/Movie.h"
#include "engine/player/MxSubtitle.h"
#include "engine/player/Screenplay.h"
#include "engine/player/StatementRunner.h"
#include "engine/player/StepItemInfo.h"
#include "engine/player/StepStage.h"
#include "engine/rig/MxBundle.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxScene.h"
#include "engine/widgets/Loading.h"
#include "platform/core/MethodBind.h"
#include "platform/scene/GlowFilter.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/Sprite.h"

namespace tarvine {

using platform::Value;
using platform::ValueList;

namespace {

// Not a number marks a size or flash value that has not been set yet. The stage sizes get theirs
// in initMovie() and the flash values in flashBodys().
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
// Film time compared with a step's end allows for the sum of frame steps.
constexpr double kTimeEpsilon = 1e-9;

// An absent text becomes null, while a text that is present but empty stays a string, so scripts
// can tell the two apart.
Value textValue(const Text& t) { return t ? Value(*t) : Value(nullptr); }

}  // namespace

// Describes the player to scripts. A property given nullptr in place of a setter has no way to be
// written, and the two callbacks have no getter because setting one adds an event listener.
const platform::ClassInfo& Player::staticClassInfo() {
  using P = Player;
  // A function-local static is built on the first call and shared afterwards, so the parent's
  // class info is asked for only when it is first needed.
  static const auto info =
      platform::ClassBuilder<P>("Player", &Group::staticClassInfo())
          .custom("currentStep", [](const P& p) { return Value(p.currentStep()); }, nullptr)
          .custom("targetStep", [](const P& p) { return Value(p.targetStep()); }, nullptr)
          .custom("stepTotal", [](const P& p) { return Value(p.stepTotal()); }, nullptr)
          .custom("stepMax", [](const P& p) { return Value(p.stepMax()); }, nullptr)
          .custom("totalTime", [](const P& p) { return Value(p.totalTime()); }, nullptr)
          .custom("currentTime", [](const P& p) { return Value(p.currentTime()); },
                  [](P& p, const Value& v) { p.setCurrentTime(v.toNumber()); })
          .custom("isPlaying", [](const P& p) { return Value(p.isPlaying()); }, nullptr)
          .custom("subtitleVisible", [](const P& p) { return Value(p.subtitleVisible()); },
                  [](P& p, const Value& v) { p.setSubtitleVisible(v.truthy()); })
          .custom("scriptId", [](const P& p) { return textValue(p.scriptId()); },
                  [](P& p, const Value& v) { p.setScriptId(v.isNullish() ? Text() : Text(v.toString())); })
          .custom("onLoadComplete", nullptr, [](P& p, const Value& v) { p.setOnLoadComplete(v); })
          .custom("onNotify", nullptr, [](P& p, const Value& v) { p.setOnNotify(v); })
          .method("play", platform::bindMethod(&P::play))
          .method("gotoAndPlay", platform::bindMethod(&P::gotoAndPlay))
          .method("gotoStep", platform::bindMethod(&P::gotoStep))
          .method("gotoAndStop", platform::bindMethod(&P::gotoAndStop))
          .method("playTo", platform::bindMethod(&P::playTo))
          .method("stopToCurrentStep", platform::bindMethod(&P::stopToCurrentStep))
          .method("pause", platform::bindMethod(&P::pause))
          .method("resume", platform::bindMethod(&P::resume))
          .method("silent", platform::bindMethod(&P::silent))
          .method("calcStepFireTime", platform::bindMethod(&P::calcStepFireTime))
          .method("getStepTimeLength", platform::bindMethod(&P::getStepTimeLength))
          .method("setLogoVariables", platform::bindMethod(&P::setLogoVariables))
          .build();
  return info;
}

// ---------------------------------------------------------------- construction

Player::Player()
    : _scriptStageWidth(kNoValue),
      _scriptStageHeight(kNoValue),
      _scriptImagePixel(kNoValue),
      mFlashAlpha(kNoValue),
      mFlashTimes(kNoValue),
      mFlashDuring(kNoValue) {
  // Without a current scene graph the assets are loaded for a scale of 1.
  platform::SceneGraph* graph = platform::SceneGraph::current();
  mAssetManager = std::make_shared<AssetManager>(graph ? graph->contentScaleFactor() : 1.0, false, false);
  _steps.clear();
  // The player's own map is remembered beside the active context. A layout may replace the context
  // with its own map, and the destructor and clear() compare the two to decide whether they may
  // empty it.
  ownContext_ = Value::map();
  setContext(ownContext_);
  mCurrentStep = -1;
  _execStack = std::make_shared<ScriptItems>();
  _subtitleVisible = true;
  runner_ = std::make_unique<StatementRunner>(static_cast<StatementHost&>(*this), logger);
  // The end of every action and timed move reaches the player as this event.
  addInternalListener(EventType::TYPE_ANIM_COMPLETE, ownListener(&Player::onStepComplete));
}

Player::~Player() {
  // A map that came from elsewhere is left alone here, since its owner may still be using it.
  if (context().sameReference(ownContext_)) releaseContext(ownContext_);
}

// Empties a context map. Its values can refer back to the map's owner, as the player entry set by
// initMovie() does, so dropping the map alone could leave them keeping each other alive. Anything
// that is not a map is ignored.
void Player::releaseContext(const Value& scope) {
  if (!scope.isMap()) return;
  Value map = scope;  // the same shared map
  ValueList held;
  // Each value is moved into the held list before its key is removed, so no value is destroyed
  // during this loop.
  for (const auto& key : map.keys()) {
    held.push_back(map.get(key));
    map.remove(key);
  }
  // The map is empty before the first entry is released, so nothing that
  // ends here meets it half emptied.
  held.clear();
}

void Player::initialize() {
  // setSelected() puts this one filter on whichever sprite is selected, so initialize() has to run
  // before a selection can glow.
  mSelectedFilter = std::make_shared<platform::GlowFilter>(0xFF0000, 1.0, 1.0);
}

void Player::dispose() {
  clear();
  Group::dispose();
}

// ---------------------------------------------------------------- loading

void Player::loadRemote(const Text& id, const Text& url, const Value& header) {
  // The id is kept here as well as in the screenplay, because scriptId() falls back to it when
  // there is no screenplay.
  _scriptId = id;
  _scriptUrl = url;
  if (mScreenplay) {
    mScreenplay->dispose();
    mScreenplay.reset();
  }
  _requestHeaders = header;
  mScreenplay = std::make_shared<Screenplay>(id, url, header, mAssetManager);
  // The film counts as closed until announceLoadComplete() runs, which is after the script has
  // been evaluated and not merely when the data arrives.
  filmOpen_ = false;
  mScreenplay->loadRemote(platform::callable_mp(this, &Player::onLoadRemoteComplete));
  dispatchEventWith(EVENT_TYPE_LOAD_BEGIN, false, Value(nullptr));
}

// A result of 0 means success. The screenplay is checked too, since clear() may have dropped it
// while the request was under way.
void Player::onLoadRemoteComplete(int result) {
  if (result != 0 || !mScreenplay) {
    dispatchEventWith(EVENT_TYPE_LOAD_ERROR, false, Value(nullptr));
    return;
  }
  mTotalTime = mScreenplay->totalTime();
  mCurrentTime = 0;
  // The film root comes before eval(), so the script section is compiled against a context that
  // already holds the player, the camera and the subtitle.
  initMovie();
  _playScript = std::make_shared<PlayScript>();
  if (!_playScript->parseScript(mScreenplay->content().value_or(""))) {
    // A film whose play script cannot be read is not announced as loaded.
    logger.error(Errors::ERROR_EVAL_ACTIONSCRIPT_ID, "play script of film", textValue(scriptId()),
                 "cannot be read:", _playScript->parseError());
    dispatchEventWith(EVENT_TYPE_LOAD_ERROR, false, Value(nullptr));
    return;
  }
  eval(_playScript);
  // The announcement is left to the ticker, so listeners hear of the film after this callback has
  // returned.
  Ticker::doOnce(100, platform::callable_fn<void(const ValueList&)>(this, [this](const ValueList&) {
                   announceLoadComplete();
                 }));
}

void Player::announceLoadComplete() {
  // The player may have been disposed between the scheduling of this call and now.
  if (isDispose()) return;
  filmOpen_ = true;
  dispatchEventWith(EVENT_TYPE_LOAD_COMPLETE, false, Value(nullptr));
}

void Player::setOnLoadComplete(const Value& callback) { addEvent(EVENT_TYPE_LOAD_COMPLETE, callback); }

void Player::setOnNotify(const Value& callback) { addEvent(EventType::TYPE_NOTIFY, callback); }

Text Player::scriptId() const {
  if (mScreenplay) return mScreenplay->id();
  return _scriptId;
}

// Takes the film root off the stage and destroys it. The member is emptied first and a local
// reference keeps the object alive, so code reached during the teardown finds no film root instead
// of a half-dismantled one.
void Player::dropMovie() {
  if (!_movie) return;
  MovieRef movie = std::move(_movie);
  _movie.reset();
  movie->reset();
  if (const auto& display = movie->display()) {
    // The display is removed only while this player is still its parent, as it may have been moved
    // or taken off already.
    if (display->parent() == this) removeChild(display.get());
    display->dispose();
  }
  movie->destroy(true);
}

void Player::initMovie() {
  // These three describe the space the script's coordinates are written in. updateDisplayList()
  // divides by them, so they must be set before it is called below.
  _scriptStageWidth = 854;
  _scriptStageHeight = 480;
  _scriptImagePixel = 600;
  // A film root built earlier (a second load without clear) leaves first.
  dropMovie();
  _movie = MxBasic::create<Movie>(mAssetManager);
  _movie->setLogoTexture(_logoTexture);
  _movie->setLogoVisible(mLogoVisible);
  _camera = _movie->camera();
  _camera->setAlias(std::string(OBJECT_NAME_CAMERA));
  _subtitle = _movie->subtitle();
  _movie->setContext(context());
  // The film goes directly above the background when there is one, and otherwise to the very
  // bottom, so other children stay in front of it.
  int index = background() ? getChildIndex(background().get()) + 1 : 0;
  addChildAt(_movie->display(), index);
  updateDisplayList();
  // A clear() before this load has paused the engine, and the clock's frames stand still while it
  // is paused. Resuming one frame later lets the new film move, and handle() restarts play if the
  // pause had interrupted it.
  Ticker::doFrameOnce(1, platform::callable_fn<void(const ValueList&)>(this, [this](const ValueList&) { resume(); }));
  Value self(std::static_pointer_cast<Player>(shared_from_this()));
  Value scope = context();
  scope.set(OBJECT_NAME_PLAYER, self);
  scope.set(OBJECT_NAME_CAMERA, Value(_camera));
  scope.set(OBJECT_NAME_SUBTITLE, Value(_subtitle));
  // This gives the camera a link back to the player. clear() sets it to null again because the
  // camera can outlive the film.
  _camera->setConstraintValue(CONSTRAINT_REGISTER_PLAYER, self);
}

// Functions are defined before any statement is made available to run, so statements can call
// them. A failing section is logged and the statements are still loaded.
void Player::eval(const std::shared_ptr<PlayScript>& script) {
  if (!script) return;
  std::string section = script->actionScript().toString();
  if (!section.empty()) {
    // The film's own functions, compiled in the film's heap; a section that
    // fails leaves the film without them.
    try {
      Value scope = context();
      runner_->defineFunctions(section, scope);
    } catch (const std::exception& e) {
      logger.error(Errors::ERROR_EVAL_ACTIONSCRIPT_ID, "script section of film", textValue(scriptId()),
                   "refused:", std::string(e.what()));
    }
  }
  // The step list holds indexes into this stack, so the two must be replaced together.
  _execStack->reset(script->loadStack());
  _steps = script->steps();
  updateAudio(getDub());
  updateBgMusic(getBGMusic());
}

void Player::updateDisplayList() {
  if (_movie) {
    // Scales the stage to the configured image resolution, then scales the display back so that
    // the ratio cancels out. With imagePixel 1200, r is 2 and the 854 by 480 stage becomes 1708 by
    // 960. In a 1280 by 720 player the smaller fit is 1280 / 854, about 1.499, so the scale is
    // about 0.749 and the film appears 1280 wide.
    double r = ConfigInfo::instance()->imagePixel / _scriptImagePixel;
    _movie->setWidth(r * _scriptStageWidth);
    _movie->setHeight(r * _scriptStageHeight);
    _movie->setScale(std::min(width() / _scriptStageWidth, height() / _scriptStageHeight) / r);
    _movie->setX(width() * 0.5 - _movie->width() * 0.5);
    _movie->setY(height() * 0.5 - _movie->height() * 0.5);
    if (auto* sprite = dynamic_cast<platform::Sprite*>(_movie->display().get()))
      sprite->setClipRect(platform::Rectangle(0, 0, _movie->width(), _movie->height()));
  }
  for (int i = _movie ? 1 : 0; i < length(); ++i) {
    auto* child = dynamic_cast<ViewControl*>(getChildAt(i).get());
    if (!child || !child->exists()) continue;
    // A percentage of 0 means the child keeps its own size. At 50 percent in a player 480 high,
    // the child becomes 240 high.
    if (child->percentHeight() > 0) child->setHeight(height() * child->percentHeight() * 0.01);
    if (child->percentWidth() > 0) child->setWidth(width() * child->percentWidth() * 0.01);
    child->invalidate();
  }
}

// Returns the player to the state before a load. Play is paused first, while the screenplay, the
// sounds and the scene still exist, because leaving play stops sound and calls listeners.
void Player::clear() {
  filmOpen_ = false;
  pause();
  if (mScreenplay) {
    mScreenplay->dispose();
    mScreenplay.reset();
  }
  if (mAudioPlayer) {
    mAudioPlayer->dispose();
    mAudioPlayer.reset();
  }
  if (mVideoHelper) {
    mVideoHelper->clear();
    mVideoHelper.reset();
  }
  _scriptId.reset();
  _scriptUrl.reset();
  _requestHeaders = Value(nullptr);
  if (_playScript) {
    _playScript->clear();
    _playScript.reset();
  }
  _steps.clear();
  _execStack->clear();
  // The steps are already empty at this point, so the clamping in legitimizeStep() works against
  // an empty film.
  setCurrentStep(0);
  setTargetStep(0);
  // The old film's map is emptied once its film root has gone (below), when
  // it is the player's own: a layout that built the player hands it the
  // layout's map, which the layout still uses and empties when disposed.
  Value filmContext = context();
  // This has to be decided before the next line replaces the own map, after which the old context
  // could no longer be recognised.
  const bool ownFilmContext = filmContext.sameReference(ownContext_);
  ownContext_ = Value::map();
  setContext(ownContext_);
  mCurrentStack.reset();
  if (_camera) {
    _camera->reset();
    // The camera outlives the film: it must not keep this player.
    _camera->setConstraintValue(CONSTRAINT_REGISTER_PLAYER, Value(nullptr));
    _camera.reset();
  }
  if (_subtitle) {
    _subtitle->reset();
    _subtitle.reset();
  }
  mTotalTime = 0;
  mCurrentTime = 0;
  // The audio player has gone by now, but the scene and its bundles can still be sounding. They
  // are reached through the film root, so this comes before dropMovie().
  stopSound();
  // A flash still running would go on changing the filters of bodies that belong to the old film.
  Ticker::removeListener(platform::callable_mp(this, &Player::onFlashFrame));
  mFlashBodys.clear();
  dropMovie();
  if (ownFilmContext) releaseContext(filmContext);
  Loading::cancel();
  mAssetManager->cancel();
  mAssetManager->clear();
}

// ---------------------------------------------------------------- play controls

void Player::play() {
  // From the last step play starts over, and from any other step it restarts that step. With five
  // steps, current step 4 leads to 0 and current step 2 leads to 2.
  if (mCurrentStep == stepTotal() - 1)
    gotoAndPlay(0);
  else
    gotoAndPlay(mCurrentStep);
}

void Player::gotoAndPlay(int index) {
  setCurrentStep(index);
  setTargetStep(stepMax());
  // handle() reads this flag at a pause. Outside preview, a later resume plays on to the end
  // rather than to the target.
  mIsPreview = false;
  doPlay();
}

// Plays a single step as a preview by making it both start and target. The last step is shown
// still instead.
void Player::gotoStep(int index) {
  if (index == stepMax()) {
    gotoAndStop(index);
    return;
  }
  setCurrentStep(index);
  setTargetStep(index);
  mIsPreview = true;
  doPlay();
}

// Plays from the current step up to the given one. A target behind the current step starts
// nothing, because doPlay() returns early.
void Player::playTo(int step) {
  setTargetStep(step);
  mIsPreview = true;
  doPlay();
}

// Lets the running step finish. When it is over, doNext() finds no step left before the target and
// ends play.
void Player::stopToCurrentStep() { setTargetStep(mCurrentStep); }

// Shows a step's stage without playing it. Only the statements made from the step record run, and
// the statements written after the step in the script do not.
void Player::gotoAndStop(int p) {
  setCurrentStep(p);
  // Shown still: play stops, and the engine is neither paused nor ended.
  handle(StepEvent::Show);
  clearScene();
  PlayScriptItemRef s = stepStatement(p);
  if (!s) return;
  mCurrentTime = calcStepFireTime(p);
  PlayScriptItemList list = parseStepInfo(s, true);
  dispatchNotify(Value::map({{"type", Value(NOTIFY_TYPE_STEP_SELECTED)}, {"index", Value(mCurrentStep)}}));
  fireScriptItem(std::make_shared<ScriptItems>(std::make_shared<PlayScriptItemList>(std::move(list))));
}

void Player::pause() { post(StepEvent::Pause); }

void Player::resume() { post(StepEvent::Resume); }

// A step lasts as long as the delay written on the step statement after it. With step delays 0, 2
// and 3 the lengths are 2, 3 and 0, since nothing follows the last step.
double Player::getStepTimeLength(int index) {
  int k = legitimizeStep(index);
  if (k >= stepMax()) return 0;
  PlayScriptItemRef s = _execStack->getItemByIndex(_steps[static_cast<size_t>(k) + 1]);
  return s ? s->delay : 0;
}

// Adds up the lengths of the steps before the given one. Lengths 2, 3 and 0 give fire times 0, 2
// and 5. The first step fires at 0 whatever delay its own statement carries.
double Player::calcStepFireTime(int index) {
  double t = 0;
  for (int i = legitimizeStep(index) - 1; i >= 0; --i) t += getStepTimeLength(i);
  if (index > stepMax()) t += getStepTimeLength(stepMax());
  return t;
}

// ---------------------------------------------------------------- step engine

void Player::setCurrentStep(int value) { mCurrentStep = legitimizeStep(value); }

void Player::setTargetStep(int value) { mTargetStep = legitimizeStep(value); }

// Clamps to the range from 0 to stepMax(). With stepMax() at 4, -3 becomes 0 and 9 becomes 4. The
// upper bound is applied last, so a negative stepMax() gives a negative result, which doPlay()
// checks for.
int Player::legitimizeStep(int value) const {
  int v = std::max(value, 0);
  return std::min(v, stepMax());
}

void Player::doPlay() {
  if (mTargetStep < mCurrentStep) return;
  // A film without steps has nothing to enter.
  if (stepTotal() == 0 || mCurrentStep < 0) return;
  // Handled at once and not queued, because playStep() below asks whether the engine is playing.
  handle(StepEvent::Play);
  mPlayStartListener.trigger();
  double t = calcStepFireTime(mCurrentStep);
  // The voice-over starts at the step's place in film time, so it lines up when play begins in the
  // middle.
  if (mAudioPlayer) mAudioPlayer->play(t);
  playStep(mCurrentStep);
}

// Enters one step: clears what the last one left running, tells the listeners, runs the statements
// and then queues the events that can end the step.
void Player::playStep(int index) {
  mCurrentStep = index;
  clearScene();
  mStepStartListeners.trigger({Value(mCurrentStep)});
  std::shared_ptr<ScriptItems> list = getStepStack(mCurrentStep);
  if (!list) {
    // Nothing to run: the step waits for its length.
    if (state_.isPlaying()) {
      handle(StepEvent::Play);
      post(StepEvent::StatementsRun);
    }
    return;
  }
  // Film time is set to the exact fire time, so small errors added up over earlier frames are not
  // carried into this step.
  mCurrentTime = calcStepFireTime(mCurrentStep);
  // A step entered while stopped (by a subclass) only shows its stage.
  if (state_.isPlaying()) handle(StepEvent::Play);
  fireScriptItem(list);
  dispatchNotify(Value::map({{"type", Value(NOTIFY_TYPE_STEP_SELECTED)}, {"index", Value(mCurrentStep)}}));
  // The statements have run; the step ends now if an action they started
  // has ended and nothing plays any more, or if its length is 0.
  const bool stageIdle = !(_movie && _movie->isPlaying());
  stepEvents_.push(stageIdle ? StepEvent::StatementsRunStageIdle : StepEvent::StatementsRun);
  // checkStepLength() ignores steps of length 0, so their end is reported here. The last step is
  // one of them.
  if (getStepTimeLength(mCurrentStep) == 0) stepEvents_.push(StepEvent::LengthPassed);
  // When this step was entered from a running drain, this call returns at once and the outer loop
  // takes the events. A row of steps without length therefore advances in a loop and does not nest
  // calls ever deeper.
  drainStepEvents();
}

// One ended action does not end the step by itself. The event tells the engine whether anything is
// still playing on the stage.
void Player::onStepComplete(platform::Event&) {
  post(_movie && _movie->isPlaying() ? StepEvent::ActionEnded : StepEvent::ActionEndedStageIdle);
}

// Ends a step whose time has passed, but only in the phase that waits for it and only once the
// stage is idle. If something still plays, the next frame asks again.
void Player::checkStepLength() {
  if (state_.phase() != StepEngineState::Phase::WaitingStepEnd || mCurrentStep < 0 || mCurrentStep >= stepTotal())
    return;
  double length = getStepTimeLength(mCurrentStep);
  if (!(length > 0)) return;
  // A step fired at 2 with length 3 ends at 5. Frame times that add up to 4.9999999999 already
  // count as 5 and do not cost another frame.
  if (mCurrentTime + kTimeEpsilon < calcStepFireTime(mCurrentStep) + length) return;
  if (_movie && _movie->isPlaying()) return;
  post(StepEvent::LengthPassed);
}

// Decides what follows a finished step. With target 3, the end of step 2 queues step 3, while the
// end of step 3 stops play without calling the step-over listeners.
void Player::doNext() {
  int c = mCurrentStep;
  if (mTargetStep < c + 1) {
    handle(StepEvent::TargetReached);
    return;
  }
  mStepOverListeners.trigger({Value(c)});
  // After what the listeners asked for (a stop they queued comes first).
  stepEvents_.push(StepEvent::NextStep);
}

void Player::doStop() { post(StepEvent::Stop); }

// Events posted while another is being handled wait their turn, so each one meets a settled phase.
void Player::post(StepEvent event) {
  stepEvents_.push(event);
  drainStepEvents();
}

void Player::drainStepEvents() {
  // Only the outermost call drains. It also takes the events that are queued while it runs.
  if (stepEvents_.isDraining()) return;
  // A listener may let go of the last other owner while the events run.
  const auto keep = weak_from_this().lock();
  stepEvents_.drain([this](StepEvent event) { handle(event); });
}

// The one place where the phase changes. Sound stops before the change and the stop listeners are
// called after it, so they see an engine that is no longer playing.
void Player::handle(StepEvent event) {
  using Phase = StepEngineState::Phase;
  // Recorded before the phase moves, since afterwards the engine could not tell whether play had
  // been running.
  if (event == StepEvent::Pause) state_.interrupt(state_.isPlaying(), mIsPreview);
  const bool leavesPlay = state_.isPlaying() && !StepEngineState::isPlaying(StepEngineState::next(state_.phase(), event));
  if (leavesPlay) stopSound();
  // The phase that was left is kept to tell an entry into StepOver from an event that merely
  // arrives there, so doNext() runs once per finished step.
  const Phase left = state_.on(event);
  if (leavesPlay) mPlayStopListeners.trigger();
  const Phase entered = state_.phase();
  if (entered == Phase::StepOver && left != Phase::StepOver) {
    doNext();
  } else if (event == StepEvent::NextStep && left == Phase::StepOver) {
    // The next step is entered only if the engine is still in StepOver. A stop queued earlier has
    // already moved it on, and this event then does nothing.
    playStep(mCurrentStep + 1);
  } else if (event == StepEvent::Resume && !state_.isPlaying()) {
    // What the last pause interrupted is restarted whenever play has stopped.
    const StepEngineState::Interrupted interrupted = state_.interrupted();
    // Without interrupted play there is nothing to restart. Otherwise a preview runs again to its
    // old target and normal play runs to the end, both from the start of the current step.
    if (!interrupted.playing) return;
    if (interrupted.preview)
      playTo(mTargetStep);
    else
      gotoAndPlay(mCurrentStep);
  }
}

// Stops camera following, the subtitle and running actions, so that nothing from the previous step
// works against the statements of the next.
void Player::clearScene() {
  if (_camera) {
    _camera->follow(nullptr);
    _camera->finality();
  }
  if (_subtitle) _subtitle->play("");
  if (auto s = scene()) s->stopAllAction();
}

// Goes through the step index to the statement in the stack. An index outside the steps gives
// null, which callers treat as nothing to show.
PlayScriptItemRef Player::stepStatement(int n) const {
  if (n < 0 || n >= stepTotal()) return nullptr;
  return _execStack->getItemByIndex(_steps[static_cast<size_t>(n)]);
}

// The stage from the step record comes first and the step's own statements after it, so those act
// on a stage that is already set up.
std::shared_ptr<ScriptItems> Player::getStepStack(int index) {
  PlayScriptItemRef s = stepStatement(index);
  if (!s) return nullptr;
  auto list = std::make_shared<PlayScriptItemList>(parseStepInfo(s, true));
  PlayScriptItemList own = loadStepItems(index);
  list->insert(list->end(), own.begin(), own.end());
  return std::make_shared<ScriptItems>(list);
}

PlayScriptItemList Player::loadStepItems(int p) {
  PlayScriptItemList out;
  if (p < 0 || p >= stepTotal()) return out;
  // The step's own statements lie between its step statement and the next one. With steps at 0, 4
  // and 9 in a stack of 12, step 1 owns items 5 to 8 and step 2 owns 10 and 11.
  int from = _steps[static_cast<size_t>(p)] + 1;
  int to = p + 1 < stepTotal() ? _steps[static_cast<size_t>(p) + 1] : _execStack->length();
  to = std::min(to, _execStack->length());
  for (int i = std::max(from, 0); i < to; ++i) out.push_back(_execStack->getItemByIndex(i));
  return out;
}

// Finds the step indexes again from the given step on, after the statements behind it have
// changed. The indexes before it and its own must still be right, because the scan starts there.
// With steps 0, 4, 9 and start 1, index 0 is kept and the scan begins at item 4.
void Player::freshSteps(int start) {
  int n = start;
  if (!(n == 0 || (n > 0 && n < stepTotal()))) return;
  if (n == 0 && stepTotal() == 0) return;
  int i = _steps[static_cast<size_t>(n)];
  _steps.resize(static_cast<size_t>(n));
  for (int k = i; k < _execStack->length(); ++k) {
    PlayScriptItemRef s = _execStack->getItemByIndex(k);
    if (s && s->isStep()) _steps.push_back(k);
  }
}

// Turns a step record into ordinary statements, which lets the same runner carry them out. A null
// or non-step item gives an empty list.
PlayScriptItemList Player::parseStepInfo(const PlayScriptItemRef& item, bool /*includeLastAction*/) {
  if (!item || !item->isStep()) return {};
  Value arg = item->arg();
  auto record = arg.length() > 0 ? arg.at(0).as<StepItemInfo>() : nullptr;
  if (!record) {
    logger.error(0, "a step statement without a step record is skipped");
    return {};
  }
  return StepStage::statements(*record, context(), logger);
}

void Player::fireScriptItem(const std::shared_ptr<ScriptItems>& items) {
  mCurrentStack = items;
  if (!items) return;
  // The runner holds the statements while they run, whatever they do to the player.
  runner_->runList(items->items);
}

Value Player::evalFilmScript(const std::string& text) { return runner_->evalScript(text); }

void Player::runItem(const PlayScriptItemRef& item) { runner_->run(item); }

MxObjectRef Player::filmRoot() const { return _movie; }
MxObjectRef Player::filmCamera() const { return _camera; }
MxObjectRef Player::filmSubtitle() const { return _subtitle; }

// A film with a voice-over mutes the sounds of its statements even when it is not silent.
// loadSoundList() makes the same choice.
bool Player::statementSoundsMuted() const {
  return (mAudioPlayer && !mAudioPlayer->dubName().empty()) || mSilent;
}

void Player::adoptRegistered(const std::shared_ptr<MxSprite>& sprite, const Value& made) {
  // The link to the player is set before the event goes out, so listeners already find it on the
  // sprite.
  sprite->setConstraintValue(CONSTRAINT_REGISTER_PLAYER,
                             Value(std::static_pointer_cast<Player>(shared_from_this())));
  dispatchEventWith(EventType::TYPE_RUNTIME_REGISTER, false, made);
}

// ---------------------------------------------------------------- frames and film time

void Player::advanceTime(platform::Event& event) {
  ViewControl::advanceTime(event);
  renderAll(event.data().toNumber());
}

void Player::renderAll(double passedTime) { stepFrame(FrameStep::clock(passedTime)); }

void Player::stepFrame(FrameStep step) {
  // The clock's frames stand still while paused or while a recorder drives the film.
  if (!step.isRecorded() && (state_.isFrozen() || isPublishing())) return;
  const double dt = step.seconds();
  // Puts the previous frame source back when the function ends, also when an exception leaves it
  // or one frame runs inside another.
  struct Source {
    FrameStep::Source& current;
    FrameStep::Source outer;
    ~Source() { current = outer; }
  } source{frameSource_, frameSource_};
  frameSource_ = step.source();
  preUpdate(dt);
  update(dt);
  postUpdate(dt);
  draw(dt);
  // Checked after drawing, so the finished step's last frame is drawn before the next step changes
  // the stage.
  checkStepLength();
}

void Player::preUpdate(double passedTime) {
  if (_movie) _movie->preUpdate(passedTime);
}

// Film time moves before the film root is updated, so both work with the new time. The film root
// is updated even when film time stands still.
void Player::update(double passedTime) {
  if (frameRunsFilm()) {
    mCurrentTime += passedTime;
    dispatchNotify(Value::map({{"type", Value(NOTIFY_TYPE_PLAY_RUNNING)}}));
  }
  if (_movie) _movie->update(passedTime);
}

void Player::postUpdate(double passedTime) {
  if (frameRunsFilm() && _movie) _movie->postUpdate(passedTime);
}

void Player::draw(double passedTime) {
  if (_movie) _movie->draw(passedTime);
}

std::string Player::formatCurrentTime() const { return StringUtil::formatSecond(mCurrentTime); }

std::string Player::formatTotalTime() const { return StringUtil::formatSecond(mTotalTime); }

void Player::dispatchNotify(const Value& data) { dispatchEventWith(EventType::TYPE_NOTIFY, false, data); }

// ---------------------------------------------------------------- sound

Text Player::getDub() const { return mScreenplay ? mScreenplay->dub() : Text(); }

Text Player::getBGMusic() const { return mScreenplay ? mScreenplay->bgMusic() : Text(); }

// An absent id and an empty one both give null without asking the asset manager.
platform::ByteArrayRef Player::getAudioBytes(const Text& id) const {
  if (!id || id->empty()) return nullptr;
  return mAssetManager->getSoundByteArray(*id);
}

// The audio player is made on first use and again after clear() has dropped it. An absent
// voice-over is passed on as an empty name.
void Player::updateAudio(const Text& res) {
  if (!mAudioPlayer) mAudioPlayer = sound::AudioPlayer::create(mAssetManager);
  mAudioPlayer->setDub(res.value_or(""));
}

void Player::updateBgMusic(const Text& id) {
  if (!mAudioPlayer) mAudioPlayer = sound::AudioPlayer::create(mAssetManager);
  mAudioPlayer->setBgMusic(id.value_or(""));
}

void Player::silent(bool value) {
  mSilent = value;
  if (mAudioPlayer) mAudioPlayer->silent(value);
}

void Player::stopSound() {
  // The voice-over and the music stop even when no scene is shown.
  if (mAudioPlayer) mAudioPlayer->stop();
  auto s = scene();
  if (!s) return;
  s->stopSound();
  for (const auto& member : s->members) {
    auto bundle = std::dynamic_pointer_cast<MxBundle>(member);
    if (bundle && bundle->exists()) bundle->stopSound();
  }
}

// With a voice-over, the list describes that one sound. Without it, the sounds are gathered from
// the statements.
Value Player::loadSoundList() {
  std::string dub = mAudioPlayer ? mAudioPlayer->dubName() : std::string();
  if (dub.empty()) return FilmSoundList::statementSounds(*_execStack, *mAssetManager);
  auto s = scene();
  return FilmSoundList::voiceOver(dub, *mAssetManager, s ? textValue(s->alias()) : Value(nullptr));
}

// ---------------------------------------------------------------- stage effects

std::shared_ptr<MxScene> Player::scene() const { return _movie ? _movie->scene() : nullptr; }

std::shared_ptr<MxSprite> Player::selected() const { return _movie ? _movie->selected() : nullptr; }

// The old sprite loses its filter before the new one gets it, so selecting the same sprite again
// leaves it glowing. Null only removes the selection.
void Player::setSelected(const std::shared_ptr<MxSprite>& value) {
  if (_movie) {
    if (const auto& old = _movie->selected())
      if (old->display()) old->display()->setFilter(nullptr);
    _movie->setSelected(value);
  }
  if (value && value->display()) value->display()->setFilter(mSelectedFilter);
}

// Collects the scene's bundles whose alias marks them as a body, from the last child to the first.
std::vector<std::shared_ptr<MxBundle>> Player::getAllBody() const {
  std::vector<std::shared_ptr<MxBundle>> out;
  auto s = scene();
  if (!s) return out;
  for (int i = s->length() - 1; i >= 0; --i) {
    auto bundle = std::dynamic_pointer_cast<MxBundle>(s->getChildByIndexInMember(i));
    if (bundle && AliasType::getType(bundle->alias().value_or("")) == AliasType::BODY) out.push_back(bundle);
  }
  return out;
}

void Player::flashBodys() {
  mFlashBodys = getAllBody();
  if (mFlashBodys.empty()) return;
  mFlashAlpha = 1;
  mFlashTimes = 10;
  // The glow fades from 1 over 10 frames, so each frame takes off 0.1.
  mFlashDuring = mFlashAlpha / mFlashTimes;
  auto glow = std::make_shared<platform::GlowFilter>(0xFF0000, mFlashAlpha, mFlashBlur);
  for (auto it = mFlashBodys.rbegin(); it != mFlashBodys.rend(); ++it)
    if ((*it)->display()) (*it)->display()->setFilter(glow);
  Ticker::doFrameLoop(1, platform::callable_mp(this, &Player::onFlashFrame), true, mFlashTimes);
}

// Runs once per frame of the flash. The first call lowers the strength to 0.9 and the tenth, which
// finds one frame left, removes the filter.
void Player::onFlashFrame(const ValueList&) {
  mFlashAlpha -= mFlashDuring;
  double old = mFlashTimes;
  mFlashTimes -= 1;
  for (auto it = mFlashBodys.rbegin(); it != mFlashBodys.rend(); ++it) {
    const auto& display = (*it)->display();
    if (!display) continue;
    if (old > 1)
      display->setFilter(
          std::make_shared<platform::GlowFilter>(0xFF0000, std::sqrt(std::max(mFlashAlpha, 0.0)), mFlashBlur));
    else
      display->setFilter(nullptr);
  }
}

void Player::setLogoVariables(double size, double alpha, double x, double y) {
  if (_movie) _movie->setLogoVariables(size, alpha, x, y);
}

void Player::showDisclaimer(const std::string& text, int fontsize, uint32_t fontcolor, double x, double y) {
  if (_movie) _movie->showDisclaimer(text, fontsize, fontcolor, x, y);
}

// ---------------------------------------------------------------- recording

bool Player::isPublishing() const { return mVideoHelper && mVideoHelper->isRecording(); }

// The total time comes from the loaded screenplay, so it is 0 before a load and after clear().
bool Player::isPublishAble() const { return mTotalTime > 0 && !isPublishing(); }

// Rewinds the film and plays it from the first step under the helper's control. A refused start
// still calls onComplete, so the caller is not left waiting.
void Player::startRecordVideo(const std::shared_ptr<IVideoHelper>& helper, IVideoHelper::ProgressHandler onProgress,
                              IVideoHelper::CompleteHandler onComplete) {
  if (!isPublishAble()) {
    if (onComplete) onComplete("");
    return;
  }
  mVideoHelper = helper;
  if (_movie) _movie->reset();
  setCurrentStep(0);
  mCurrentTime = 0;
  // The first step's statements run inside this call, so the stage is set up before the helper
  // starts recording.
  gotoAndPlay(mCurrentStep);
  if (helper)
    helper->startRecord(std::static_pointer_cast<Player>(shared_from_this()), std::move(onProgress),
                        std::move(onComplete));
}

void Player::stopRecordVideo() {
  if (mVideoHelper) mVideoHelper->stopRecord();
}

// Draws one frame for a recorder, with its time taken from the frame rate and not from the clock.
// It also runs while the clock's frames stand still, and answers false when there is no film root
// to draw.
bool Player::renderManual(double recordFrameRate) {
  if (!_movie) return false;
  stepFrame(FrameStep::recorded(recordFrameRate));
  return true;
}

}  // namespace tarvine
