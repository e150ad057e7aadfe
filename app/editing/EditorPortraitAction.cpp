/*
 * Connects the views and the player of the editor layout to three helper objects. initialize
 * attaches the listeners and tap handlers; from then on an event enters a handler here, which
 * unpacks it where needed and calls selection_, steps_ or publishing_. Many handlers first test
 * player and do nothing without it. The helpers work on this object's public views and state, so
 * those members are shared between them. The root's "clear" event takes the overlays, dialogs and
 * the timer down again.
 */
#include "app/editing/EditorPortraitAction.h"

#include "platform/core/ProcessWide.h"

#include "app/editing/EditorPublishing.h"
#include "app/editing/EditorScreen.h"
#include "app/editing/EditorSelectionTools.h"
#include "app/editing/EditorStepControl.h"
#include "app/editing/LayoutHandlers.h"
#include "platform/core/MethodBind.h"
#include "app/shell/Common.h"
#include "app/shell/NativeBridge.h"
#include "engine/player/Cover.h"
#include "engine/rig/MxSprite.h"
#include "engine/widgets/ProgressEvent.h"
#include "platform/core/RunLoop.h"
#include "platform/scene/GlowFilter.h"

namespace kestrova::app {

namespace {
using A = EditorPortraitAction;
using platform::Value;

std::function<void()>& recorderSetUp() {
  // Both statics are made on the first call, so the reset is registered once, however often the
  // hook is read or replaced.
  static std::function<void()> setUp;
  // What was provided goes with a reset of the process-wide state, like the
  // recorder it sets up.
  static const bool registered = platform::ProcessWide::registerReset("EditorPortraitAction.recorderSetUp", [] { setUp = nullptr; });
  (void)registered;
  return setUp;
}

// Gives null for an event of another type; callers test the result before they read its numbers.
tarvine::ProgressEvent* progressOf(platform::Event& e) { return dynamic_cast<tarvine::ProgressEvent*>(&e); }
}  // namespace

platform::Point EditorPortraitAction::HELPER_POINT{0, 0};

const platform::ClassInfo& EditorPortraitAction::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<A>("EditorPortraitAction", &tarvine::Action::staticClassInfo())
          .field("player", &A::player)
          .field("root", &A::root)
          .prop("external", &A::external, &A::setExternal)
          .field("backBtn", &A::backBtn)
          .field("publishBtn", &A::publishBtn)
          .field("confirmBtn", &A::confirmBtn)
          .field("playBtn", &A::playBtn)
          .field("facingBtn", &A::facingBtn)
          .field("resnapshotBtn", &A::resnapshotBtn)
          .field("deleteBtn", &A::deleteBtn)
          .field("transformGroup", &A::transformGroup)
          .field("bundleZChangeSlide", &A::bundleZChangeSlide)
          .field("direction", &A::direction)
          .field("inputText", &A::inputText)
          .field("timeline", &A::timeline)
          .field("durationText", &A::durationText)
          .field("progressTimeLabel", &A::progressTimeLabel)
          .field("progressStepLabel", &A::progressStepLabel)
          .field("timelineControlPan", &A::timelineControlPan)
          .field("insertStepBtn", &A::insertStepBtn)
          .field("deleteStepBtn", &A::deleteStepBtn)
          .field("copyStepBtn", &A::copyStepBtn)
          .field("pasteStepBtn", &A::pasteStepBtn)
          .field("materialGroup", &A::materialGroup)
          .field("topPanel", &A::topPanel)
          .field("backDialog", &A::backDialog)
          .field("failDialog", &A::failDialog)
          // Handlers a layout may bind its own buttons to.
          .method("onBundleZoomInBtnTap", platform::bindMethod(&A::onBundleZoomInBtnTap))
          .method("onBundleZoomOutBtnTap", platform::bindMethod(&A::onBundleZoomOutBtnTap))
          .method("onCameraZInBtnTap", platform::bindMethod(&A::onCameraZInBtnTap))
          .method("onCameraZOutBtnTap", platform::bindMethod(&A::onCameraZOutBtnTap))
          .method("onActionBtnTap", platform::bindMethod(&A::onActionBtnTap))
          .method("onBackBtnTap", platform::bindMethod(&A::onBackBtnTap))
          .method("onPublishBtnTap", platform::bindMethod(&A::onPublishBtnTap))
          .method("freshEditorState", platform::bindMethod(&A::freshEditorState))
          .build();
  return info;
}

// The helpers receive a reference to a controller that is still being built, and the injected
// views are null at this point. They are owned here and destroyed with the controller.
EditorPortraitAction::EditorPortraitAction()
    : logger(tarvine::Logger::getLogger("EditorPortraitAction")),
      selection_(std::make_unique<EditorSelectionTools>(*this)),
      steps_(std::make_unique<EditorStepControl>(*this)),
      publishing_(std::make_unique<EditorPublishing>(*this)) {}

