#pragma once
// How the template controller ends an editing run, under the application's
// progress overlay (LoadingProgress; at most one, reused by a second save
// or publish while it shows):
//   back     stops a running dub first; during an export it only stops the
//            export; with an unsaved change or a local draft it pauses the
//            film and offers "发布"/"放弃" when the film can be published;
//            otherwise it leaves the screen.
//   discard  ("放弃") clears the dub panel, deletes the local draft, leaves.
//   save     overlay "正在保存动画" over the layout, upload; failure: the
//            dialog "保存失败是否重试？" ("重试", "退出编辑" leaves); success:
//            the draft is deleted and the screen left.
//   publish  (only a publishable film; the publish button goes off either
//            way) upload as for a save; failure: "发布失败是否重试？"
//            ("重试", "退出编辑" leaves and keeps the local draft: a draft
//            goes only once its film is on the service), the publish
//            button back on when
//            the dialog hides; success: the draft deleted and the film
//            recorded to a video under the overlay "视频导出中...N%" whose
//            bar follows the percentage, leaving the top panel uncovered;
//            the video's path goes to the screen (the publish page), an
//            export ending without one re-enables publishing for a film
//            with a length.
// The exporter is the one the editor's publishing uses. Owned by the
// controller; works on its views.

#include <string>

namespace kestrova::app {

class TemplateAction;

class TemplatePublishing {
 public:
  static constexpr const char* TEXT_DISCARD = "放弃";

  explicit TemplatePublishing(TemplateAction& action) : a_(action) {}

  void back();
  void showBackDialog();
  void unsave();
  void quitUnpublished();
  void upload();
  void uploaded(int code);
  void publish();
  void published(int code);
  void recordProgress(double percent);
  void recordComplete(const std::string& videoPath);

 private:
  void showSaving();
  void cancelLoading();
  void leave();

  TemplateAction& a_;
};

}  // namespace kestrova::app
