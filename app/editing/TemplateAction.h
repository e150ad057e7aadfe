#pragma once
// The controller of the template editing screen's layout "template": it
// plays a ready-made film in the layout's Editor and offers a short set of
// edits: stepping through it, swapping a character for a pick of the
// character store, changing a step's line of dialogue, dubbing it with the
// dub panel, and leaving, saving or publishing it. The layout injects every
// view whose alias names one of its properties before initialize(root);
// `external` is the owning TemplateScreen (held weakly: the screen owns the
// layout that owns this).
//
// This class keeps the public names and the injected views; the work is
// done by three helpers, each with one job and its own contract:
//   TemplatePlayback    loading, play and pause, steps and the position
//                       bar, the editor's notifications, dubbing, and
//                       resetting the panels ("disVisible", "clear");
//   TemplateTools       the character store, the line of dialogue, the
//                       object tools and the material requests;
//   TemplatePublishing  back, discarding, saving and publishing (upload,
//                       then the film recorded to a video) under the
//                       application's progress overlay.
//
// Layout events heard on `root`: "event.back", "clear", "disVisible",
// "touchBeganDub", "touchEndedDub". The character store panel
// (`xingxiangBox`) is driven as an IStorePanel (the store's list panel);
// a view of the layout that is not one is only put in and out of the
// layout.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/editor/Editor.h"
#include "engine/foundation/Logger.h"
#include "engine/layout/Action.h"
#include "engine/layout/PanelControl.h"
#include "engine/layout/UITemplate.h"
#include "engine/layout/VGroup.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Dialog.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/TextInput.h"
#include "engine/widgets/TimelineBar.h"
#include "platform/runtime/Point.h"

namespace tarvine {
class MxSprite;
}

namespace kestrova::app {

class DubPanel;
class LoadingProgress;
class TemplateScreen;
class TemplatePlayback;
class TemplateTools;
class TemplatePublishing;

class TemplateAction : public tarvine::Action {
  PLATFORM_OBJECT(TemplateAction)
 public:
  static constexpr const char* EVENT_BACK = "event.back";
  static constexpr const char* EVENT_CLEAR = "clear";
  static constexpr const char* EVENT_DIS_VISIBLE = "disVisible";

  TemplateAction();
  ~TemplateAction() override;

  // The store's builder of list addresses (type, first item, page size); the
  // character list's first page is built with it when a controller is made
  // (no address until one is provided).
  using StoreListAddress = std::function<std::string(const std::string& type, long start, long size)>;
  static void provideStoreList(StoreListAddress list);

  void initialize(const std::shared_ptr<tarvine::IViewControl>& view) override;

  // Loading and notifications.
  void onPlayerLoadBegin(platform::Event& e);
  void onPlayerLoadError(platform::Event& e);
  void onPlayerLoadComplete(platform::Event& e);
  void onPlayerSourceBegin(platform::Event& e);
  void onPlayerSourceComplete(platform::Event& e);
  void onPlayerNotify(platform::Event& e);
  void onEdit(const platform::ValueList& = {}) {}
  void onStepStart(const platform::ValueList& = {}) {}

  // Play, pause and steps.
  void playingEnabled(bool playing);
  void onPlayBtnTap();
  void onPauseBtnTap();
  void onPlayStartComplete(const platform::ValueList& = {});
  void onPlayStopComplete(const platform::ValueList& = {});
  void onLastBtnTap();
  void onNextBtnTap();
  void nextOrlastEnabled();
  void goStep(int) {}
  void idleNormal(const platform::ValueList& = {});

  // Selection, the character store and the line of dialogue.
  void bundleSeleted(const std::shared_ptr<tarvine::MxSprite>& object, bool byTouch);
  void bundleUnseleted(bool byTouch);
  void xingxiangBtnOnTap();
  void backToMaterial();
  void onUpSideslip();
  void onDownSideslip();
  void onTextBtnTap();
  void onInputTextChange(const platform::Value& = platform::Value());
  void onRequestSoftKeyboard(platform::Event&) {}
  void onHideSoftKeyboard(platform::Event& e);
  std::shared_ptr<tarvine::ViewControl> selectedScreen() const { return _selectedScreen; }
  void setSelectedScreen(const std::shared_ptr<tarvine::ViewControl>& panel);

