#include "apps/HostShell.h"

#include "apps/ExportProgress.h"
#include "bridge/native/InteractiveContext.h"
#include "platform/core/RunLoop.h"

namespace host {

using kestrova::native::InteractiveContext;

HostShell::HostShell(int screenWidthPoints)
    : screenWidth_(screenWidthPoints),
      stage_(std::make_shared<Screen>("stage")),
      home_(std::make_shared<Screen>("home")),
      root_(stage_) {
  home_->navigation = std::make_shared<std::vector<platform::ObjectRef>>();
  home_->navigation->push_back(home_);
  home_->stack = home_->navigation;
}

HostShell::~HostShell() {
  // The home screen's stack holds the home screen itself.
  if (home_->navigation) home_->navigation->clear();
}

void HostShell::install(const std::shared_ptr<HostShell>& shell) { InteractiveContext::sharedManager().setHost(shell); }

void HostShell::answer(const std::string& line) {
  answers_.push_back(line);
  platform::trace("shell: " + line);
}

void HostShell::startPlayer(const std::string& json) {
  InteractiveContext::sharedManager().callStartAnimoraPlayerViewController(home_, json);
}

void HostShell::startEditor(const std::string& json) {
  InteractiveContext::sharedManager().callStartAnimoraEditorViewController(home_, json);
}

void HostShell::startExport(const std::string& json) {
  InteractiveContext::sharedManager().callStartAnimoraExportViewController(home_, json);
}

void HostShell::showStage() { pushViewController(home_, stage_); }

void HostShell::finish() {
  // The shell's own screen closes and tells the stage to finish.
  InteractiveContext::sharedManager().callFinishAirActivity();
  popViewController(stage_);
}

void HostShell::featureORHomeToRoot() {
  root_ = home_;
  answer("home");
}

bool HostShell::pushViewController(const platform::ObjectRef& screen, const platform::ObjectRef& viewController) {
  auto s = std::dynamic_pointer_cast<Screen>(screen);
  auto v = std::dynamic_pointer_cast<Screen>(viewController);
  if (!s || !v) return false;
  auto nav = s->stack.lock();
  if (!nav || !v->stack.expired()) return false;
  nav->push_back(v);
  v->stack = nav;
  if (v == stage_) answer("stage shown");
  return true;
}

bool HostShell::popViewController(const platform::ObjectRef& viewController) {
  auto v = std::dynamic_pointer_cast<Screen>(viewController);
  auto nav = v ? v->stack.lock() : nullptr;
  if (!nav) return false;
  std::erase(*nav, viewController);
  v->stack.reset();
  if (v == stage_) answer("stage closed");
  return true;
}

void HostShell::share(const std::string& weiboId, const std::string&, const std::string& videoPath,
                      const platform::ObjectRef&) {
  answer("share " + weiboId + " " + videoPath);
  if (videoPath.empty()) return;
  sharedVideos_.push_back(videoPath);
  ExportProgress::finished(videoPath);  // the exported video, on the command line
}

void HostShell::showToastText(const std::string& text) { answer("toast " + text); }

void HostShell::createCommentView(const std::string&, const platform::ObjectRef&, int32_t x, int32_t y, int32_t width,
                                  int32_t height) {
  answer("comment " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) + "," +
         std::to_string(height));
}

void HostShell::removeCommentView() { answer("comment removed"); }

}  // namespace host
