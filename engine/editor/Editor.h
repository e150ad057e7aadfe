#pragma once
// The film editor view: a player that also builds a film step by step.
//
// One step is open at a time (gotoStep / readStep): its statements, its start
// record and its end record are kept in edit buffers, every change goes into
// them, marks the open record updated and announces an edit (edited(): the
// screenplay is marked changed, the film length recomputed, the edit
// listeners run). confirm() closes the open step into the film (append,
// update, update of the step before the last, or delete); save() writes the
// whole film back as play-script text into its screenplay and stores it as
// the current user's draft; upload() saves and then posts it.
//
// Guarantees beyond the plain step model:
//   - save validates the open step before closing it, builds the text and the
//     material list first, and hands the screenplay its text, voice-over,
//     length and material list together with writing the draft: a statement
//     that cannot be written (a NaN, a name the reader would not read back)
//     or a draft that cannot be stored fails the save (false; upload reports
//     1003) and leaves the screenplay and the stored draft as they were;
//   - save is refused while a save runs (an edit listener or a notify
//     handler saving again) and while a draft is loading;
//   - the open step lasts as long as its longest statement (the largest
//     delay), the length confirm writes for it;
//   - the buffers belong to the step they were read from: confirm writes them
//     into that step (mCurrentEditStep), never into whichever step the player
//     shows now;
//   - a recorded voice-over stays pending (played, not written) until save
//     commits it or cancelAudioRecord drops it; opening steps and playing keep
//     it;
//   - a music change marks the film changed; a subtitle on an open step with
//     no statements is stored;
//   - a "load.complete" or draft completion that arrives after clear() (or a
//     newer load) is dropped.
//
// The editor is the facade of its parts, each with one job and its own
// contract: OpenStep (the open step: reading, the stage's changes written
// into it, closing it), MaterialLoads (materials picked in the store, loaded
// into the open step), CharacterDrag (dragging and pinching characters, the
// drag clone) and TouchEditing (the scene's touches read as taps, drags and
// pinches). Its own job is the film being edited: loading, edit state, step
// operations on the film, saving, voice-over and music. Every public
// operation stays virtual here, and the parts call each other through it.
// The open step owns its buffers (the accessors below read them there).
// Each part reaches the editor only through its own host interface
// (OpenStepHost, TouchEditingHost, CharacterDragHost, MaterialLoadsHost),
// which the editor implements privately; the character drag and the material
// loads are also given the open step. No part reaches into the editor's
// fields.
//
// Made with std::make_shared (through the view's creation); the callbacks
// it and its parts hand out are bound weakly to it.

#include <memory>
#include <string>

#include "engine/editor/CharacterDragHost.h"
#include "engine/editor/MaterialLoadsHost.h"
#include "engine/editor/OpenStepHost.h"
#include "engine/editor/TouchEditingHost.h"
#include "engine/foundation/Listeners.h"
#include "engine/foundation/Logger.h"
#include "engine/foundation/StringBuffer.h"
#include "engine/player/Player.h"
#include "engine/player/Screenplay.h"
#include "engine/player/StepItemInfo.h"
#include "platform/core/Generation.h"
#include "platform/scene/Touch.h"

