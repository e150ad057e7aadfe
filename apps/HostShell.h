#pragma once
// The host's native shell behind the "interactive" context. The window
// starts with the stage's screen (attachStageScreen) as its root;
// "startMainActivity" hands the window to the shell's root choice: the
// new-feature pages on the first start of a version, else the home screen
// in its navigation controller. The stage's screen is pushed on and popped
// off the shell's real navigation stacks. Requests are sent from the home
// screen the way its buttons do (through the "interactive" context, which
// shows the stage over the home screen first); while the new-feature pages
// are up they are first left through their start area, as a person would.
// What the shell is asked is written as "shell:" lines and kept in
// answers(): "home" (the window handed over), "new-feature pages" (they
// were shown), "new-feature pages left", "stage shown", "stage closed",
// "share <weiboId> <videoPath>" (the token is never written; the terminal
// names the video's kept copy; without a weiboId it says the video is not
// shared, else the share flow uploads and shares the video on the home
// screen; a share that ends without the sheet says why on the terminal's
// error stream: "animora: not shared: <reason>"), "toast
// <text>", "comment <x>,<y>,<w>,<h>" (the half-screen comment page is laid
// there), "comment removed".

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bridge/native/InteractiveHost.h"
#include "platform/core/Object.h"
#include "platform/native/ViewController.h"

namespace kestrova::shell {
class ANEUtil;
}

namespace host {

class HostShell : public kestrova::native::InteractiveHost, public std::enable_shared_from_this<HostShell> {
 public:
  // screenWidthPoints: the main screen's width in points (375 on a 750-pixel phone).
  explicit HostShell(int screenWidthPoints);
  ~HostShell() override;

  // Installs this shell behind the "interactive" context.
  static void install(const std::shared_ptr<HostShell>& shell);
  // Where each exported video is kept under a name of its own (ExportCopy);
  // empty (the default): the exporter's own file is named.
  void keepExportsIn(const std::filesystem::path& folder) { exportsFolder_ = folder; }
  // The stage's own screen, the window's root until the hand-over.
  void attachStageScreen(const platform::native::ViewControllerRef& stage) { stage_ = stage; }

  // The shell's requests, as its screens send them.
  void startPlayer(const std::string& json);
  // Shows the stage's screen with no native request (the template path).
  void showStage();
  void startEditor(const std::string& json);
  void startExport(const std::string& json);
  // The stage screen is closed by the shell (as its back button does) and
  // the stage is asked to finish.
  void finish();

  // The window was handed to the shell.
  bool homeIsRoot() const { return handedOver_; }
  bool stageShown() const { return stage_ && stage_->navigationController() != nullptr; }
  // The home screen's current tab shows its page (loaded, not loading).
  bool homePageShown() const;
  // A login is stored and the home screen is on top of its stack.
  bool signedInOnHome() const;
  const std::vector<std::string>& answers() const { return answers_; }
  // The paths of the videos the shell was asked to share, in order.
  const std::vector<std::string>& sharedVideos() const { return sharedVideos_; }

  // InteractiveHost
  platform::ObjectRef rootViewController() override;
  void featureORHomeToRoot() override;
  bool pushViewController(const platform::ObjectRef& screen, const platform::ObjectRef& viewController) override;
  bool popViewController(const platform::ObjectRef& viewController) override;
  void share(const std::string& weiboId, const std::string& token, const std::string& videoPath,
             const platform::ObjectRef& screen) override;
  void showToastText(const std::string& text) override;
  void createCommentView(const std::string& url, const platform::ObjectRef& parent, int32_t x, int32_t y, int32_t width,
                         int32_t height) override;
  void removeCommentView() override;
  int32_t screenWidth() override { return screenWidth_; }

 private:
  void answer(const std::string& line);
  void shareEnded(const kestrova::shell::ANEUtil& flow);
  // The home screen, once the new-feature pages (when up) were left.
  platform::ObjectRef homeScreen();

  int screenWidth_;
  std::filesystem::path exportsFolder_;
  platform::native::ViewControllerRef stage_;
  bool handedOver_ = false;
  std::vector<std::string> answers_;
  std::vector<std::string> sharedVideos_;
};

}  // namespace host
