#include "apps/HostStates.h"

#include <algorithm>
#include <memory>

#include "app/shell/Main.h"
#include "app/shell/VideoHelper.h"
#include "app/shell/animoraMobile.h"
#include "apps/HostScreens.h"
#include "apps/HostShell.h"
#include "engine/layout/UITemplate.h"
#include "engine/player/Player.h"
#include "engine/widgets/Loading.h"
#include "platform/native/UIDriver.h"
#include "shell/account/AccountSignIn.h"
#include "shell/account/KSVArchiverTool.h"
#include "shell/account/KSVAuthcodeViewController.h"
#include "shell/account/KSVLoginViewController.h"
#include "shell/account/KSVRegistViewController.h"
#include "shell/account/KSVUserRegisterViewController.h"
#include "shell/home/KSVHomeViewController.h"
#include "shell/home/KSVNewFeatureVC.h"
#include "shell/home/KSVNewFeatuerScrollView.h"
#include "shell/share/ANEUtil.h"
#include "shell/web/PlayerCommentPage.h"
#include "shell/web/VVPlayerMediaControl.h"
#include "shell/web/VVViewNoControlPlayerViewController.h"

namespace host {

namespace {

using Phase = tarvine::StepEngineState::Phase;

bool awake(const HostParts& p) { return p.app && p.app->isAwake(); }
bool stageShown(const HostParts& p) { return p.shell && p.shell->stageShown(); }

template <class Screen>
std::shared_ptr<Screen> onTop(const HostParts& p) {
  return p.driver ? std::dynamic_pointer_cast<Screen>(p.driver->topViewController()) : nullptr;
}

// The new-feature pages on top, settled on page `index` (0..2).
bool featurePage(const HostParts& p, int index) {
  auto pages = p.driver ? std::dynamic_pointer_cast<kestrova::shell::KSVNewFeatureVC>(p.driver->topViewController())
                        : nullptr;
  if (!pages || !pages->pager()) return false;
  const auto& pager = *pages->pager();
  const double w = pager.frame().width;
  return !pager.isDragging() && !pager.isDecelerating() && w > 0 && pager.contentOffset().x == w * index;
}

// The home screen on top showing the page of tab `index` (0..3).
bool tabPage(const HostParts& p, int index) {
  if (!p.screens || p.screens->topScreen() != "home" || !p.shell->homePageShown()) return false;
  return kestrova::shell::KSVHomeViewController::sharedHomeViewController()->Mytag() == index;
}

// The player screen's film while the stage shows it.
std::shared_ptr<tarvine::Player> film(const HostParts& p) {
  if (!awake(p) || !stageShown(p) || p.app->lastRequest() != kestrova::app::animoraMobile::EVENT_CALL_STARTANIMORAPLAYERACTIVITY) return nullptr;
  auto root = p.app->root();
  if (!root || !root->playerScreen()) return nullptr;
  auto player = root->playerScreen()->player();
  return player && player->stepTotal() > 0 ? player : nullptr;
}

// The player screen's control bar is shown (its back, play or pause and time bar).
bool filmBars(const HostParts& p) {
  if (!film(p)) return false;
  const auto& layout = p.app->root()->playerScreen()->uiTemplate();
  auto bar = layout ? layout->findViewByAlias("controlPanel") : nullptr;
  return bar && bar->exists();
}

std::shared_ptr<kestrova::shell::VVPlayerMediaControl> video(const HostParts& p) {
  auto screen = onTop<kestrova::shell::VVViewNoControlPlayerViewController>(p);
  return screen ? screen->mediaControl() : nullptr;
}

}  // namespace

const std::vector<HostState>& HostStates::table() {
  using namespace kestrova;
  static const std::vector<HostState> rows = {
      {"asleep", [](const HostParts& p) { return !awake(p); }},
      {"awake", [](const HostParts& p) { return awake(p); }},
      {"closed", [](const HostParts& p) { return !stageShown(p); }},
      {"shown", [](const HostParts& p) { return stageShown(p); }},
      {"loaded", [](const HostParts& p) { return awake(p) && !tarvine::Loading::current(); }},
      {"exporting", [](const HostParts&) { return app::VideoHelper::instance()->isRecording(); }},
      {"exported", [](const HostParts&) { return !app::VideoHelper::instance()->isRecording(); }},
      {"shared",
       [](const HostParts& p) { return !p.shell->sharedVideos().empty() && shell::ANEUtil::running() == 0; }},
      {"page", [](const HostParts& p) { return p.shell->homePageShown(); }},
      {"signed-in",
       [](const HostParts& p) {
         if (!p.shell->signedInOnHome() || !p.driver) return false;
         const auto texts = p.driver->visibleTexts();
         return std::find(texts.begin(), texts.end(), shell::AccountSignIn::kSignedInToast) != texts.end();
       }},
      // The shell's screens on top of the window.
      {"new-feature-pages", [](const HostParts& p) { return p.screens && p.screens->topScreen() == "new-feature pages"; }},
      {"feature-page-1", [](const HostParts& p) { return featurePage(p, 0); }},
      {"feature-page-2", [](const HostParts& p) { return featurePage(p, 1); }},
      {"feature-page-3", [](const HostParts& p) { return featurePage(p, 2); }},
      {"home", [](const HostParts& p) { return p.screens && p.screens->topScreen() == "home"; }},
      {"page-1", [](const HostParts& p) { return tabPage(p, 0); }},
      {"page-2", [](const HostParts& p) { return tabPage(p, 1); }},
      {"page-3", [](const HostParts& p) { return tabPage(p, 2); }},
      {"page-4", [](const HostParts& p) { return tabPage(p, 3); }},
      {"login", [](const HostParts& p) { return onTop<shell::KSVLoginViewController>(p) != nullptr; }},
      {"registration", [](const HostParts& p) { return onTop<shell::KSVRegistViewController>(p) != nullptr; }},
      {"authcode", [](const HostParts& p) { return onTop<shell::KSVAuthcodeViewController>(p) != nullptr; }},
      {"user-register", [](const HostParts& p) { return onTop<shell::KSVUserRegisterViewController>(p) != nullptr; }},
      {"logged-in", [](const HostParts&) { return shell::KSVArchiverTool::Token() != nullptr; }},
      {"editor", [](const HostParts& p) { return stageShown(p) && awake(p) && p.app->lastRequest() == app::animoraMobile::EVENT_CALL_STARTANIMORAEDITORACTIVITY; }},
      // The player screen's film: loaded, playing, stopped mid-film, at its end.
      {"film-loaded", [](const HostParts& p) { return film(p) != nullptr && !tarvine::Loading::current(); }},
      {"film-playing", [](const HostParts& p) { auto f = film(p); return f && f->isPlaying(); }},
      {"film-stopped",
       [](const HostParts& p) { auto f = film(p); return f && !f->isPlaying() && f->stepState().phase() != Phase::Ended; }},
      {"film-ended", [](const HostParts& p) { auto f = film(p); return f && f->stepState().phase() == Phase::Ended; }},
      {"film-bars", [](const HostParts& p) { return filmBars(p); }},
      // The community site's video player and its overlay.
      {"video", [](const HostParts& p) { return video(p) != nullptr; }},
      {"video-playing", [](const HostParts& p) { auto v = video(p); return v && v->isPlaying(); }},
      {"video-paused", [](const HostParts& p) { auto v = video(p); return v && !v->isPlaying(); }},
      {"video-overlay",
       [](const HostParts& p) {
         auto v = video(p);
         return v && v->barsState() == shell::VVPlayerMediaControl::BarsState::Shown;
       }},
      {"video-comments",
       [](const HostParts& p) {
         auto screen = onTop<shell::VVViewNoControlPlayerViewController>(p);
         return screen && screen->commentPage() && screen->commentPage()->state() == shell::PlayerCommentPage::State::Loaded;
       }},
  };
  return rows;
}

std::vector<std::string> HostStates::names() {
  std::vector<std::string> out;
  for (const auto& row : table()) out.emplace_back(row.name);
  return out;
}

bool HostStates::known(const std::string& name) {
  const auto& rows = table();
  return std::any_of(rows.begin(), rows.end(), [&](const HostState& s) { return name == s.name; });
}

bool HostStates::reached(const std::string& name, const HostParts& parts) {
  for (const auto& row : table())
    if (name == row.name) return row.reached(parts);
  return false;
}

}  // namespace host
