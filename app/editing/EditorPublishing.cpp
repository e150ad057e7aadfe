/*
 * Runs the steps by which the editor is left with its film dropped, saved or published, and takes
 * the draft's cover shot. The work is asynchronous: an upload is handed a callback bound to the
 * controller a_, and a result code of 0 leads on to the next step, any other code to the retry
 * dialog. After a publish upload the next step is recording, whose path goes to the screen. These
 * steps share a_.mLoading as the one overlay slot, so an overlay must be cancelled before another
 * can be shown.
 */
#include "app/editing/EditorPublishing.h"

#include "app/editing/EditorPortraitAction.h"
#include "app/editing/EditorScreen.h"
#include "app/shell/ExportAction.h"
#include "app/shell/VideoHelper.h"
#include "engine/foundation/Ticker.h"
#include "engine/player/Snapshot.h"
#include "engine/rig/MxSprite.h"

namespace kestrova::app {

namespace {
using platform::Value;
}

std::shared_ptr<tarvine::IVideoHelper> EditorPublishing::exporter() {
  if (auto installed = ExportAction::recorder()) return installed;
  return VideoHelper::instance();
}

void EditorPublishing::back() {
  auto& p = *a_.player;
  auto recorder = exporter();
  if (recorder && recorder->isRecording()) {
    p.stopRecordVideo();
    return;
  }
  if (p.hasEdited() || p.checkLocal())
    a_.showBackDialog();
  else
    leave();
}

void EditorPublishing::leave() {
  if (auto screen = a_.external()) screen->onBack(nullptr);
}

void EditorPublishing::showBackDialog() {
  if (!a_.backDialog) return;
  auto& dialog = *a_.backDialog;
  Value texts = dialog.buttonTexts();
  Value calls = dialog.callBacks();
  if (a_.player->isPublishAble()) {
    texts.push(Value(TEXT_PUBLISH));
    calls.push(a_.boundFunction(&EditorPortraitAction::onPublishBtnTap));
  }
  texts.push(Value(TEXT_SAVE));
  calls.push(a_.boundFunction(&EditorPortraitAction::onUploadBtnTap));
  texts.push(Value(TEXT_UNSAVE));
  calls.push(a_.boundFunction(&EditorPortraitAction::onUnSaveBtnTap));
  dialog.show();
}

void EditorPublishing::showSaving() {
  if (!a_.mLoading) a_.mLoading = tarvine::Loading::show(a_.player, TEXT_SAVING, a_.root, nullptr);
}

void EditorPublishing::cancelLoading() {
  if (!a_.mLoading) return;
  tarvine::Loading::cancel();
  a_.mLoading = nullptr;
}

void EditorPublishing::upload() {
  showSaving();
  a_.player->upload(platform::callable_mp(&a_, &EditorPortraitAction::onUploadResult_upload));
}

void EditorPublishing::showRetry(const char* title, void (EditorPortraitAction::*retry)()) {
  if (!a_.failDialog) return;
  auto& dialog = *a_.failDialog;
  dialog.setTitleText(title);
  Value texts = dialog.buttonTexts();
  Value calls = dialog.callBacks();
  texts.push(Value(TEXT_RETRY));
  calls.push(a_.boundFunction(retry));
  texts.push(Value(TEXT_QUIT));
  std::weak_ptr<EditorScreen> screen = a_.external();
  // Holds the screen weakly, so the callbacks kept by the dialog do not keep the screen alive;
  // once it is gone the tap does nothing.
  calls.push(Value::function([screen](const platform::ValueList&) {
    if (auto s = screen.lock()) s->onBack(nullptr);
    return Value();
  }));
  dialog.show();
}

void EditorPublishing::uploaded(int code) {
  cancelLoading();
  if (code != 0) {
    showRetry(TEXT_SAVE_FAILED, &EditorPortraitAction::onUploadBtnTap);
    return;
  }
  // Must come before leave(), because the screen's onBack() ends by clearing the film this call
  // works on.
  a_.player->abandon();
  leave();
}

void EditorPublishing::unsave() {
  a_.player->abandon();
  leave();
}

void EditorPublishing::publish() {
  auto& p = *a_.player;
  if (p.isPublishAble()) {
    showSaving();
    p.upload(platform::callable_mp(&a_, &EditorPortraitAction::onUploadResult_publish));
  }
  if (a_.publishBtn) a_.publishBtn->setEnabled(false);
}

void EditorPublishing::published(int code) {
  cancelLoading();
  if (code != 0) {
    showRetry(TEXT_PUBLISH_FAILED, &EditorPortraitAction::onPublishBtnTap);
    return;
  }
  auto& p = *a_.player;
  p.abandon();
  a_.onRecordVideoBegin();
  p.startRecordVideo(exporter(), platform::callable_mp(&a_, &EditorPortraitAction::onRecordVideoProgress),
                     platform::callable_mp(&a_, &EditorPortraitAction::onRecordVideoComplete));
  a_.freshEditorState();
  // The saving overlay was cancelled above, so the slot is normally empty here. The mask is the
  // player's grandparent if that is a ViewControl, else null.
  if (!a_.mLoading) {
    auto* parent = p.parent();
    auto* grand = parent ? parent->parent() : nullptr;
    auto mask = grand ? std::dynamic_pointer_cast<tarvine::ViewControl>(grand->shared_from_this()) : nullptr;
    a_.mLoading = tarvine::Loading::show(a_.player, std::string(TEXT_EXPORTING) + "0%", mask, a_.topPanel);
  }
}

void EditorPublishing::recordBegin() {
  a_.bundleUnseleted(false);
  a_.timelineControlVisible(0, false);
}

void EditorPublishing::recordProgress(double percent) {
  // The cast drops the fraction, so 42.9 is shown as "42%". Progress that arrives after the
  // overlay was cancelled is ignored.
  if (a_.mLoading) a_.mLoading->setText(std::string(TEXT_EXPORTING) + std::to_string(static_cast<long long>(percent)) + "%");
}

void EditorPublishing::recordComplete(const std::string& path) {
  tarvine::Ticker::doOnce(kIdleNormalMs, tarvine::Callback(platform::callable_mp(&a_, &EditorPortraitAction::idleNormal)));
  cancelLoading();
  // An empty path means that no video was produced: the user stays in the editor, and publishing
  // is offered again if the film has any length.
  if (path.empty()) {
    if (a_.publishBtn) a_.publishBtn->setEnabled(a_.player->totalTime() > 0);
    return;
  }
  if (auto screen = a_.external()) screen->onPublish(path);
}

void EditorPublishing::createPreview() {
  auto& p = *a_.player;
  // This copy keeps the object alive while the selection is lifted for the shot, so that the same
  // object can be selected again afterwards, even when no image was produced.
  auto selected = p.selected();
  if (selected) {
    p.setSelected(nullptr);
    a_.bundleUnseleted(false);
  }
  if (auto bytes = tarvine::Snapshot::displayShotBytes(p, kPreviewWidth, "png")) {
    p.savepreview(bytes);
    bytes->clear();
  }
  if (selected) {
    p.setSelected(selected);
    a_.bundleSeleted(selected, false);
  }
}

}  // namespace kestrova::app
