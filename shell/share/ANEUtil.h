#pragma once
// One share of an exported video (one object a share; the stage-pixel
// factor of the same name lives with the bridge). shareWithWeiboId asks the
// community site's share API whether the film's video is there
// ("videoReady"): "0" opens the share sheet at once; "9" uploads the MP4 to
// the cloud storage service with the upload token the site handed out,
// showing a progress strip, reports the stored key ("updateVideoStatus"),
// asks again ("isReady") and on "0" opens the share sheet and removes the
// MP4; "200" and the "isReady" refusals show their alerts. A failed upload
// offers a retry with the same bytes (read once), as often as asked.
//
// Every ending the user would otherwise not see shows a message: a failed
// share API request or an unknown code shows the toast kUnknownReplyText; a
// stored upload without "key" shows the "上传失败" alert. Only a regular
// file inside the export folder is uploaded or removed (ExportFile): any
// other path cannot start the upload ("上传失败"). Neither token is logged.
//
// Every flow ends once (ending()): shared (the sheet opened) or not, with
// the reason in plain words and the message the person was shown; the
// handler given to share() hears of it then.
//
// A running flow keeps itself (running()) until it has ended; while the
// retry alert is shown it waits for the answer. The site's base address and
// the upload address come from the service settings. Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Callable.h"
#include "platform/core/Object.h"
#include "platform/core/Value.h"
#include "platform/native/AlertView.h"
#include "platform/native/ViewController.h"
#include "platform/sdk/CloudUploadManager.h"
#include "shell/app/RequestError.h"
#include "shell/share/KSVQiniuProgressView.h"

namespace kestrova::shell {

class ANEUtil : public platform::Object {
 public:
  enum class State { Idle, Asking, Uploading, WaitingForRetryAnswer, Recording, Confirming, Ended };

  static constexpr const char* API = "index.php?app=api&api_version=Qor&mod=Share&act=";
  static constexpr const char* kUnknownReplyText = "分享失败，请稍后再试";
  static constexpr double kBarY = 62;
  static constexpr double kBarHeight = 18;
  static constexpr double kFadeSeconds = 1.0;

  struct Ending {
    bool shared = false;
    std::string reason;  // why it was not shared ("" when it was)
  };
  using EndHandler = platform::Callable<void(const ANEUtil&)>;

  // Starts a flow on screen and returns it (it keeps itself while it runs);
  // ended hears of its end.
  static std::shared_ptr<ANEUtil> share(const std::string& weiboId, const std::string& token,
                                        const std::string& videoPath,
                                        const platform::native::ViewControllerRef& screen, EndHandler ended = {});

  void shareWithWeiboId(const std::string& weiboId, const std::string& token, const std::string& videoPath,
                        const platform::native::ViewControllerRef& viewController);
  // The retry alert's answer: 1 ("重新上传") uploads again, any other ends.
  void alertView(platform::native::AlertView& alertView, int64_t clickedButtonAtIndex);

  State state() const { return state_; }
  // How the flow ended; none while it runs.
  const std::optional<Ending>& ending() const { return ending_; }
  // Flows that have not ended.
  static size_t running();

  // Where exported videos are written; only files inside are ever removed.
  // By default the cache folder's "videotmp".
  static std::filesystem::path exportFolder();
  static void setExportFolder(std::filesystem::path folder);

  // The bar of the current upload attempt.
  std::shared_ptr<KSVQiniuProgressView> progressView;

 private:
  void onVideoReady(const platform::Value& reply);
  void onRequestFailed(const RequestError& error);
  void startFirstUpload(const platform::Value& result);
  void showBar(bool handToHome);
  void upload();
  void onProgress(double fraction);
  void onUploadComplete(bool ok, const platform::Value& reply);
  void onStatusUpdated(const platform::Value& reply);
  void onIsReady(const platform::Value& reply);
  void showRetryAlert();
  void cannotStart(const std::string& why);
  // Fades the bar out over a second and removes it.
  void takeBarOff();
  void removeVideo() const;
  void showAlert(const std::string& message, const std::string& cancel, bool cancelIsPlain);
  void unknownReply(const std::string& what, const std::string& code);
  // Not shared: why, with the message shown ("" for none).
  void refused(const std::string& why, const std::string& shown);
  void end(Ending how);
  std::string apiUrl(const std::string& act) const;

  std::string _MyWeiboId;
  std::string _MyToken;
  std::string _MyVideoPath;
  platform::native::ViewControllerRef _forwardViewCortoller;
  std::string _storageProviderToken;
  std::shared_ptr<const std::string> _data;
  std::shared_ptr<platform::sdk::CloudUploadManager> uploader_;
  std::shared_ptr<platform::native::AlertView> retryAlert_;
  State state_ = State::Idle;
  std::optional<Ending> ending_;
  EndHandler ended_;
};

}  // namespace kestrova::shell
