/*
 * Runs one share as a chain of asynchronous steps, in which each reply handler either starts the
 * next step or finishes the flow through end(). The object carries the ids, the token, the path
 * and the upload bytes from step to step, so a handler needs only the reply it is given. The list
 * behind flows() owns a flow from its first request until end() takes it out. Uploading is the
 * only part that can repeat, by way of the retry alert, and state_ tells whether an answer to that
 * alert still counts.
 */
#include "shell/share/ANEUtil.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"
#include "platform/native/Screen.h"
#include "platform/native/ViewAnimation.h"
#include "platform/runtime/AppDirs.h"
#include "platform/sdk/CloudUploadReply.h"
#include "platform/sdk/ServiceSettings.h"
#include "shell/app/HttpExchange.h"
#include "shell/app/KSVViewTool.h"
#include "shell/app/WRTRequestManager.h"
#include "shell/share/ExportFile.h"
#include "shell/share/QiniuProgressViewHolder.h"
#include "shell/share/ShareSheet.h"

namespace kestrova::shell {

namespace fs = std::filesystem;
using platform::native::Color;

namespace {

// Built on first use. The static flag makes the reset hook register just once, however often this
// is called; the hook empties the list directly, without going through end().
std::vector<std::shared_ptr<ANEUtil>>& flows() {
  static std::vector<std::shared_ptr<ANEUtil>> list;
  static const bool registered = platform::ProcessWide::registerReset("ANEUtil.flows", [] { list.clear(); });
  (void)registered;
  return list;
}

// Empty until setExportFolder() is called; a process reset empties it again, which brings back the
// default of exportFolder().
std::optional<fs::path>& exportFolderSetting() {
  static std::optional<fs::path> folder;
  static const bool registered =
      platform::ProcessWide::registerReset("ANEUtil.exportFolder", [] { folder.reset(); });
  (void)registered;
  return folder;
}

// "code" as text: a number compares as its decimal text.
std::string codeOf(const platform::Value& reply) {
  platform::Value code = reply.get("code");
  if (code.isString() || code.isNumber()) return code.toString();
  // A code that is neither text nor number becomes "", which matches none of the known codes and
  // so ends in unknownReply().
  return {};
}

std::string enc(const std::string& text) { return HttpExchange::percentEncode(text); }

}  // namespace

std::shared_ptr<ANEUtil> ANEUtil::share(const std::string& weiboId, const std::string& token,
                                        const std::string& videoPath,
                                        const platform::native::ViewControllerRef& screen, EndHandler ended) {
  auto flow = std::make_shared<ANEUtil>();
  // Set before the flow starts, because an empty weiboId ends it inside the next call: the handler
  // then runs before share() has returned.
  flow->ended_ = std::move(ended);
  flow->shareWithWeiboId(weiboId, token, videoPath, screen);
  return flow;
}

size_t ANEUtil::running() { return flows().size(); }

fs::path ANEUtil::exportFolder() {
  // Looked up anew on each call, so a folder set while a flow runs counts for its later read or
  // removal.
  if (exportFolderSetting()) return *exportFolderSetting();
  return platform::AppDirs::cacheDirectory() / "videotmp";
}

void ANEUtil::setExportFolder(fs::path folder) { exportFolderSetting() = std::move(folder); }

std::string ANEUtil::apiUrl(const std::string& act) const {
  // API ends in "act=", so act must come directly behind it, and callers add further parameters
  // with a leading "&". For example "isReady" gives "...&mod=Share&act=isReady", to which
  // "&weibo_id=..." is added.
  return platform::sdk::ServiceSettings::shared().communityBaseUrl + API + act;
}

void ANEUtil::shareWithWeiboId(const std::string& weiboId, const std::string& token, const std::string& videoPath,
                               const platform::native::ViewControllerRef& viewController) {
  _MyToken = token;
  _MyWeiboId = weiboId;
  _MyVideoPath = videoPath;
  _forwardViewCortoller = viewController;
  if (weiboId.empty()) {
    // Without the film's share id there is nothing the site could share.
    platform::trace("share: refused, the film has no share id");
    // The flow is not in flows() yet, so end() finds nothing to erase and only records the ending
    // and calls the handler.
    end({false, "the film has no share id"});
    return;
  }
  auto self = std::static_pointer_cast<ANEUtil>(shared_from_this());
  // Listed at most once: end() erases a single entry, so a second one would keep the object alive
  // and counted by running() after its end.
  if (std::find(flows().begin(), flows().end(), self) == flows().end()) flows().push_back(self);
  state_ = State::Asking;
  platform::trace("share: asking whether the video is on the site");
  // Id and token travel in the address and are therefore encoded: an "&" inside a token becomes
  // "%26" instead of starting a new parameter.
  WRTRequestManager::postWithJson(apiUrl("videoReady") + "&weibo_id=" + enc(weiboId) + "&token=" + enc(token),
                                  platform::Value(), platform::callable_mp(this, &ANEUtil::onVideoReady),
                                  platform::callable_mp(this, &ANEUtil::onRequestFailed));
}

// Failure handler of all three API requests. "videoReady" fails before there is a bar, the two
// later requests while it is still on screen. A failed upload does not come here but to
// onUploadComplete().
void ANEUtil::onRequestFailed(const RequestError& error) {
  platform::trace("share: request failed: " + error.message);
  if (progressView) takeBarOff();
  KSVViewTool::sharedManager()->showToastText(kUnknownReplyText);
  refused("the share service could not be reached: " + error.message, kUnknownReplyText);
}

// The person sees the same toast as for a failed request; only the recorded reason tells which
// request it was and what code came back.
void ANEUtil::unknownReply(const std::string& what, const std::string& code) {
  platform::trace("share: " + what + " answered an unknown code");
  KSVViewTool::sharedManager()->showToastText(kUnknownReplyText);
  refused("the share service answered \"" + what + "\" with code " + (code.empty() ? "none" : code),
          kUnknownReplyText);
}

void ANEUtil::refused(const std::string& why, const std::string& shown) {
  // Joins both texts into one reason: why "the video is empty" with shown "上传失败" gives: the video
  // is empty (shown: "上传失败").
  end({false, shown.empty() ? why : why + " (shown: \"" + shown + "\")"});
}

void ANEUtil::onVideoReady(const platform::Value& reply) {
  std::string code = codeOf(reply);
  if (code == "0") {
    platform::trace("share: sheet opened");
    // Nothing was uploaded on this route, and the local MP4 stays; only the "isReady" route
    // removes it.
    ShareSheet::open(reply.get("result"), _forwardViewCortoller);
    end({true, ""});
  } else if (code == "9") {
    startFirstUpload(reply.get("result"));
  } else if (code == "200") {
    showAlert("此视频暂不能分享", "关闭", true);
    refused("the site does not share this video", "此视频暂不能分享");
  } else {
    unknownReply("videoReady", code);
  }
}

// Makes a new strip for each attempt and puts it in progressView, where onProgress() and
// takeBarOff() find it. The first attempt passes true, a retry false.
void ANEUtil::showBar(bool handToHome) {
  double width = platform::native::Screen::mainBounds().width;
  progressView = KSVQiniuProgressView::initWithViewFrame({0, kBarY, width, kBarHeight}, Color::rgb(200, 206, 253),
                                                         Color::rgb(65, 105, 243), "正在上传中...");
  progressView->label->setTextColor(Color::white());
  if (_forwardViewCortoller) _forwardViewCortoller->view()->addSubview(progressView);
  if (!handToHome) return;
  // A cross-cast: it succeeds only when the screen's class also implements
  // QiniuProgressViewHolder, and gives null for other screens and for no screen.
  if (auto* home = dynamic_cast<QiniuProgressViewHolder*>(_forwardViewCortoller.get()))
    home->setQiniuProgressView(progressView);
}

void ANEUtil::startFirstUpload(const platform::Value& result) {
  // The bar goes up before the file is read, so each refusal below must leave through
  // cannotStart(), which takes it down again.
  showBar(true);
  // Only a regular file inside the export folder is ever sent.
  auto contents = ExportFile::read(exportFolder(), _MyVideoPath, platform::sdk::CloudUploadManager::kMaxUploadBytes);
  if (!contents.bytes) {
    platform::trace("share: the video is not uploaded: " + contents.refusal);
    cannotStart("the video is not uploaded: " + contents.refusal);
    return;
  }
  // Kept for the whole flow, since a retry sends these bytes again.
  _data = std::make_shared<std::string>(std::move(*contents.bytes));
  platform::Value token = result.get("storage_provider_token");
  _storageProviderToken = token.isString() || token.isNumber() ? token.toString() : "";
  // A file that was read but holds nothing has bytes and no refusal, so it is caught here. If
  // token and video are both empty, the reason names the video.
  if (_storageProviderToken.empty() || _data->empty()) {
    platform::trace("share: no upload token or an empty video");
    cannotStart(_data->empty() ? "the video is empty" : "the site handed out no upload token");
    return;
  }
  upload();
}

void ANEUtil::cannotStart(const std::string& why) {
  // Removed at once, without the fade of takeBarOff(), as no upload has begun.
  if (progressView) progressView->removeFromSuperview();
  showAlert("上传失败", "关闭", true);
  refused(why, "上传失败");
}

// Needs _data and _storageProviderToken filled, which startFirstUpload() checks before the first
// attempt; a retry relies on the same values.
void ANEUtil::upload() {
  state_ = State::Uploading;
  platform::trace("share: uploading " + std::to_string(_data->size()) + " bytes");
  // Each attempt gets its own manager. The member keeps it alive after this call returns, while
  // the upload goes on.
  uploader_ = std::make_shared<platform::sdk::CloudUploadManager>(platform::sdk::ServiceSettings::shared().uploadUrl);
  platform::sdk::CloudUploadManager::Option option;
  option.progressHandler = platform::callable_mp(this, &ANEUtil::onProgress);
  uploader_->putData(_data, _storageProviderToken, platform::callable_mp(this, &ANEUtil::onUploadComplete), option);
}

void ANEUtil::onProgress(double fraction) {
  // The outer progressView is the flow's strip, the inner one the bar inside it.
  if (progressView) progressView->progressView->setProgress(fraction, true);
}

void ANEUtil::takeBarOff() {
  auto bar = progressView;
  if (!bar) return;
  // The callback is bound to the bar and touches nothing of the flow, so the fade may finish after
  // the flow has ended. progressView itself stays set until the next showBar().
  platform::native::ViewAnimation::animate(
      bar, platform::native::Seconds(kFadeSeconds), {.alpha = 0.0},
      platform::callable_fn<void(bool)>(bar.get(), [view = bar.get()](bool) { view->removeFromSuperview(); }));
}

void ANEUtil::onUploadComplete(bool ok, const platform::Value& reply) {
  if (!ok) {
    platform::trace("share: upload failed");
    // Set before the fade, because alertView() ignores answers in any other state.
    state_ = State::WaitingForRetryAnswer;
    // The retry is offered once the bar is gone.
    auto bar = progressView;
    if (!bar) {
      showRetryAlert();
      return;
    }
    // Unlike in takeBarOff(), the callback is bound to the flow, which it needs for the alert. The
    // captured bar pointer keeps the strip alive until it has been removed.
    platform::native::ViewAnimation::animate(bar, platform::native::Seconds(kFadeSeconds), {.alpha = 0.0},
                                             platform::callable_fn<void(bool)>(this, [this, bar](bool) {
                                               bar->removeFromSuperview();
                                               showRetryAlert();
                                             }));
    return;
  }
  auto key = platform::sdk::CloudUploadReply::key(reply);
  // Without the key there is nothing to report to the site, so the flow ends although the upload
  // itself succeeded.
  if (!key) {
    platform::trace("share: the storage service's reply names no key");
    takeBarOff();
    showAlert("上传失败", "关闭", true);
    refused("the storage service's reply names no key", "上传失败");
    return;
  }
  state_ = State::Recording;
  platform::trace("share: upload stored");
  WRTRequestManager::postWithJsonDict(apiUrl("updateVideoStatus") + "&token=" + enc(_MyToken),
                                      platform::Value::map({{"storage_key", platform::Value(*key)},
                                                            {"weibo_id", platform::Value(_MyWeiboId)}}),
                                      platform::callable_mp(this, &ANEUtil::onStatusUpdated),
                                      platform::callable_mp(this, &ANEUtil::onRequestFailed));
}

// Offers "取消" as the cancel button and "重新上传" as the only other one, whose index 1 is what
// alertView() takes as a yes. The alert is held in retryAlert_ until it is answered.
void ANEUtil::showRetryAlert() {
  retryAlert_ = std::make_shared<platform::native::AlertView>("", "上传失败!", "取消",
                                                               std::vector<std::string>{"重新上传"});
  retryAlert_->setHandler(platform::callable_fn<void(platform::native::AlertView&, int)>(
      this, [this](platform::native::AlertView& alert, int index) { alertView(alert, index); }));
  retryAlert_->show();
}

void ANEUtil::alertView(platform::native::AlertView&, int64_t clickedButtonAtIndex) {
  retryAlert_.reset();
  // Lets one answer through per failed upload: once a retry has set Uploading, a further answer
  // can neither start a second upload nor end the flow.
  if (state_ != State::WaitingForRetryAnswer) return;
  if (clickedButtonAtIndex != 1) {
    refused("the upload failed and was not tried again", "上传失败!");
    return;
  }
  // The same bytes and token again; the file is not read a second time.
  showBar(false);
  upload();
}

void ANEUtil::onStatusUpdated(const platform::Value& reply) {
  // Any code but "0" ends the flow here; the MP4 stays in the export folder.
  if (codeOf(reply) != "0") {
    takeBarOff();
    unknownReply("updateVideoStatus", codeOf(reply));
    return;
  }
  state_ = State::Confirming;
  WRTRequestManager::postWithJson(
      apiUrl("isReady") + "&weibo_id=" + enc(_MyWeiboId) + "&token=" + enc(_MyToken), platform::Value(),
      platform::callable_mp(this, &ANEUtil::onIsReady), platform::callable_mp(this, &ANEUtil::onRequestFailed));
}

void ANEUtil::onIsReady(const platform::Value& reply) {
  std::string code = codeOf(reply);
  // Taken off before the code is looked at, since each outcome below ends the flow.
  takeBarOff();
  if (code == "0") {
    platform::trace("share: sheet opened");
    ShareSheet::open(reply.get("result"), _forwardViewCortoller);
    // The only place that removes the MP4: the site has confirmed the film by now. A removal that
    // fails is only logged, and the share still counts as done.
    removeVideo();
    end({true, ""});
  } else if (code == "1") {
    showAlert("原作者未分享", "关闭", false);
    refused("the film's author has not shared it", "原作者未分享");
  } else if (code == "200") {
    showAlert("此动画暂不支持分享!", "关闭", false);
    refused("the site does not share this film", "此动画暂不支持分享!");
  } else {
    unknownReply("isReady", code);
  }
}

void ANEUtil::removeVideo() const {
  const std::string refusal = ExportFile::remove(exportFolder(), _MyVideoPath);
  if (refusal.empty())
    platform::trace("share: video removed");
  else
    platform::trace("share: the video is kept: " + refusal);
}

// plain decides which slot of the alert the button fills: true puts it in the list of other
// buttons with an empty cancel title, false makes it the cancel button with an empty list. No
// handler is set, so closing the alert has no effect on the flow.
void ANEUtil::showAlert(const std::string& message, const std::string& button, bool plain) {
  auto alert = plain ? std::make_shared<platform::native::AlertView>("", message, "", std::vector<std::string>{button})
                     : std::make_shared<platform::native::AlertView>("", message, button, std::vector<std::string>{});
  alert->show();
}

void ANEUtil::end(Ending how) {
  // The first ending wins: a later call neither changes the reason nor calls the handler again.
  if (ending_) return;
  state_ = State::Ended;
  ending_ = std::move(how);
  auto& list = flows();
  auto it = std::find_if(list.begin(), list.end(), [this](const auto& f) { return f.get() == this; });
  // The call running now keeps this object until it returns.
  if (it != list.end()) list.erase(it);
  // Comes last, so that the handler already sees state() as Ended, ending() filled in and
  // running() without this flow.
  if (ended_) ended_(*this);
}

}  // namespace kestrova::shell