namespace tarvine {

class MxBundle;
class MxCamera;
class MxScene;
class MxPoint;
class CharacterDrag;
class MaterialLoads;
class OpenStep;
class TouchEditing;

class Editor : public Player,
               private OpenStepHost,
               private TouchEditingHost,
               private CharacterDragHost,
               private MaterialLoadsHost {
  PLATFORM_OBJECT(Editor)

 public:
  static constexpr const char* VERSION_CREATE = "CORE_0.1";
  static constexpr const char* NOTIFY_TYPE_STEP_APPEND = "step.append";
  static constexpr const char* NOTIFY_TYPE_STEP_SCENE_BACKGROUND_CHANGED =
      "notify.step.scene.background.changed";
  static constexpr const char* NOTIFY_TYPE_CLONE_SELECTED = "notify.clone.selected";
  static constexpr const char* NOTIFY_TYPE_SELECTED_AUTO = "selected.auto";
  static constexpr const char* NOTIFY_TYPE_SELECTED_TOUCH = "selected.touch";
  static constexpr const char* NOTIFY_TYPE_UNSELECTED_AUTO = "unselected.auto";
  static constexpr const char* NOTIFY_TYPE_UNSELECTED_TOUCH = "unselected.touch";
  static constexpr int OPERATION_FLAG_NONE = -1;
  static constexpr int OPERATION_FLAG_APPEND = 0;
  static constexpr int OPERATION_FLAG_DELETE = 2;
  static constexpr int OPERATION_FLAG_UPDATE = 3;
  static constexpr int OPERATION_FLAG_UPDATE_LAST = 4;
  static constexpr int SELECTED_STATE_AUTO = 0;
  static constexpr int SELECTED_STATE_TOUCH = 1;
  // The colour of a new film's first scene.
  static constexpr uint32_t NEW_SCENE_COLOR = 0xEAEDF1;

  Editor();
  ~Editor() override;

  // Player operations the editor replaces.
  void dispose() override;
  void initialize() override;
  void play() override;
  void gotoAndPlay(int index = 0) override;
  // The open step lasts as long as its longest statement.
  double getStepTimeLength(int index) override;
  // The open step: its start stage rebuilt from the open record, then its statements.
  std::shared_ptr<ScriptItems> getStepStack(int index) override;
  void gotoAndStop(int p) override;
  void gotoStep(int p) override;
  void clear() override;

  // Loading.
  bool checkLocal() const;
  virtual void loadNew(const platform::Value& header);
  virtual void loadLocal(const platform::Value& header);
  virtual void onLoadLocalComplete(int result);
  virtual void createScript();
  virtual void abandon();

  // Edit state.
  void edited() override;
  virtual bool hasEdited() const;
  // How many edits were made since the editor was made (each edited() call).
  int editCount() const { return edits_; }
  virtual bool isChanged() const;
  virtual bool isEmpty() const { return false; }
  virtual double scriptLength();
  void addEditListener(const Callback& listener) { mOnEditListener.add(listener); }
  void removeEditListener(const Callback& listener) { mOnEditListener.remove(listener); }
  int selectedState() const override { return _selectedState; }
  void setSelectedState(int value) override { _selectedState = value; }
  const std::shared_ptr<AssetManager>& assetsManager() const { return mAssetManager; }
  // The copy buffer itself.
  const PlayScriptItemList& cacheScriptItems() const { return _cacheScriptItems; }

  // Steps.
  void resetStepStack() override;
  void readStep(int _p) override;
  virtual void confirm();
  virtual PlayScriptItemRef generateStepInfo();
  virtual int insertStep(int start);
  int deleteStep(int index) override;
  virtual int copyStep(int index);
  virtual int pasteStep(int start);
  virtual int pasteAfterStep();
  virtual void playSection(int from, int to);
  virtual void preview();
  virtual int currentStepStatus() const;
  // The largest delay among the open step's statements (NaN skipped), 0 for none.
  virtual double currentStepTemDealy() const;
  // The action ids of the open step's "play" statements of that object, last first.
  virtual platform::Value getCurStepActionsByAlias(const std::string& alias) const;
  // The sound of the open step's first "playSound" statement of that object, or null.
  virtual platform::ByteArrayRef getCurStepSoundByAlias(const std::string& alias) const;

  // Snapshots of the stage into the end record (none announces an edit).
  void appendBundleSnapshot(const std::shared_ptr<MxBundle>& bundle) override;
  void deleteBundleSnapshot(const std::shared_ptr<MxBundle>& bundle) override;
  void updateBundleSnapshot(const std::shared_ptr<MxBundle>& bundle) override;
  void updateBundleSnapshotPoint(const std::shared_ptr<MxBundle>& bundle, const MxPoint& point) override;
  void updateBundleSnapshotAnim(const std::shared_ptr<MxBundle>& bundle, const platform::Value& animArg,
                                bool isMain = true) override;
  void updateSceneSnapshot(const std::shared_ptr<MxScene>& scene) override;
  void updateCameraSnapshot(const std::shared_ptr<MxCamera>& camera) override;
  StepBundleList loadStepBundleInfosBySteps(const Text& sceneAlias, const Text& bundleId, const Text& owner,
                                            int p, const platform::Value& excludes) const override;

  // Stage events: what a change on the stage writes into the open step.
  void onBundleScale(const std::shared_ptr<MxBundle>& b) override;
  void onBundleMoved(const std::shared_ptr<MxBundle>& b) override;
  void onCameraMoved() override;
  virtual void onBundleFacing(platform::Event& e);
  virtual void dropBundle(const std::shared_ptr<MxBundle>& bundle);
  virtual void resetBundle(const std::shared_ptr<MxBundle>& bundle);

  // Saving. save answers whether the film was written and stored.
  virtual bool save();
  virtual void upload(Screenplay::ResultFn onResult);
  virtual bool savepreview(const platform::ByteArrayRef& data);
  virtual void updateDub(const Text& value);

  // Voice-over, music, subtitle.
  virtual void changeDub(const Text& value);
  virtual bool isDubChanging() const;
  virtual void saveAudioRecord();
  virtual void cancelAudioRecord();
  virtual void changeBgMusic(const Text& id);
  virtual void previewBGMusic(const Text& id);
  virtual void pauseBGMusic();
  virtual void changeSubtitle(const std::string& text, bool autoSave);

  // Adding materials (the material loads).
  void addMaterial(const std::string& id, const platform::Value& property) override;
  // A statement created a named object (the scene objects' touch hooks).
  virtual void onRuntimeRegister(platform::Event& e);

  // The edit buffers (read by the editing panels and tests).
  int currentEditStep() const;
  const ScriptItems& execStackTem() const;
  const std::shared_ptr<StepItemInfo>& execStepItemInfoTem() const;
  const std::shared_ptr<StepItemInfo>& execStepItemSnapshotInfoTem() const;
  const Text& tempDub() const { return mTempDub; }
  int operationFlag() const;
  const std::shared_ptr<StringBuffer>& textBuffer() const { return sb2; }
  const std::shared_ptr<MxBundle>& selectedClone() const override { return _selectedClone; }
  void setSelectedClone(const std::shared_ptr<MxBundle>& value) override { _selectedClone = value; }
  bool isSaving() const { return saving_; }
  bool isLoading() const { return loading_; }

 protected:
  void dispatchEditorNotify(const platform::Value& data) override;
  // "load.complete" 100 ms from now, unless the editor is cleared or loads again first.
  void scheduleLoadComplete();
  // Hides the drag clone, when there is one.
  void hideClone() override;
  // Whether the buffers hold a step that confirm can write (they were read
  // from step mCurrentEditStep, which is still there).
  bool buffersMatchOpenStep() const;
  // Whether step index is the open step (a step was read and not closed since).
  bool isOpenStep(int index) const;
  // The current scene's alias (null without a scene).
  Text currentSceneAlias() const override;

  std::shared_ptr<StringBuffer> sb2 = std::make_shared<StringBuffer>();
  PlayScriptItemList _cacheScriptItems;
  std::shared_ptr<MxBundle> _selectedClone;
  int _selectedState = SELECTED_STATE_AUTO;
  PlayScriptItemRef tmpPlayScriptItem;
  double imagePixel;
  Text mTempDub;
  Listeners mOnEditListener;

  // Materials, touch and clone drag: the facade of MaterialLoads,
  // TouchEditing and CharacterDrag.
 public:
  static constexpr const char* EVENT_TYPE_LOAD_SOURCE_ERROR = "EVENT_TYPE_LOAD_SOURCE_ERROR";
  static constexpr const char* LOAD_ERROR_FAILED = "failed";
  static constexpr const char* LOAD_ERROR_CANCELLED = "cancelled";
  static constexpr const char* LOAD_ERROR_STALE = "stale";
  static constexpr const char* SCENE_RECOLOUR_ID = "920000000000000000000";
  static constexpr const char* LOADING_TEXT = "正在加载中......";
  static constexpr uint32_t NO_VALUE = 2147483647;

  void addAction(const Text& id, const Text& bundleId, const Text& bundleAlias,
                 const platform::Value& holds) override;
  virtual void replaceBundle(const std::string& alias, const std::string& id);
  // Loads under way, and whether one of them shows the loading overlay.
  size_t pendingMaterialLoads() const;
  bool materialOverlayShown() const;

  virtual void onSceneTouch(platform::Event& event);
  void onBundleRecognized(const platform::TouchRef& touch,
                          const std::shared_ptr<MxBundle>& character) override;
  void onSceneRecognized(const platform::TouchRef& touch) override;
  void onBundlePanBegan(const platform::TouchRef& touch, const std::shared_ptr<MxBundle>& character) override;
  void onBundlePanChanged(const platform::TouchRef& touch,
                          const std::shared_ptr<MxBundle>& character) override;
  void onBundlePanEnded(const platform::TouchRef& touch, const std::shared_ptr<MxBundle>& character) override;
  void onBundlePinchBegan(const std::shared_ptr<MxBundle>& character) override;
  void onBundlePinchChanged(const std::shared_ptr<MxBundle>& character, const platform::Point& localLocation,
                            double ratio, const platform::Point& offset) override;
  void onBundlePinchEnded(const std::shared_ptr<MxBundle>& character) override;
  void onBundlePanEnd(const std::shared_ptr<MxBundle>& character) override;
  platform::Matrix& getTransformationMatrixToRoot(const platform::DisplayObject* object,
                                                  platform::Matrix& matrix, bool includeSelf) override;
  void onSceneBegan(const platform::TouchRef& touch) override;
  void onSceneChanged(const platform::TouchRef& touch) override;
  void onSceneEnded(const platform::TouchRef& touch) override;
  void onScenePinchBegan() override;
  void onScenePinchChanged(double ratio, const platform::Point& offset) override;
  void onScenePinchEnded() override;

  virtual void showCloneBundle(const std::shared_ptr<MxBundle>& character);
  void onBundleClonePanEnd(const std::shared_ptr<MxBundle>& clone) override;
  void moveBundleA(const std::shared_ptr<MxBundle>& character, const MxPoint& point) override;

  // Touch state (read by tests).
  const std::shared_ptr<MxBundle>& touchTarget() const;
  bool isPinching() const;
  bool isDraggingTouch() const;

  static platform::Matrix HELPER_MATRIX;
  static platform::Matrix HELPER_MATRIX2;
  static platform::Point HELPER_POINT;
  static platform::Point HELPER_RESULT_POINT;

 protected:
  // The character of the scene under that alias, or null.
  std::shared_ptr<MxBundle> sceneBundle(const Text& alias) const override;
  // Puts a character back where the open record starts it (x, y, z, scale).
  void bundleToStart(const std::shared_ptr<MxBundle>& character, bool rounded) override;
  void notifyEditor(const char* type, const platform::Value& object = platform::Value()) override;
  // A statement (or a pattern to find statements) with these names.
  static PlayScriptItemRef statement(const Text& object, const Text& fun,
                                     const Text& property = std::nullopt);
  // Hooks of the film objects' events (by runtimeRegister).
  void onHookedCameraZoom(platform::Event& e);
  void onHookedBundleFacing(platform::Event& e);
  void onHookedBundleZoom(platform::Event& e);
  void onHookedBundleScale(platform::Event& e);
  void onHookedCloneZoom(platform::Event& e);

 private:
  // What the open step needs of the editor.
  StepList filmSteps() override;
  PlayScriptItemList stepStatementsOf(int p) override;
  PlayScriptItemList stageStatementsOf(const PlayScriptItemRef& step) override;
  void clearStage() override;
  std::shared_ptr<MxCamera> editCamera() const override;
  const std::shared_ptr<AssetManager>& editAssets() const override;
  void clearSelection() override;
  // What the touch editing needs of the editor (besides the above).
  std::shared_ptr<MxScene> editScene() const override;
  std::shared_ptr<MxSprite> currentSelection() const override;
  void select(const std::shared_ptr<MxSprite>& sprite) override;
  // What the character drag needs of the editor (besides the above).
  platform::Listener cloneZoomHook() override;
  // What the material loads need of the editor (besides the above).
  std::shared_ptr<Movie> editMovie() const override;
  platform::Value scriptContext() const override;
  double editImagePixel() const override;
  bool editorDisposed() const override;
  std::shared_ptr<ViewControl> overlayOwner() override;
  std::weak_ptr<const void> loadOwner() override;
  int shownStep() const override;
  int stepCount() const override;
  PlayScriptItemRef stepStatementAt(int n) const override;
  void stopPlaying() override;
  void resumePlaying() override;
  void announce(const std::string& type, const platform::Value& data) override;

  Logger logger_ = Logger::getLogger("Editor");
  // The open step: reading, the stage's changes, closing.
  std::unique_ptr<OpenStep> openStep_;
  // The materials picked in the store, loaded into the open step.
  std::unique_ptr<MaterialLoads> materialLoads_;
  // Dragging and pinching characters, and the drag clone.
  std::unique_ptr<CharacterDrag> characterDrag_;
  // The scene's touches read as taps, drags and pinches.
  std::unique_ptr<TouchEditing> touchEditing_;
  // Each load and clear starts a generation: a completion of an older one is dropped.
  platform::Generation loads_;
  bool loading_ = false;
  int edits_ = 0;
  bool saving_ = false;
};

using EditorRef = std::shared_ptr<Editor>;

}  // namespace tarvine