// Defined here, where the helper classes are complete; the header only declares them, and
// unique_ptr needs the full type to delete.
EditorPortraitAction::~EditorPortraitAction() = default;

void EditorPortraitAction::provideRecorderSetUp(std::function<void()> setUp) { recorderSetUp() = std::move(setUp); }

// Stored weakly: external() returns null once the screen is gone, so users have to test it.
void EditorPortraitAction::setExternal(const Value& screen) { external_ = screen.as<EditorScreen>(); }

Value EditorPortraitAction::boundFunction(void (A::*method)()) {
  return weakScriptFunction(this, method);
}

void EditorPortraitAction::sendOnRoot(const char* type, const Value& data) {
  // The false argument keeps the event from bubbling. Without a root it is dropped.
  if (root) root->dispatchEventWith(type, false, data);
}

void EditorPortraitAction::initialize(const std::shared_ptr<tarvine::IViewControl>& view) {
  // Needs the views injected beforehand. Each one is optional: a layout that leaves out a button
  // or the timeline just gets no handler for it.
  tarvine::Action::initialize(view);
  using platform::callable_mp;
  // A button's tap handler (its tap gesture starts with the first one).
  auto tap = [this](const std::shared_ptr<tarvine::Button>& button, void (A::*m)()) {
    // The handler refers to this controller only while it lives, so a button that outlasts it
    // calls nothing.
    if (button) button->setOnTap(boundFunction(m));
  };
  if (player) {
    player->addEventListener(tarvine::Player::EVENT_TYPE_LOAD_BEGIN, callable_mp(this, &A::onPlayerLoadBegin));
    player->addEventListener(tarvine::Player::EVENT_TYPE_LOAD_ERROR, callable_mp(this, &A::onPlayerLoadError));
    player->addEventListener(tarvine::Player::EVENT_TYPE_LOAD_COMPLETE, callable_mp(this, &A::onPlayerLoadComplete));
    // These four notices arrive as value lists rather than events, hence the Callback wrapper and
    // the different handler signature.
    player->addEditListener(tarvine::Callback(callable_mp(this, &A::onEdit)));
    player->addStepStartListener(tarvine::Callback(callable_mp(this, &A::onStepStart)));
    player->addPlayStopListener(tarvine::Callback(callable_mp(this, &A::onPlayStopComplete)));
    player->addPlayStartListener(tarvine::Callback(callable_mp(this, &A::onPlayStartComplete)));
    player->addEventListener("notify", callable_mp(this, &A::onPlayerNotify));
  }
  tap(playBtn, &A::onPlayBtnTap);
  tap(confirmBtn, &A::onConfirmBtnTap);
  tap(facingBtn, &A::onBundleFacingBtnTap);
  tap(resnapshotBtn, &A::onBundleResnapshotBtnTap);
  tap(deleteBtn, &A::onBundleDeleteBtnTap);
  tap(backBtn, &A::onBackBtnTap);
  tap(publishBtn, &A::onPublishBtnTap);
  // Confirm and publish start out disabled, and no method of this class enables them.
  if (confirmBtn) confirmBtn->setEnabled(false);
  if (publishBtn) publishBtn->setEnabled(false);
  if (inputText) {
    // Adapts the script-style call to the handler: the first argument is passed on, or an empty
    // Value when the list is empty.
    inputText->setOnChange(Value::function([call = callable_mp(this, &A::onInputTextChange)](const platform::ValueList& a) {
      call(a.empty() ? Value() : a[0]);
      return Value();
    }));
    inputText->addEventListener("event.requestSoftKeyboard", callable_mp(this, &A::onRequestSoftKeyboard));
    inputText->addEventListener("event.hideSoftKeyboard", callable_mp(this, &A::onHideSoftKeyboard));
  }
  if (timeline) {
    timeline->addEventListener(tarvine::ProgressEvent::PROGRESS, callable_mp(this, &A::onTimelineProgress));
    timeline->addEventListener(tarvine::ProgressEvent::PROGRESS_BEGIN, callable_mp(this, &A::onTimelineProgressBegin));
    timeline->addEventListener(tarvine::ProgressEvent::PROGRESS_END, callable_mp(this, &A::onTimelineProgressEnd));
  }
  if (bundleZChangeSlide) {
    // The slider reports movement and its end; unlike the timeline above, its begin is not
    // listened to.
    bundleZChangeSlide->addEventListener(tarvine::ProgressEvent::PROGRESS, callable_mp(this, &A::onBundleZChangeProgress));
    bundleZChangeSlide->addEventListener(tarvine::ProgressEvent::PROGRESS_END,
                                         callable_mp(this, &A::onBundleZChangeProgressEnd));
  }
  for (const auto& label : {progressTimeLabel, progressStepLabel})
    if (label) label->setFilter(std::make_shared<platform::GlowFilter>(0x000000, 1, 1));
  tap(insertStepBtn, &A::onInsertStepBtnTap);
  tap(deleteStepBtn, &A::onDeleteStepBtnTap);
  tap(copyStepBtn, &A::onCopyStepBtnTap);
  tap(pasteStepBtn, &A::onPasteStepBtnTap);
  // Tested first, because calling an empty std::function throws. The hook runs again for each
  // controller that is initialized.
  if (recorderSetUp()) recorderSetUp()();
  if (root) {
    root->addEventListener(EVENT_ON_BACK, callable_mp(this, &A::onRootBack));
    root->addEventListener(EVENT_CLEAR, callable_mp(this, &A::onRootClear));
  }
}

