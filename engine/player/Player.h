#pragma once
// The engine view that plays one film step by step.
//
// Its one job is the step engine: which step runs, when it ends and what
// follows, with film time. The rest it hands to classes of their own and
// keeps only their public names: the statement runner and the film's script
// heap (StatementRunner), the stage a step record describes (StepStage),
// the film's sound list for export (FilmSoundList), the screenplay and its
// materials (Screenplay, AssetManager), the film root with its camera and
// subtitle (Movie), the sound tracks (AudioPlayer) and, while a film is
// recorded, the recorder it was handed (IVideoHelper). loadRemote downloads
// a film with every material it names ("load.begin", then "load.error", or
// the film root built and "load.complete" 100 ms later); the screen then
// plays it.
//
// Steps. The statements are divided into steps, each starting with a step
// statement ("S") that carries the step record. Entering a step stops what
// runs on the stage, rebuilds the stage the record describes as generated
// statements, appends the step's own statements and runs them all at once.
// A step ends when the actions and timed moves its statements started have
// reported "animComplete" to the player and the film root no longer plays,
// or when its length of film time has passed and nothing it awaits is left;
// a step of length 0 ends at once. Play goes on to the target step, then
// stops. Step changes are announced with "notify"
// {"type": "notify.step.selected", "index"}, film time with "notify"
// {"type": "play.running"} on every advance.
//
// Statements reach scene objects only through their registered script
// methods (StatementRunner). Script text in a film (its script section and
// "{...}" arguments) is downloaded code: it runs in a heap of this player's
// own that sees only the film's scope (the view's context: "Player",
// "Camera", "Subtitle", the objects statements created and the section's
// functions), bounded in run time and memory. A statement whose script text
// or call fails is skipped with a logged error, and play goes on.
//
// Where the step engine is (stopped, running a step, waiting for its end,
// ended, paused) is one StepEngineState, changed only along its table of
// (phase, event) -> phase. The step events (statements run, action ended,
// length passed, stop, pause, resume) are queued and handled at one point
// (StepEventQueue): a step that ends at once hands over to the next in the
// same drain, never inside the call that ended it, and a stop, pause or
// resume asked for while an event is handled (by a listener or a
// statement) comes after it. Play controls and gotoAndStop act at once.
//
// Frames: stepFrame is the one frame path. advanceTime gives it the scene
// graph's passed seconds (skipped while paused or recorded), renderManual a
// recorder's fixed step (FilmFrameRate); both run the four phases of the
// film root, move film time and end steps the same way, so a recording
// holds what the player plays. Film time runs while playing, and always
// under a recorder.
//
// Made with std::make_shared; callbacks it hands out are bound weakly to it.
// The film's context map names the player itself ("Player") and the objects
// the film made, which hold the map as their context: clear() (and so
// dispose()) empties that map when it is the player's own (a layout that
// built the player gives it the layout's map, emptied when the layout is
// disposed), which parts them all, and takes the player
// off the process camera. The owner of a player that has loaded a film
// disposes it before dropping it (as it does every view it shows); until
// then the film keeps the player.

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Listeners.h"
#include "engine/layout/Group.h"
#include "engine/model/JsonField.h"
#include "engine/player/FrameStep.h"
#include "engine/player/IVideoHelper.h"
#include "engine/player/PlayScript.h"
#include "engine/player/PlayScriptItem.h"
#include "engine/player/ScriptItems.h"
#include "engine/player/StatementHost.h"
#include "engine/player/StepEngineState.h"
#include "engine/player/StepEventQueue.h"
#include "platform/core/ByteArray.h"
#include "platform/core/Value.h"

namespace platform {
class GlowFilter;
class Texture;
}  // namespace platform

namespace sound {
class AudioPlayer;
}

