#pragma once
// The controller of the editor screen's layout "editorPortrait". It turns
// the film editor's load and notify events into the state of the editing
// views, runs the step timeline and playback, and leaves the editor by
// saving, publishing (upload, then the film recorded to a video) or
// dropping the film. The layout injects every view whose alias names one of
// its properties before initialize(root); `external` is the owning
// EditorScreen (held weakly: the screen owns the layout that owns this).
//
// This class keeps the public names and the injected views; the work is
// done by three helpers, each with one job and its own contract:
//   EditorSelectionTools  notify dispatch, the selection tools (tool column,
//                         depth slider, facing arrow), the tool state and
//                         the material requests;
//   EditorStepControl     the step timeline, the step tool panel, confirming,
//                         playing and what happens while the film plays;
//   EditorPublishing      back, saving, publishing, the video export and the
//                         draft's cover image.
//
// Events on `root` (not bubbling): "setsceneBackGroundChanged" (Boolean),
// "freshToolBar" and "hideRecordPanel" go to the store controller; "onBack"
// from it runs onBackBtnTap. Material requests go to the screen through
// requestMaterialHandler. Voice recording is set up through the hook given
// with provideRecorderSetUp (the recorder lives beside this controller).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/editing/TimelineEditorBar.h"
#include "engine/editor/Editor.h"
#include "engine/foundation/Logger.h"
#include "engine/layout/Action.h"
#include "engine/layout/HGroupBox.h"
#include "engine/layout/PanelControl.h"
#include "engine/layout/UITemplate.h"
#include "engine/layout/VGroup.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Dialog.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Loading.h"
#include "engine/widgets/TextInput.h"
#include "engine/widgets/VSlide.h"
#include "platform/runtime/Point.h"

namespace tarvine {
class MxSprite;
}

namespace kestrova::app {

class EditorScreen;
class EditorSelectionTools;
class EditorStepControl;
class EditorPublishing;

class EditorPortraitAction : public tarvine::Action {
  PLATFORM_OBJECT(EditorPortraitAction)
 public:
  static constexpr const char* EVENT_SCENE_BACKGROUND_CHANGED = "setsceneBackGroundChanged";
  static constexpr const char* EVENT_FRESH_TOOL_BAR = "freshToolBar";
  static constexpr const char* EVENT_HIDE_RECORD_PANEL = "hideRecordPanel";
  static constexpr const char* EVENT_ON_BACK = "onBack";
  static constexpr const char* EVENT_CLEAR = "clear";

  EditorPortraitAction();
  ~EditorPortraitAction() override;

  // What sets the voice recorder up for this controller (run by initialize;
  // null: nothing).
  static void provideRecorderSetUp(std::function<void()> setUp);

  void initialize(const std::shared_ptr<tarvine::IViewControl>& view) override;

  // Loading and notifies.
  void onPlayerLoadBegin(platform::Event& e);
  void onPlayerLoadError(platform::Event& e);
  void onPlayerLoadComplete(platform::Event& e);
  void onPlayerNotify(platform::Event& e);
  void onEdit(const platform::ValueList& args = {});

  // Selection and tools.
  void bundleSeleted(const std::shared_ptr<tarvine::MxSprite>& object, bool byTouch);
  void bundleUnseleted(bool byTouch);
  void freshEditorState();
  void onBundleFacingBtnTap();
  void onBundleResnapshotBtnTap();
  void onBundleDeleteBtnTap();
  void onBundleZoomInBtnTap();
  void onBundleZoomOutBtnTap();
  void onCameraZInBtnTap();
  void onCameraZOutBtnTap();
  void onActionBtnTap();
  void onBundleZChangeProgress(platform::Event& e);
  void onBundleZChangeProgressEnd(platform::Event& e);
  void openContentStore();
  void openActionStore();
  void onInputTextChange(const platform::Value& value = platform::Value());
  // Hooks with no behaviour.
  void onRequestSoftKeyboard(platform::Event&) {}
  void onHideSoftKeyboard(platform::Event&) {}
  void onRecordDialogCancel(const platform::Value&) {}
  void onRecordDialogRecord(const platform::Value&) {}
  void onRecordDialogFinish(const platform::Value&) {}