void EditorPortraitAction::onRootClear(platform::Event&) {
  // The screen closes: panels, dialogs, overlays and timers of this controller go.
  publishing_->cancelLoading();
  // Zero means that no timer is pending. Setting it back keeps a later clear from cancelling an id
  // that is no longer ours.
  if (timelineControlTimer != 0) {
    platform::RunLoop::main().clearTimer(timelineControlTimer);
    timelineControlTimer = 0;
  }
  steps_->hidePanel();
  // Called through the wrapper that does not ask for a player, so the selection is dropped even
  // when the player is missing.
  bundleUnseleted(false);
  if (direction) direction->setExists(false);
  for (const auto& label : {progressTimeLabel, progressStepLabel})
    if (label) label->setExists(false);
  for (const auto& dialog : {backDialog, failDialog})
    if (dialog && dialog->exists()) dialog->hide();
  // A static call: it is not bound to this controller's own views.
  tarvine::Cover::cancel();
}

// ---------------------------------------------------------------- loading and notifies

void EditorPortraitAction::onPlayerLoadBegin(platform::Event&) {
  // The overlay belongs over the player's parent if that is a ViewControl. With no parent, or a
  // parent of another type, the cast gives null and the player itself is covered.
  auto owner = player ? std::dynamic_pointer_cast<tarvine::ViewControl>(
                            player->parent() ? player->parent()->shared_from_this() : nullptr)
                      : nullptr;
  tarvine::Loading::show(owner ? owner : std::static_pointer_cast<tarvine::ViewControl>(player),
                         tarvine::Editor::LOADING_TEXT, nullptr, nullptr);
}

void EditorPortraitAction::onPlayerLoadError(platform::Event&) {
  // The overlay goes and the reference to it is dropped before the toast reports the failure. The
  // editor stays open.
  tarvine::Loading::cancel();
  mLoading = nullptr;
  NativeBridge::interactive()->showToastText("加载失败!", 0);
}

void EditorPortraitAction::onPlayerLoadComplete(platform::Event&) {
  if (player) selection_->onLoadComplete();
}

void EditorPortraitAction::onPlayerNotify(platform::Event& e) {
  if (player) selection_->onNotify(e.data());
}

// The arguments are ignored: whatever the edit was, the whole tool state is worked out anew.
void EditorPortraitAction::onEdit(const platform::ValueList&) { freshEditorState(); }

// ---------------------------------------------------------------- selection and tools

void EditorPortraitAction::bundleSeleted(const std::shared_ptr<tarvine::MxSprite>& object, bool) {
  // The touch flag is not used, so a selection made by code and one made by a finger are treated
  // alike.
  if (player) selection_->bundleSeleted(object);
}
// Works without a player, which onRootClear relies on while closing.
void EditorPortraitAction::bundleUnseleted(bool) { selection_->bundleUnseleted(); }
void EditorPortraitAction::freshEditorState() {
  if (player) selection_->freshEditorState();
}
void EditorPortraitAction::onBundleFacingBtnTap() { selection_->facing(); }
void EditorPortraitAction::onBundleResnapshotBtnTap() { selection_->resnapshot(); }
void EditorPortraitAction::onBundleDeleteBtnTap() { selection_->drop(); }
// Zooming in and out share one helper method; true means in. The camera pair below follows the
// same pattern.
void EditorPortraitAction::onBundleZoomInBtnTap() { selection_->zoom(true); }
void EditorPortraitAction::onBundleZoomOutBtnTap() { selection_->zoom(false); }
void EditorPortraitAction::onCameraZInBtnTap() { selection_->cameraDepth(true); }
void EditorPortraitAction::onCameraZOutBtnTap() { selection_->cameraDepth(false); }
void EditorPortraitAction::onActionBtnTap() { selection_->action(); }
void EditorPortraitAction::onBundleZChangeProgress(platform::Event& e) {
  // bytesLoaded carries the slider's position here, not a byte count.
  if (auto* p = progressOf(e)) selection_->depthProgress(p->bytesLoaded);
}
void EditorPortraitAction::onBundleZChangeProgressEnd(platform::Event&) { selection_->depthEnd(); }
void EditorPortraitAction::openContentStore() { selection_->openContentStore(); }
void EditorPortraitAction::openActionStore() { selection_->openActionStore(); }
// The new text is not handed on; the helper is just told that it changed.
void EditorPortraitAction::onInputTextChange(const Value&) { selection_->subtitleChanged(); }

