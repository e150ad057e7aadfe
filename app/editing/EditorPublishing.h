#pragma once
// How the editor screen's controller leaves the editor: the back button and
// its dialog ("发布" when the film can be published, "保存", "不保存"),
// saving the film to the film service, publishing it (upload, then the film
// recorded to a video by the exporter, with a progress overlay that leaves
// the top bar usable), the retry prompts after a failed upload, and the
// draft's cover image.
//
// States as seen here: idle -> uploading (overlay "正在保存动画", publish
// button off) -> exporting (overlay "视频导出中...N%") -> the publish page,
// or back in the editor after a cancelled or failed export. A failed upload
// returns to idle with the retry dialog; "退出编辑" leaves the local draft.
// Back during an export only cancels the export. The exporter is the one
// the application installed (ExportAction::recorder, else VideoHelper).
// Owned by the controller; works on its injected views.

#include <memory>
#include <string>

namespace tarvine {
class IVideoHelper;
}

namespace kestrova::app {

class EditorPortraitAction;

class EditorPublishing {
 public:
  static constexpr const char* TEXT_SAVING = "正在保存动画";
  static constexpr const char* TEXT_EXPORTING = "视频导出中...";
  static constexpr const char* TEXT_PUBLISH = "发布";
  static constexpr const char* TEXT_SAVE = "保存";
  static constexpr const char* TEXT_UNSAVE = "不保存";
  static constexpr const char* TEXT_RETRY = "重试";
  static constexpr const char* TEXT_QUIT = "退出编辑";
  static constexpr const char* TEXT_SAVE_FAILED = "保存失败是否重试？";
  static constexpr const char* TEXT_PUBLISH_FAILED = "发布失败是否重试？";
  static constexpr double kPreviewWidth = 600;
  static constexpr double kIdleNormalMs = 10000;

  explicit EditorPublishing(EditorPortraitAction& action) : a_(action) {}

  // The exporter films are recorded with.
  static std::shared_ptr<tarvine::IVideoHelper> exporter();

  void back();
  void showBackDialog();
  void publish();
  void upload();
  void unsave();
  void uploaded(int code);
  void published(int code);
  void recordBegin();
  void recordProgress(double percent);
  void recordComplete(const std::string& path);
  void createPreview();
  // Takes the overlay this controller shows down.
  void cancelLoading();

 private:
  void showSaving();
  void showRetry(const char* title, void (EditorPortraitAction::*retry)());
  void leave();

  EditorPortraitAction& a_;
};

}  // namespace kestrova::app
