/*
 * Carries requests both ways between the host and the shell's screens. Outgoing requests first
 * resolve the home screen, then go through the shared interactive context; incoming calls are
 * passed to the shell's navigation, share and comment classes and noted through answer(). Screens
 * are looked up from the key window or the shared home controller at each call, while the
 * hand-over flag, the answers and the video list are kept here. The stage's screen has to be
 * attached before pushes and pops can be recognised as the stage's.
 */
#include "apps/HostShell.h"

#include <ctime>
#include <exception>

#include "apps/Console.h"
#include "apps/ExportCopy.h"
#include "apps/ExportProgress.h"
#include "bridge/native/InteractiveContext.h"
#include "platform/core/RunLoop.h"
#include "platform/native/Window.h"
#include "shell/account/KSVArchiverTool.h"
#include "shell/share/ANEUtil.h"
#include "shell/home/KSVChooseRoot.h"
#include "shell/home/KSVHomeViewController.h"
#include "shell/home/KSVNewFeatureVC.h"
#include "shell/home/ShellNavigation.h"
#include "shell/web/KSVANEHelfCommentsViewController.h"
#include "shell/web/KSVWebView.h"
#include "shell/web/KSVWebViewSuperView.h"

namespace host {

using kestrova::native::InteractiveContext;

HostShell::HostShell(int screenWidthPoints) : screenWidth_(screenWidthPoints) {}

HostShell::~HostShell() = default;

void HostShell::install(const std::shared_ptr<HostShell>& shell) { InteractiveContext::sharedManager().setHost(shell); }

void HostShell::answer(const std::string& line) {
  answers_.push_back(line);
  platform::trace("shell: " + line);
}

// Falls back to the attached stage screen when there is no key window or it has no root yet; the
// result is null if no stage was attached either.
platform::ObjectRef HostShell::rootViewController() {
  auto window = platform::native::Window::keyWindow();
  if (window && window->rootViewController()) return window->rootViewController();
  return stage_;
}

platform::ObjectRef HostShell::homeScreen() {
  auto window = platform::native::Window::keyWindow();
  // Without a key window the cast gets null and yields null, so this step is skipped. The pages
  // are left before the home screen is returned, so a request never starts while they are still
  // the root.
  if (auto pages = std::dynamic_pointer_cast<kestrova::shell::KSVNewFeatureVC>(window ? window->rootViewController()
                                                                                      : nullptr)) {
    pages->buttonClick();
    answer("new-feature pages left");
  }
  return kestrova::shell::KSVHomeViewController::sharedHomeViewController();
}

bool HostShell::homePageShown() const {
  auto home = kestrova::shell::KSVHomeViewController::sharedHomeViewController();
  auto tab = home->container(home->Mytag());
  // The finished-load count is needed besides the loading flag: a web view that has not started
  // its first load is not loading either, yet shows no page.
  return tab && tab->ksvWebView && !tab->ksvWebView->isHidden() && !tab->ksvWebView->isLoadingDontLoad &&
         tab->ksvWebView->loadsFinished() > 0;
}

bool HostShell::signedInOnHome() const {
  auto token = kestrova::shell::KSVArchiverTool::Token();
  auto home = kestrova::shell::KSVHomeViewController::sharedHomeViewController();
  auto navigation = home->navigationController();
  return token && token->tokenId && navigation && navigation->topViewController() == home;
}

void HostShell::startPlayer(const std::string& json) {
  InteractiveContext::sharedManager().callStartAnimoraPlayerViewController(homeScreen(), json);
}

void HostShell::startEditor(const std::string& json) {
  InteractiveContext::sharedManager().callStartAnimoraEditorViewController(homeScreen(), json);
}

void HostShell::startExport(const std::string& json) {
  InteractiveContext::sharedManager().callStartAnimoraExportViewController(homeScreen(), json);
}

// Goes through this class's own push, so "stage shown" is recorded when the push succeeds.
void HostShell::showStage() { pushViewController(homeScreen(), stage_); }

void HostShell::finish() {
  // The shell's own screen closes and tells the stage to finish.
  InteractiveContext::sharedManager().callFinishAirActivity();
  // The stage is told to finish before its screen is popped; "stage closed" is recorded only if
  // the pop succeeds.
  popViewController(stage_);
}

void HostShell::featureORHomeToRoot() {
  kestrova::shell::KSVChooseRoot::featureORHomeToRoot();
  handedOver_ = true;
  answer("home");
  // The window is read after the root choice, so the test sees the new root. A first start
  // therefore records "home" and then "new-feature pages"; a later one records "home" alone.
  auto window = platform::native::Window::keyWindow();
  if (window && std::dynamic_pointer_cast<kestrova::shell::KSVNewFeatureVC>(window->rootViewController()))
    answer("new-feature pages");
}

bool HostShell::pushViewController(const platform::ObjectRef& screen, const platform::ObjectRef& viewController) {
  // A refused push returns before anything is recorded, so an answer means the stack really
  // changed.
  if (!kestrova::shell::ShellNavigation::pushViewController(screen, viewController)) return false;
  if (viewController == stage_) answer("stage shown");
  return true;
}

bool HostShell::popViewController(const platform::ObjectRef& viewController) {
  if (!kestrova::shell::ShellNavigation::popViewController(viewController)) return false;
  if (viewController == stage_) answer("stage closed");
  return true;
}

void HostShell::share(const std::string& weiboId, const std::string& token, const std::string& videoPath,
                      const platform::ObjectRef& screen) {
  answer("share " + weiboId + " " + videoPath);
  // An empty path is still recorded as an answer, but it adds nothing to sharedVideos() and starts
  // no share.
  if (videoPath.empty()) return;
  sharedVideos_.push_back(videoPath);
  // The exported video on the command line: the path of a copy of its own,
  // which the next export does not overwrite nor the share remove.
  std::string shown = videoPath;
  // With no folder set, or when the copy throws, shown stays equal to videoPath. That equality is
  // what the check below uses to warn that the named file is not a lasting one. A failed copy is
  // only traced and does not stop the share.
  if (!exportsFolder_.empty()) {
    try {
      shown = ExportCopy::keep(videoPath, exportsFolder_, std::time(nullptr)).string();
    } catch (const std::exception& e) {
      platform::trace(std::string("shell: ") + e.what());
    }
  }
  ExportProgress::finished(shown);
  if (shown == videoPath) Console::instance().say("(this file is the next export's too, and a share removes it)");
  if (weiboId.empty()) {
    // Nothing on the site to share it with: the share service answers only
    // for a film it knows.
    Console::instance().say("not shared: the request names no \"weiboId\" (the film's id on the site)");
    return;
  }
  // The share flow runs on the screen that pushed the stage: the home screen
  // once the window was handed over (it keeps the upload strip above the
  // tab pages it makes later); before that on the requesting screen, or over
  // the window's root.
  platform::native::ViewControllerRef forward;
  if (handedOver_) forward = kestrova::shell::KSVHomeViewController::sharedHomeViewController();
  if (!forward) forward = std::dynamic_pointer_cast<platform::native::ViewController>(screen);
  if (auto window = platform::native::Window::keyWindow(); !forward && window) forward = window->rootViewController();
  // The share flow gets the exporter's own file, not the kept copy, so the copy outlives the
  // share. Its result arrives later in shareEnded.
  kestrova::shell::ANEUtil::share(weiboId, token, videoPath, forward,
                                  platform::callable_mp(this, &HostShell::shareEnded));
}

// The person saw a toast or an alert; the terminal says why as well.
void HostShell::shareEnded(const kestrova::shell::ANEUtil& flow) {
  const auto& ending = flow.ending();
  // Stays silent when the flow has no ending set or when the video was shared; only an ending that
  // did not share carries a reason to print.
  if (!ending || ending->shared) return;
  Console::instance().error("animora: not shared: " + ending->reason);
}

void HostShell::showToastText(const std::string& text) { answer("toast " + text); }

void HostShell::createCommentView(const std::string& url, const platform::ObjectRef& parent, int32_t x, int32_t y,
                                  int32_t width, int32_t height) {
  answer("comment " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) + "," +
         std::to_string(height));
  kestrova::shell::KSVANEHelfCommentsViewController::sharedManager()->initCreateWebView(url, parent, x, y, width,
                                                                                        height);
}

void HostShell::removeCommentView() {
  answer("comment removed");
  kestrova::shell::KSVANEHelfCommentsViewController::sharedManager()->removeCommentView();
}

}  // namespace host