  // Steps, timeline and playback.
  void onTimelineProgressBegin(platform::Event& e);
  void onTimelineProgress(platform::Event& e);
  void onTimelineProgressEnd(platform::Event& e);
  void goStep(int step, bool unselect);
  void timelineControlVisible(int step, bool visible);
  void onInsertStepBtnTap();
  void onDeleteStepBtnTap();
  void onCopyStepBtnTap();
  void onPasteStepBtnTap();
  void deleteStep();
  void deleteStepAlertCloseHandler(platform::Event* e, const platform::Value& data);
  void onConfirmBtnTap();
  void save();
  void onPlayBtnTap();
  void onPlayStartComplete(const platform::ValueList& args = {});
  void onPlayStopComplete(const platform::ValueList& args = {});
  void onStepStart(const platform::ValueList& args = {});
  void idleNormal(const platform::ValueList& args = {});

  // Leaving, saving, publishing and export.
  void onBackBtnTap();
  void showBackDialog();
  void onPublishBtnTap();
  void onUploadBtnTap();
  void onUnSaveBtnTap();
  void onUploadResult_upload(int code);
  void onUploadResult_publish(int code);
  void onRecordVideoBegin();
  void onRecordVideoProgress(double percent);
  void onRecordVideoComplete(const std::string& path);
  void createPreview();

  // Injected views (aliases of the layout).
  std::shared_ptr<tarvine::Editor> player;
  std::shared_ptr<tarvine::UITemplate> root;
  std::shared_ptr<tarvine::Button> backBtn;
  std::shared_ptr<tarvine::Button> publishBtn;
  std::shared_ptr<tarvine::Button> confirmBtn;
  std::shared_ptr<tarvine::Button> playBtn;
  std::shared_ptr<tarvine::Button> facingBtn;
  std::shared_ptr<tarvine::Button> resnapshotBtn;
  std::shared_ptr<tarvine::Button> deleteBtn;
  std::shared_ptr<tarvine::VGroup> transformGroup;
  std::shared_ptr<tarvine::VSlide> bundleZChangeSlide;
  std::shared_ptr<tarvine::ImageView> direction;
  std::shared_ptr<tarvine::TextInput> inputText;
  std::shared_ptr<TimelineEditorBar> timeline;
  std::shared_ptr<tarvine::Label> durationText;
  std::shared_ptr<tarvine::Label> progressTimeLabel;
  std::shared_ptr<tarvine::Label> progressStepLabel;
  std::shared_ptr<tarvine::HGroupBox> timelineControlPan;
  std::shared_ptr<tarvine::Button> insertStepBtn;
  std::shared_ptr<tarvine::Button> deleteStepBtn;
  std::shared_ptr<tarvine::Button> copyStepBtn;
  std::shared_ptr<tarvine::Button> pasteStepBtn;
  std::shared_ptr<tarvine::VGroup> materialGroup;
  std::shared_ptr<tarvine::PanelControl> topPanel;
  std::shared_ptr<tarvine::Dialog> backDialog;
  std::shared_ptr<tarvine::Dialog> failDialog;

  std::shared_ptr<EditorScreen> external() const { return external_.lock(); }
  void setExternal(const platform::Value& screen);

  // Own state.
  bool sceneBackGroundChanged = false;
  uint64_t timelineControlTimer = 0;
  platform::Point tmpPoint, resultPoint, tmpPoint2, resultPoint2;
  std::shared_ptr<tarvine::Loading> mLoading;
  tarvine::Logger logger;
  static platform::Point HELPER_POINT;

  // A script function that calls method on this controller while it lives.
  platform::Value boundFunction(void (EditorPortraitAction::*method)());
  // Sends an event on the layout root (not bubbling).
  void sendOnRoot(const char* type, const platform::Value& data = platform::Value(nullptr));

 private:
  void onRootBack(platform::Event&) { onBackBtnTap(); }
  void onRootClear(platform::Event&);

  std::weak_ptr<EditorScreen> external_;
  std::unique_ptr<EditorSelectionTools> selection_;
  std::unique_ptr<EditorStepControl> steps_;
  std::unique_ptr<EditorPublishing> publishing_;
};

}  // namespace kestrova::app
