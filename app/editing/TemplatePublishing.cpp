/*
 * Carries a film from the back, save or publish button to its end, each upload answering later
 * through a controller method that leads back here. Saving runs upload(), then uploaded(), then
 * leaves. Publishing runs publish(), published(), the recording's progress calls and
 * recordComplete(), which hands the video to the screen. The progress overlay is shared
 * application state, so it is asked for through LoadingProgress::current() before being shown or
 * cancelled.
 */
#include "app/editing/TemplatePublishing.h"

#include "app/editing/DubPanel.h"
#include "app/editing/EditorPublishing.h"
#include "app/editing/TemplateAction.h"
#include "app/editing/TemplatePlayback.h"
#include "app/editing/TemplateScreen.h"
#include "app/shell/LoadingProgress.h"
#include "engine/foundation/Ticker.h"
#include "engine/player/IVideoHelper.h"

namespace kestrova::app {

namespace {
using platform::Value;
using P = EditorPublishing;
}  // namespace

void TemplatePublishing::back() {
  auto& p = *a_.player;
  // A running dub is stopped and the method goes on, so its result counts in the edit check below.
  // A running export ends the method instead, and leaving takes another press.
  if (a_.recordPanel && a_.recordPanel->isRecording()) a_.recordPanel->stopRecord();
  auto recorder = P::exporter();
  if (recorder && recorder->isRecording()) {
    p.stopRecordVideo();
    return;
  }
  if (p.hasEdited() || p.checkLocal()) {
    showBackDialog();
    a_.playingEnabled(false);
    p.pause();
    return;
  }
  leave();
}

void TemplatePublishing::leave() {
  if (auto screen = a_.external()) screen->onBack(nullptr);
}

void TemplatePublishing::showBackDialog() {
  if (!a_.backDialog || !a_.player->isPublishAble()) return;
  auto& dialog = *a_.backDialog;
  // Texts and callbacks are pushed in pairs, in the same order, because a button finds its action
  // by its place in the list.
  Value texts = dialog.buttonTexts();
  Value calls = dialog.callBacks();
  texts.push(Value(P::TEXT_PUBLISH));
  calls.push(a_.boundFunction(&TemplateAction::onPublishBtnTap));
  texts.push(Value(TEXT_DISCARD));
  calls.push(a_.boundFunction(&TemplateAction::onUnSaveBtnTap));
  dialog.show();
}

void TemplatePublishing::unsave() {
  if (a_.recordPanel) a_.recordPanel->clear();
  a_.player->abandon();
  leave();
}

void TemplatePublishing::quitUnpublished() { leave(); }

void TemplatePublishing::showSaving() {
  // An overlay already showing is left as it is, and mLoading with it.
  if (!LoadingProgress::current())
    a_.mLoading = LoadingProgress::show(a_.player, P::TEXT_SAVING, a_.root, nullptr, true);
}

void TemplatePublishing::cancelLoading() {
  if (!LoadingProgress::current()) return;
  LoadingProgress::cancel();
  a_.mLoading = nullptr;
}

void TemplatePublishing::upload() {
  showSaving();
  a_.player->upload(platform::callable_mp(&a_, &TemplateAction::onUploadResult_upload));
}

void TemplatePublishing::uploaded(int code) {
  cancelLoading();
  a_.logger.info("template film saved to the service, result", code);
  // Zero is success and any other code a failure. On failure the draft is not abandoned, so a
  // retry still has a film to upload.
  if (code != 0) {
    if (!a_.failDialog) return;
    auto& dialog = *a_.failDialog;
    dialog.setTitleText(P::TEXT_SAVE_FAILED);
    Value texts = dialog.buttonTexts();
    Value calls = dialog.callBacks();
    texts.push(Value(P::TEXT_RETRY));
    calls.push(a_.boundFunction(&TemplateAction::onUploadBtnTap));
    texts.push(Value(P::TEXT_QUIT));
    // The dialog's callback holds the screen weakly: the screen owns the layout and its
    // controller, and a strong reference would close a cycle. If the screen has gone, the button
    // does nothing.
    std::weak_ptr<TemplateScreen> screen = a_.external();
    calls.push(Value::function([screen](const platform::ValueList&) {
      if (auto s = screen.lock()) s->onBack(nullptr);
      return Value();
    }));
    dialog.show();
    return;
  }
  a_.player->abandon();
  leave();
}

void TemplatePublishing::publish() {
  auto& p = *a_.player;
  if (p.isPublishAble()) {
    showSaving();
    p.upload(platform::callable_mp(&a_, &TemplateAction::onUploadResult_publish));
  }
  if (a_.publishBtn) a_.publishBtn->setEnabled(false);
}

void TemplatePublishing::published(int code) {
  cancelLoading();
  a_.logger.info("template film uploaded for publishing, result", code);
  if (code != 0) {
    if (!a_.failDialog) return;
    auto& dialog = *a_.failDialog;
    dialog.setTitleText(P::TEXT_PUBLISH_FAILED);
    Value texts = dialog.buttonTexts();
    Value calls = dialog.callBacks();
    texts.push(Value(P::TEXT_RETRY));
    calls.push(a_.boundFunction(&TemplateAction::onPublishBtnTap));
    texts.push(Value(P::TEXT_QUIT));
    // The film never reached the service: leaving keeps its local draft.
    calls.push(a_.boundFunction(&TemplateAction::onQuitAfterFailedPublish));
    dialog.setOnHideComplete(a_.boundFunction(&TemplateAction::onHideComplete));
    dialog.show();
    return;
  }
  auto& p = *a_.player;
  // Reached only with code 0, when the service has the film and the local draft is no longer
  // needed.
  p.abandon();
  a_.onRecordVideoBegin();
  p.startRecordVideo(P::exporter(), platform::callable_mp(&a_, &TemplateAction::onRecordVideoProgress),
                     platform::callable_mp(&a_, &TemplateAction::onRecordVideoComplete));
  if (!LoadingProgress::current()) {
    // The overlay is laid over the player's grandparent when there is one and it is a ViewControl;
    // otherwise the mask is null.
    auto* parent = p.parent();
    auto* grand = parent ? parent->parent() : nullptr;
    auto mask = grand ? std::dynamic_pointer_cast<tarvine::ViewControl>(grand->shared_from_this()) : nullptr;
    a_.mLoading =
        LoadingProgress::show(a_.player, std::string(P::TEXT_EXPORTING) + "0%", mask, a_.topPanel, false);
  }
}

void TemplatePublishing::recordProgress(double percent) {
  auto overlay = LoadingProgress::current();
  // Progress arriving after the overlay was cancelled is dropped. A percentage of 42 gives a text
  // ending in "42%" and the same value to the bar.
  if (!overlay) return;
  overlay->setText(std::string(P::TEXT_EXPORTING) + Value(percent).toString() + "%");
  overlay->setProgress(percent);
}

void TemplatePublishing::recordComplete(const std::string& videoPath) {
  // Armed before the path is looked at, so success and failure both get it; playStopped() skips it
  // while publishing.
  tarvine::Ticker::doOnce(TemplatePlayback::kIdleNormalMs,
                          tarvine::Callback(platform::callable_mp(&a_, &TemplateAction::idleNormal)));
  cancelLoading();
  a_.logger.info("template video recorded", videoPath.empty() ? std::string("none") : videoPath);
  if (videoPath.empty()) {
    // An empty path means no video came out, so the user may try again if the film has a length.
    if (a_.publishBtn) a_.publishBtn->setEnabled(a_.player->totalTime() > 0);
    return;
  }
  if (auto screen = a_.external()) screen->onPublish(videoPath);
}

}  // namespace kestrova::app
