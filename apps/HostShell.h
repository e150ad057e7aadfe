#pragma once
// The host's stand-in of the native shell: a headless model of the phone's
// screens. The window starts with the stage's view controller as its root;
// "startMainActivity" makes the home screen (with its navigation stack) the
// root. Requests are sent from the home screen the way the shell's buttons
// do (through the "interactive" context, which shows the stage over the
// home screen first), and what the shell is asked is written as "shell:"
// lines and kept in answers(): "home" (the window handed over), "stage
// shown", "stage closed", "share <weiboId> <videoPath>" (the token is never
// written), "toast <text>", "comment <x>,<y>,<w>,<h>", "comment removed".

#include <memory>
#include <string>
#include <vector>

#include "bridge/native/InteractiveHost.h"
#include "platform/core/Object.h"

namespace host {

class HostShell : public kestrova::native::InteractiveHost {
 public:
  // A view controller; `stack` is the navigation stack it is on.
  struct Screen : platform::Object {
    explicit Screen(std::string n) : name(std::move(n)) {}
    std::string name;
    std::shared_ptr<std::vector<platform::ObjectRef>> navigation;  // its own, or null
    std::weak_ptr<std::vector<platform::ObjectRef>> stack;
  };

  // screenWidthPoints: the main screen's width in points (375 on a 750-pixel phone).
  explicit HostShell(int screenWidthPoints);
  ~HostShell() override;

  // Installs this shell behind the "interactive" context.
  static void install(const std::shared_ptr<HostShell>& shell);

  // The shell's requests, as its screens send them.
  void startPlayer(const std::string& json);
  // Shows the stage's screen with no native request (the template path).
  void showStage();
  void startEditor(const std::string& json);
  void startExport(const std::string& json);
  // The stage screen is closed by the shell (as its back button does) and
  // the stage is asked to finish.
  void finish();

  bool homeIsRoot() const { return root_ == home_; }
  bool stageShown() const { return !stage_->stack.expired(); }
  const std::vector<std::string>& answers() const { return answers_; }
  // The paths of the videos the shell was asked to share, in order.
  const std::vector<std::string>& sharedVideos() const { return sharedVideos_; }

  // InteractiveHost
  platform::ObjectRef rootViewController() override { return root_; }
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

  int screenWidth_;
  std::shared_ptr<Screen> stage_;
  std::shared_ptr<Screen> home_;
  platform::ObjectRef root_;
  std::vector<std::string> answers_;
  std::vector<std::string> sharedVideos_;
};

}  // namespace host