// ---------------------------------------------------------------- steps, timeline and playback

void EditorPortraitAction::onTimelineProgressBegin(platform::Event&) { steps_->progressBegin(); }
void EditorPortraitAction::onTimelineProgress(platform::Event& e) {
  // Both conditions matter: the event must really be a ProgressEvent and a film must be there.
  // bytesLoaded is the position and bytesTotal the range it is measured against.
  if (auto* p = progressOf(e); p && player) steps_->progress(p->bytesLoaded, p->bytesTotal);
}
void EditorPortraitAction::onTimelineProgressEnd(platform::Event& e) {
  // The end needs the final position alone, so the total is left out.
  if (auto* p = progressOf(e); p && player) steps_->progressEnd(p->bytesLoaded);
}
void EditorPortraitAction::goStep(int step, bool unselect) {
  // Without a player there is no step to go to, and the call does nothing.
  if (player) steps_->goStep(step, unselect);
}
void EditorPortraitAction::timelineControlVisible(int step, bool visible) { steps_->timelineControlVisible(step, visible); }
void EditorPortraitAction::onInsertStepBtnTap() {
  if (player) steps_->insert();
}
// Deletes without asking. This button and the alert's handler below meet in deleteStep, so a rule
// for deleting belongs there.
void EditorPortraitAction::onDeleteStepBtnTap() { deleteStep(); }
void EditorPortraitAction::onCopyStepBtnTap() {
  if (player) steps_->copy();
}
void EditorPortraitAction::onPasteStepBtnTap() {
  if (player) steps_->paste();
}
void EditorPortraitAction::deleteStep() {
  if (player) steps_->deleteStep();
}
void EditorPortraitAction::deleteStepAlertCloseHandler(platform::Event*, const Value& data) {
  // The label must be exactly "OK"; any other answer closes the alert with the step kept.
  if (data.get("label").toString() == "OK") deleteStep();
}
void EditorPortraitAction::onConfirmBtnTap() {
  if (player) steps_->confirm();
}
void EditorPortraitAction::save() {
  // Goes straight to the player, past the publishing helper.
  if (player) player->save();
}
void EditorPortraitAction::onPlayBtnTap() {
  // Just asks for playback. The helper hears of the actual start and stop through the two methods
  // below, which the player calls.
  if (player) steps_->play();
}
void EditorPortraitAction::onPlayStartComplete(const platform::ValueList&) {
  if (player) steps_->playStarted();
}
void EditorPortraitAction::onPlayStopComplete(const platform::ValueList&) {
  if (player) steps_->playStopped();
}
void EditorPortraitAction::onStepStart(const platform::ValueList&) {}
void EditorPortraitAction::idleNormal(const platform::ValueList&) { Common::IdleNormal(); }

// ---------------------------------------------------------------- leaving, saving, publishing

void EditorPortraitAction::onBackBtnTap() {
  // Reached from the back button and, through onRootBack, from the root's "onBack" event, so both
  // ways out behave the same.
  if (player) publishing_->back();
}
void EditorPortraitAction::showBackDialog() { publishing_->showBackDialog(); }
void EditorPortraitAction::onPublishBtnTap() {
  // Starting to publish, upload or leave unsaved needs a player, so each of these taps is ignored
  // without one.
  if (player) publishing_->publish();
}
void EditorPortraitAction::onUploadBtnTap() {
  if (player) publishing_->upload();
}
void EditorPortraitAction::onUnSaveBtnTap() {
  if (player) publishing_->unsave();
}
// Results and recording notices are passed on without a player check, so the helper learns how a
// job ended even if the player has gone meanwhile.
void EditorPortraitAction::onUploadResult_upload(int code) { publishing_->uploaded(code); }
void EditorPortraitAction::onUploadResult_publish(int code) { publishing_->published(code); }
void EditorPortraitAction::onRecordVideoBegin() { publishing_->recordBegin(); }
void EditorPortraitAction::onRecordVideoProgress(double percent) { publishing_->recordProgress(percent); }
void EditorPortraitAction::onRecordVideoComplete(const std::string& path) { publishing_->recordComplete(path); }
void EditorPortraitAction::createPreview() {
  // Unlike the notices above this starts new work, so it needs the player.
  if (player) publishing_->createPreview();
}

}  // namespace kestrova::app