namespace tarvine {

class AssetManager;
class Movie;
class MxBundle;
class MxCamera;
class MxScene;
class MxSprite;
class MxSubtitle;
class Screenplay;
class StatementRunner;

class Player : public Group, private StatementHost {
  PLATFORM_OBJECT(Player)
 public:
  static constexpr const char* OBJECT_NAME_CAMERA = "Camera";
  static constexpr const char* OBJECT_NAME_SUBTITLE = "Subtitle";
  static constexpr const char* OBJECT_NAME_PLAYER = "Player";
  static constexpr const char* REGISTER_TYPE_PLAY = "register.play";
  static constexpr const char* REGISTER_TYPE_DEL = "register.del";
  static constexpr const char* REGISTER_TYPE_ADD = "register.add";
  static constexpr const char* CONSTRAINT_REGISTER_PLAYER = "register_player";
  static constexpr const char* NOTIFY_TYPE_STEP_SELECTED = "notify.step.selected";
  static constexpr const char* NOTIFY_TYPE_PLAY_RUNNING = "play.running";
  static constexpr const char* EVENT_TYPE_RECORD_STOP = "EVENT_TYPE_RECORD_STOP";
  static constexpr const char* EVENT_TYPE_LOAD_COMPLETE = "load.complete";
  static constexpr const char* EVENT_TYPE_LOAD_BEGIN = "load.begin";
  static constexpr const char* EVENT_TYPE_LOAD_ERROR = "load.error";
  static constexpr const char* EVENT_TYPE_LOAD_SOURCE_BEGIN = "EVENT_TYPE_LOAD_SOURCE_BEGIN";
  static constexpr const char* EVENT_TYPE_LOAD_SOURCE_COMPLETE = "EVENT_TYPE_LOAD_SOURCE_COMPLETE";

  Player();
  ~Player() override;

  // View base.
  void dispose() override;
  void initialize() override;
  void advanceTime(platform::Event& event) override;
  void updateDisplayList() override;

  // Loading and building (construction, loading, film root).
  virtual void loadRemote(const Text& id, const Text& url, const platform::Value& header);
  virtual void onLoadRemoteComplete(int result);
  virtual void initMovie();
  virtual void eval(const std::shared_ptr<PlayScript>& script);
  virtual void clear();
  // A function or script text called with the "load.complete" event.
  void setOnLoadComplete(const platform::Value& callback);
  // A function or script text called with every "notify" event.
  void setOnNotify(const platform::Value& callback);
  Text scriptId() const;
  void setScriptId(const Text& value) { _scriptId = value; }
  const std::shared_ptr<Movie>& movie() const { return _movie; }
  const std::shared_ptr<MxCamera>& camera() const { return _camera; }
  const std::shared_ptr<MxSubtitle>& subtitle() const { return _subtitle; }
  const std::shared_ptr<ScriptItems>& execStack() const { return _execStack; }
  void setExecStack(const std::shared_ptr<ScriptItems>& value) { _execStack = value; }
  const std::vector<int>& steps() const { return _steps; }
  void setSteps(const std::vector<int>& value) { _steps = value; }
  const Text& defaultThumbnailName() const { return _defaultThumbnailName; }
  void setDefaultThumbnailName(const Text& value) { _defaultThumbnailName = value; }
  const std::shared_ptr<Screenplay>& screenplay() const { return mScreenplay; }
  const std::shared_ptr<AssetManager>& assetManager() const { return mAssetManager; }
  const std::shared_ptr<PlayScript>& playScript() const { return _playScript; }

  // Play controls.
  virtual void play();
  virtual void gotoAndPlay(int index = 0);
  virtual void gotoStep(int index);
  virtual void playTo(int step);
  virtual void stopToCurrentStep();
  virtual void gotoAndStop(int p);
  virtual void pause();
  virtual void resume();
  virtual bool isPlaying() const { return state_.isPlaying(); }
  const StepEngineState& stepState() const { return state_; }
  virtual bool isPreview() const { return mIsPreview; }
  int currentStep() const { return mCurrentStep; }
  int targetStep() const { return mTargetStep; }
  int stepTotal() const { return static_cast<int>(_steps.size()); }
  int stepMax() const { return stepTotal() - 1; }
  // A film's "load.complete" went out and no load or clear came since.
  bool isFilmOpen() const { return filmOpen_; }
  virtual double calcStepFireTime(int index);
  virtual double getStepTimeLength(int index);