  // Object tools and material requests.
  void onBundleFacingBtnTap();
  void onBundleZoomInBtnTap();
  void onBundleZoomOutBtnTap();
  void onBundleResnapshotBtnTap();
  void onBundleDeleteBtnTap();
  void onActionBtnTap();
  void onBundleBtnTap();
  void onPropBtnTap();
  void openActionStore();
  void openCameraStore();
  void openContentStore();
  void onRecordDialogCancel(const platform::Value&) {}
  void onRecordDialogRecord(const platform::Value&) {}
  void onRecordDialogFinish(const platform::Value&) {}
  void setDataProvider(const platform::Value& value);

  // Dubbing and resetting the panels.
  void onRecordStart();
  void onRecordStop();
  void disVisible();
  void clear();

  // Leaving, saving and publishing.
  void onBackBtnTap();
  void showBackDialog();
  void onPublishBtnTap();
  void onUploadBtnTap();
  void onUnSaveBtnTap();
  // "退出编辑" after a failed publish: leaves, the local draft kept.
  void onQuitAfterFailedPublish();
  void onUploadResult_upload(int code);
  void onUploadResult_publish(int code);
  void onHideComplete();
  void onRecordVideoBegin();
  void onRecordVideoProgress(double percent);
  void onRecordVideoComplete(const std::string& videoPath);

  // Injected views (aliases of the layout).
  std::shared_ptr<tarvine::UITemplate> root;
  std::shared_ptr<tarvine::Editor> player;
  std::shared_ptr<tarvine::Button> playBtn, pauseBtn, lastBtn, nextBtn;
  std::shared_ptr<tarvine::Button> backBtn, publishBtn, textBtn, backFromActionBtn;
  std::shared_ptr<tarvine::ViewControl> backFromActionBar;
  std::shared_ptr<tarvine::TimelineBar> timeline;
  std::shared_ptr<tarvine::Label> curTimeText, totalTimeText, progressTimeLabel, progressStepLabel;
  std::shared_ptr<tarvine::TextInput> inputText;
  std::shared_ptr<tarvine::ImageView> direction;
  std::shared_ptr<tarvine::ViewControl> editorGroup, controlPanel, controlPanelLow, textBtnPanel;
  std::shared_ptr<tarvine::PanelControl> topPanel;
  std::shared_ptr<DubPanel> recordPanel;
  std::shared_ptr<tarvine::ViewControl> xingxiangBox;
  std::shared_ptr<tarvine::Dialog> backDialog, failDialog;

  std::shared_ptr<TemplateScreen> external() const { return external_.lock(); }
  void setExternal(const platform::Value& screen);

  // Own state.
  std::string xingxiangURL;
  int32_t lastValue = 0;
  platform::Value _dataProvider = platform::Value(nullptr);
  std::string _target;
  int32_t _step = 0;
  std::shared_ptr<LoadingProgress> mLoading;
  tarvine::Logger logger;
  static platform::Point HELPER_POINT;

  // A script function that calls method on this controller while it lives.
  platform::Value boundFunction(void (TemplateAction::*method)());
  // The bar's position of the editor's current time.
  double position() const;

 private:
  void onRootBack(platform::Event&) { onBackBtnTap(); }
  void onRootClear(platform::Event&) { clear(); }
  void onRootDisVisible(platform::Event&) { disVisible(); }
  void onDubBegan(platform::Event&) { onRecordStart(); }
  void onDubEnded(platform::Event&) { onRecordStop(); }

  std::shared_ptr<tarvine::ViewControl> _selectedScreen;
  std::weak_ptr<TemplateScreen> external_;
  std::unique_ptr<TemplatePlayback> playback_;
  std::unique_ptr<TemplateTools> tools_;
  std::unique_ptr<TemplatePublishing> publishing_;
};

}  // namespace kestrova::app