  // Step engine (for subclasses).
  virtual void setCurrentStep(int value);
  virtual void setTargetStep(int value);
  virtual int legitimizeStep(int value) const;
  virtual void doPlay();
  // The step over (the engine entered StepOver): ends play at the target
  // step, or tells the step-over listeners and queues the next step.
  virtual void doNext();
  virtual void doStop();
  virtual void playStep(int index);
  virtual void clearScene();
  virtual std::shared_ptr<ScriptItems> getStepStack(int index);
  virtual PlayScriptItemList loadStepItems(int p);
  virtual PlayScriptItemList parseStepInfo(const PlayScriptItemRef& item, bool includeLastAction = true);
  virtual void fireScriptItem(const std::shared_ptr<ScriptItems>& items);
  virtual void playStack(const std::shared_ptr<ScriptItems>& stack) { mCurrentStack = stack; }
  virtual void freshSteps(int start = 0);
  // The statement runner; throws what the statement's call or script text throws.
  void runItem(const PlayScriptItemRef& item);
  void onStepComplete(platform::Event& event);
  const std::shared_ptr<ScriptItems>& currentStack() const { return mCurrentStack; }

  // Frame loop and film time. stepFrame runs one frame from either source;
  // renderAll is the clock's frame, renderManual the recorder's.
  void stepFrame(FrameStep step);
  virtual void renderAll(double passedTime);
  virtual void preUpdate(double passedTime);
  virtual void update(double passedTime);
  virtual void postUpdate(double passedTime);
  virtual void draw(double passedTime);
  double totalTime() const { return mTotalTime; }
  double currentTime() const { return mCurrentTime; }
  void setCurrentTime(double value) { mCurrentTime = value; }
  std::string formatCurrentTime() const;
  std::string formatTotalTime() const;

  // Sound.
  virtual Text getDub() const;
  virtual Text getBGMusic() const;
  virtual platform::ByteArrayRef getAudioBytes(const Text& id) const;
  virtual void updateAudio(const Text& res);
  virtual void updateBgMusic(const Text& id);
  virtual void silent(bool value);
  virtual void stopSound();
  // The film's voice clips for export: maps {"alias", "data", "start", "end"
  // [, "soundLength"]}.
  virtual platform::Value loadSoundList();
  const std::shared_ptr<sound::AudioPlayer>& audioPlayer() const { return mAudioPlayer; }
  bool isSilent() const { return mSilent; }

  // Stage effects.
  std::shared_ptr<MxScene> scene() const;
  std::shared_ptr<MxSprite> selected() const;
  void setSelected(const std::shared_ptr<MxSprite>& value);
  virtual void flashBodys();
  void onFlashFrame(const platform::ValueList& args = {});
  virtual std::vector<std::shared_ptr<MxBundle>> getAllBody() const;
  void setSubtitleVisible(bool value) { _subtitleVisible = value; }
  bool subtitleVisible() const { return _subtitleVisible; }
  void setLogoTexture(const std::shared_ptr<platform::Texture>& value) { _logoTexture = value; }
  void setLogoVisible(bool value) { mLogoVisible = value; }
  void setLogoVariables(double size, double alpha, double x, double y);
  void showDisclaimer(const std::string& text, int fontsize, uint32_t fontcolor, double x, double y);
  const std::shared_ptr<platform::GlowFilter>& selectedFilter() const { return mSelectedFilter; }

  // Recording.
  virtual bool renderManual(double recordFrameRate);
  bool isPublishing() const;
  bool isPublishAble() const;
  virtual void startRecordVideo(const std::shared_ptr<IVideoHelper>& helper, IVideoHelper::ProgressHandler onProgress,
                                IVideoHelper::CompleteHandler onComplete);
  virtual void stopRecordVideo();
  const std::shared_ptr<IVideoHelper>& videoHelper() const { return mVideoHelper; }

  // Listener lists: step over (index of the step that ended), step start
  // (index of the step entered), play stop, play start.
  void addStepOverListener(const Callback& listener) { mStepOverListeners.add(listener); }
  void removeStepOverListener(const Callback& listener) { mStepOverListeners.remove(listener); }
  void addStepStartListener(const Callback& listener) { mStepStartListeners.add(listener); }
  void removeStepStartListener(const Callback& listener) { mStepStartListeners.remove(listener); }
  void addPlayStopListener(const Callback& listener) { mPlayStopListeners.add(listener); }
  void removePlayStopListener(const Callback& listener) { mPlayStopListeners.remove(listener); }
  void addPlayStartListener(const Callback& listener) { mPlayStartListener.add(listener); }
  void removePlayStartListener(const Callback& listener) { mPlayStartListener.remove(listener); }

 protected:
  // Dispatches "load.complete" for the film just loaded (unless disposed since).
  void announceLoadComplete();
  // A load starts: the film is not open until it is announced.
  void filmClosed() { filmOpen_ = false; }
  // Evaluates film script text in the player's own heap with the context as
  // scope; throws ScriptEvalError (id 9000) when it fails.
  platform::Value evalFilmScript(const std::string& text);
  // Ends the running step once its length of film time has passed and
  // nothing it awaits plays any more.
  void checkStepLength();
  // Removes the film root from the view and destroys it.
  void dropMovie();
  // Empties a film's context map. The objects named in it (the player, the
  // camera, the subtitle, every object a statement made) take that same map
  // as their own context, so the map and they refer to each other until it
  // is emptied; the entries are taken out before any of them is released.
  static void releaseContext(const platform::Value& scope);
  void dispatchNotify(const platform::Value& data);
  // The step statement of step n, or null.
  PlayScriptItemRef stepStatement(int n) const;

  std::shared_ptr<AssetManager> mAssetManager;
  std::shared_ptr<Screenplay> mScreenplay;
  Text _scriptId;
  Text _scriptUrl;
  platform::Value _requestHeaders = platform::Value(nullptr);
  // The map this player made for its films (the context unless a layout set its own).
  platform::Value ownContext_;
  std::shared_ptr<PlayScript> _playScript;
  std::shared_ptr<ScriptItems> _execStack;
  std::vector<int> _steps;
  std::shared_ptr<ScriptItems> mCurrentStack;
  std::shared_ptr<Movie> _movie;
  std::shared_ptr<MxCamera> _camera;
  std::shared_ptr<MxSubtitle> _subtitle;
  double _scriptStageWidth;
  double _scriptStageHeight;
  double _scriptImagePixel;
  double mTotalTime = 0;
  double mCurrentTime = 0;
  std::shared_ptr<platform::Texture> _logoTexture;
  bool mLogoVisible = true;
  bool _subtitleVisible = true;
  Text _defaultThumbnailName;
  std::shared_ptr<sound::AudioPlayer> mAudioPlayer;
  std::shared_ptr<IVideoHelper> mVideoHelper;
  std::shared_ptr<platform::GlowFilter> mSelectedFilter;
  int mCurrentStep = -1;
  int mTargetStep = 0;
  // Whether play runs only up to a chosen step (gotoStep, playTo).
  bool mIsPreview = false;
  bool filmOpen_ = false;
  bool mSilent = false;
  Listeners mStepOverListeners;
  Listeners mStepStartListeners;
  Listeners mPlayStopListeners;
  Listeners mPlayStartListener;
  std::vector<std::shared_ptr<MxBundle>> mFlashBodys;
  double mFlashAlpha;
  double mFlashTimes;
  double mFlashDuring;
  double mFlashBlur = 5.0;
  double mFlashResolution = 0.5;

 private:
  using StepEvent = StepEngineState::Event;
  // Queues a step event and drains the queue (at once, unless a drain runs
  // already: then that drain handles it in its turn).
  void post(StepEvent event);
  void drainStepEvents();
  // The one place a step event is handled: the phase moves along the table,
  // play that stops stops its sound and tells the play-stop listeners, and
  // the engine does what the new phase asks (the step over, the next step,
  // the restart of what a pause interrupted).
  void handle(StepEvent event);
  // Whether this frame moves film time and runs postUpdate: while playing,
  // and in every recorded frame.
  bool frameRunsFilm() const { return state_.isPlaying() || frameSource_ == FrameStep::Source::Recorder; }

  StepEngineState state_;
  StepEventQueue stepEvents_;
  // The source of the frame being run (the clock outside stepFrame).
  FrameStep::Source frameSource_ = FrameStep::Source::Clock;
  // What the statement runner reads and asks of the player.
  platform::Value filmScope() const override { return context(); }
  MxObjectRef filmRoot() const override;
  MxObjectRef filmCamera() const override;
  MxObjectRef filmSubtitle() const override;
  bool statementSoundsMuted() const override;
  bool subtitlesShown() const override { return _subtitleVisible; }
  void adoptRegistered(const std::shared_ptr<MxSprite>& sprite, const platform::Value& made) override;

  // Runs the film's statements and owns the heap of its script text.
  std::unique_ptr<StatementRunner> runner_;
};

using PlayerRef = std::shared_ptr<Player>;

}  // namespace tarvine
