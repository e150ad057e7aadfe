/*
 * Tells by name whether the running host has reached a state, such as an open editor, a playing
 * film or a dialog at rest. One static table pairs names with predicates; reached() finds the row
 * and runs its predicate on the HostParts it is given. The predicates store nothing and ask the
 * live objects afresh on each call. They build on the helpers above the table: openEditor narrows
 * editorMain, and the editor's rows mostly start from openEditor. Rows that follow an input
 * compare the open film with marks in HostParts, so those marks must come from openFilmSteps,
 * openFilmEdits and openFilmStep, taken before the input acts.
 */
#include "apps/HostStates.h"

#include <algorithm>
#include <memory>

#include "app/editing/EditorMainScreen.h"
#include "app/editing/EditorScreen.h"
#include "app/editing/HoldRecordPanel.h"
#include "app/editing/RecordAudio.h"
#include "app/editing/RecordAudioState.h"
#include "app/shell/IntroduceScreen.h"
#include "app/shell/Main.h"
#include "app/shell/PlayerAction.h"
#include "app/shell/VideoHelper.h"
#include "app/shell/animoraMobile.h"
#include "app/store/ActionContentVBox.h"
#include "app/store/Box.h"
#include "app/store/ThemeContentVBox.h"
#include "app/store/VBox.h"
#include "bridge/stage/PublishScreen.h"
#include "apps/HostScreens.h"
#include "apps/HostShell.h"
#include "engine/editor/Editor.h"
#include "engine/layout/UITemplate.h"
#include "engine/player/MxSubtitle.h"
#include "engine/player/Player.h"
#include "engine/player/Screenplay.h"
#include "engine/widgets/Dialog.h"
#include "engine/widgets/Loading.h"
#include "engine/widgets/TextInput.h"
#include "platform/native/AlertView.h"
#include "platform/native/UIDriver.h"
#include "platform/native/Window.h"
#include "platform/sdk/ShareSheetView.h"
#include "platform/tween/Juggler.h"
#include "shell/account/AccountSignIn.h"
#include "shell/account/KSVArchiverTool.h"
#include "shell/account/KSVAuthcodeViewController.h"
#include "shell/account/KSVLoginViewController.h"
#include "shell/account/KSVRegistViewController.h"
#include "shell/account/KSVUserRegisterViewController.h"
#include "shell/app/KSVshowToastText.h"
#include "shell/home/KSVHomeViewController.h"
#include "shell/home/KSVNewFeatuerScrollView.h"
#include "shell/home/KSVNewFeatureVC.h"
#include "shell/share/ANEUtil.h"
#include "shell/web/PlayerBrightnessView.h"
#include "shell/web/PlayerCommentPage.h"
#include "shell/web/SystemVolume.h"
#include "shell/web/VVPlayerMediaControl.h"
#include "shell/web/VVViewNoControlPlayerViewController.h"

namespace host {

namespace {

using Phase = tarvine::StepEngineState::Phase;

// A missing app counts as not awake, so "asleep" also holds when there is no app.
bool awake(const HostParts& p) {
  return p.app && p.app->isAwake();
}
// A missing shell counts as a stage not shown, so "closed" holds then and "shown" does not.
bool stageShown(const HostParts& p) {
  return p.shell && p.shell->stageShown();
}

// The cast does the selecting: a top controller of another type gives null, just as a missing
// driver does, so callers need one null test for both.
template <class Screen>
std::shared_ptr<Screen> onTop(const HostParts& p) {
  return p.driver ? std::dynamic_pointer_cast<Screen>(p.driver->topViewController()) : nullptr;
}

// The new-feature pages on top, settled on page `index` (0..2).
bool featurePage(const HostParts& p, int index) {
  auto pages =
      p.driver ? std::dynamic_pointer_cast<kestrova::shell::KSVNewFeatureVC>(p.driver->topViewController())
               : nullptr;
  if (!pages || !pages->pager()) return false;
  const auto& pager = *pages->pager();
  const double w = pager.frame().width;
  // The offset must equal a whole number of page widths exactly: with a width of 320, page 1 needs
  // x == 320, and 300 in mid-swipe is no page. Without w > 0 a pager not yet laid out would match
  // all three pages at once, since 0 == 0 * index.
  return !pager.isDragging() && !pager.isDecelerating() && w > 0 && pager.contentOffset().x == w * index;
}

// The home screen on top showing the page of tab `index` (0..3).
bool tabPage(const HostParts& p, int index) {
  if (!p.screens || p.screens->topScreen() != "home" || !p.shell->homePageShown()) return false;
  // The shared home controller is asked for its tab only after the home screen is known to be on
  // top with its page shown; a remembered tab under another screen does not count.
  return kestrova::shell::KSVHomeViewController::sharedHomeViewController()->Mytag() == index;
}

// The player screen's film while the stage shows it.
std::shared_ptr<tarvine::Player> film(const HostParts& p) {
  // The stage being shown does not say what is on it; the app's last request does. The "editor"
  // row makes the same stage and awake tests with the editor's request, so the two are told apart
  // here.
  if (!awake(p) || !stageShown(p) ||
      p.app->lastRequest() != kestrova::app::animoraMobile::EVENT_CALL_STARTANIMORAPLAYERACTIVITY)
    return nullptr;
  auto root = p.app->root();
  if (!root || !root->playerScreen()) return nullptr;
  auto player = root->playerScreen()->player();
  // A player without steps is treated as no film, so the film rows stay false until the steps are
  // there.
  return player && player->stepTotal() > 0 ? player : nullptr;
}

// The player screen's control bar is shown (its back, play or pause and time bar).
bool filmBars(const HostParts& p) {
  // A film found here proves that the app, its root and the player screen exist, which is why the
  // next line can follow that chain without null tests.
  if (!film(p)) return false;
  const auto& layout = p.app->root()->playerScreen()->uiTemplate();
  auto bar = layout ? layout->findViewByAlias("controlPanel") : nullptr;
  return bar && bar->exists();
}

// The player screen's controller while its film shows.
std::shared_ptr<kestrova::app::PlayerAction> filmControls(const HostParts& p) {
  if (!film(p)) return nullptr;
  const auto& layout = p.app->root()->playerScreen()->uiTemplate();
  if (!layout) return nullptr;
  // The controllers are searched by type, not by position, so their order in the layout may
  // change. The first PlayerAction found is the one used.
  for (const auto& controller : layout->controllers())
    if (auto action = std::dynamic_pointer_cast<kestrova::app::PlayerAction>(controller)) return action;
  return nullptr;
}

// Null both when another controller is on top and when the screen has no media control. The video
// rows test for null first, so that a negative one such as "video-paused" does not hold without a
// video.
std::shared_ptr<kestrova::shell::VVPlayerMediaControl> video(const HostParts& p) {
  auto screen = onTop<kestrova::shell::VVViewNoControlPlayerViewController>(p);
  return screen ? screen->mediaControl() : nullptr;
}

namespace ka = kestrova::app;

// The editor's (or template's) top screen while it is on the stage.
std::shared_ptr<ka::EditorMainScreen> editorMain(const ka::animoraMobile& app) {
  auto root = app.root();
  if (!root || !app.isAwake()) return nullptr;
  // The editor screen is tried before the template screen. Being set is not enough: a screen that
  // is not on the stage is passed over, and so is one that is no EditorMainScreen.
  for (const ka::TopScreenRef* screen : {&root->editorScreen(), &root->templateScreen()}) {
    auto main = std::dynamic_pointer_cast<ka::EditorMainScreen>(*screen);
    if (main && main->stage()) return main;
  }
  return nullptr;
}

// The editor screen while it is the editor's open page (not under the publish page).
std::shared_ptr<ka::EditorScreen> openEditor(const ka::animoraMobile& app) {
  auto main = editorMain(app);
  if (!main || !main->editorScreen()) return nullptr;
  // Without a navigator there are no pages to choose between, and the editor screen counts as
  // open. With one, it must be the active page, so an editor covered by the publish page gives
  // null and the helpers built on this one find no editor.
  if (main->navigator() && main->navigator()->activeScreen() != main->editorScreen()) return nullptr;
  return main->editorScreen();
}

// The player that a "playing" state refers to: the open editor's own, or else the player screen's.
// An open editor settles the answer even if its player is null; the player screen is then not
// consulted. Unlike film(), this neither looks at the last request nor asks for steps.
std::shared_ptr<tarvine::Player> stagePlayer(const ka::animoraMobile& app) {
  if (auto editor = openEditor(app)) return editor->editor();
  auto root = app.root();
  if (!root || !app.isAwake()) return nullptr;
  auto screen = root->playerScreen();
  return screen && screen->stage() ? screen->player() : nullptr;
}

// The view of the open editor's layout under alias, while it and all of its
// holders show.
tarvine::ViewControlRef shownView(const ka::animoraMobile& app, const char* alias) {
  auto editor = openEditor(app);
  if (!editor || !editor->uiTemplate()) return nullptr;
  auto view = editor->uiTemplate()->findViewByAlias(alias);
  if (!view || !view->stage()) return nullptr;
  // The walk starts at the view itself and climbs to the top, because a view's own flag stays true
  // when only one of its holders is hidden. One hidden ancestor is enough to return null.
  for (platform::DisplayObject* at = view.get(); at; at = at->parent())
    if (!at->visible()) return nullptr;
  if (!view->exists()) return nullptr;
  return view;
}

// One of the editor's dialogs shows and has slid in.
bool dialogAtRest(const ka::animoraMobile& app) {
  auto editor = openEditor(app);
  if (!editor || !editor->uiTemplate()) return false;
  // The same three aliases stand in anyDialogShowing; a dialog added to the layout has to be added
  // to both lists, or the two helpers disagree about it.
  for (const char* alias : {"backDialog", "failDialog", "addDialog"}) {
    auto dialog = std::dynamic_pointer_cast<tarvine::Dialog>(editor->uiTemplate()->findViewByAlias(alias));
    // isShowing alone would already accept a dialog on its way in. The slide is a tween on the
    // dialog's column, looked up by that object's address, so the dialog is at rest once the main
    // juggler holds no tween for the column.
    if (dialog && dialog->isShowing() && dialog->column() &&
        !platform::Juggler::main().containsTweens(dialog->column().get()))
      return true;
  }
  return false;
}

// The editor's publish page on top of its screens.
std::shared_ptr<ka::PublishScreen> publishPage(const ka::animoraMobile& app) {
  // The screen id is compared before the cast, so the result is null while another page is active,
  // even if a publish page has been made already.
  auto main = editorMain(app);
  if (!main || !main->navigator() || main->navigator()->activeScreenID() != ka::EditorMainScreen::SCREEN_PUBLISH)
    return nullptr;
  return std::dynamic_pointer_cast<ka::PublishScreen>(main->navigator()->activeScreen());
}

// A view of type V somewhere in the window, shown.
template <class V>
std::shared_ptr<V> shownInWindow(const platform::native::ViewRef& from) {
  // A hidden view ends the search for its whole subtree, so a match is visible along with its
  // holders up to the starting view.
  if (!from || from->isHidden()) return nullptr;
  if (auto view = std::dynamic_pointer_cast<V>(from)) return view;
  // Depth first, in the order of the subviews: the first match wins, and later siblings are not
  // looked at.
  for (const auto& sub : from->subviews())
    if (auto found = shownInWindow<V>(sub)) return found;
  return nullptr;
}

// Needs the introduction to be on the stage, complete, and no longer moving.
bool introductionAtRest(const ka::animoraMobile& app) {
  auto editor = openEditor(app);
  auto pages = editor ? editor->introduceScreen() : nullptr;
  if (!pages || !pages->stage()) return false;
  // The count must match exactly, one bitmap more than there are pages: with a PAGE_COUNT of 4,
  // four bitmaps are still too few and five complete it.
  const bool allIn = pages->startButton() && pages->bitmapCount() == ka::IntroduceScreen::PAGE_COUNT + 1;
  // The tween is looked up on the introduction itself, so one that runs on a child object does not
  // hold this back.
  return allIn && !platform::Juggler::main().containsTweens(pages.get());
}

// Wider than dialogAtRest, since a dialog still sliding in counts too. It also returns false when
// no editor is open, so a caller that negates it must establish the open editor in some other way.
bool anyDialogShowing(const ka::animoraMobile& app) {
  auto editor = openEditor(app);
  if (!editor || !editor->uiTemplate()) return false;
  for (const char* alias : {"backDialog", "failDialog", "addDialog"}) {
    auto dialog = std::dynamic_pointer_cast<tarvine::Dialog>(editor->uiTemplate()->findViewByAlias(alias));
    if (dialog && dialog->isShowing()) return true;
  }
  return false;
}

// No material of the open film is still loading.
bool materialsIn(const ka::animoraMobile& app) {
  auto editor = openEditor(app);
  auto film = editor ? editor->editor() : nullptr;
  // Both must be clear: the film's own count of pending loads and the loading display, which is
  // not tied to this film. No open film gives false, not "nothing left to load".
  return film && film->pendingMaterialLoads() == 0 && !tarvine::Loading::current();
}

// The editor is ready for input: a film is open and neither loading, saving nor playing, its
// materials are in, and no introduction or dialog is in the way. Rows such as "service-film" rely
// on a true result to mean that openEditor and its film are not null.
bool editing(const ka::animoraMobile& app) {
  auto editor = openEditor(app);
  auto film = editor ? editor->editor() : nullptr;
  if (!film || !film->isFilmOpen() || film->isLoading() || film->isSaving() || film->isPlaying())
    return false;
  // The introduction blocks editing as long as it exists, whether at rest or still moving.
  if (editor->introduceScreen() || !materialsIn(app)) return false;
  return !anyDialogShowing(app);
}

// Every cell of a block has its picture in (or gave up on it).
bool cellsSettled(const ka::ItemContainerRef& cells) {
  // No container means there is nothing to wait for. Within one, empty slots are skipped, and an
  // empty loadState counts as unsettled just like LOADING, because such a cell has not reported an
  // outcome yet.
  if (!cells) return true;
  for (const auto& item : cells->itemVector)
    if (item && (item->loadState.empty() || item->loadState == ka::Item::LOADING)) return false;
  return true;
}

// The store panel under alias shows with its list in and painted, at rest.
bool panelReady(const ka::animoraMobile& app, const char* alias) {
  auto box = std::dynamic_pointer_cast<ka::Box>(shownView(app, alias));
  // These tests apply to each kind of panel: showing, initialised, no request under way and no
  // dialog over it. The kinds then differ only in how they tell that their content is painted.
  if (!box || !box->isShowing() || !box->isInited() || box->requestPending() || anyDialogShowing(app))
    return false;
  if (auto actions = std::dynamic_pointer_cast<ka::ActionContentVBox>(box)) return actions->drawFinish();
  // This panel holds two blocks of cells, scenes and materials, and both have to settle.
  if (auto theme = std::dynamic_pointer_cast<ka::ThemeContentVBox>(box))
    return cellsSettled(theme->sceneItemBox) && cellsSettled(theme->materialsItemBox);
  auto list = std::dynamic_pointer_cast<ka::VBox>(box);
  // A panel that is none of the three kinds passes on the common tests alone. A list must have no
  // page on the way, no cells left to paint and no band shifting, as each of these would still
  // move or fill what a tap aims at.
  return !list || (!list->pagePending() && list->cellsToPaint() == 0 && !list->shiftingBand());
}

}  // namespace

// The rows are built once, on the first call, and live until the program ends, so the reference
// and the names in it stay valid. Names must be unique: lookup stops at the first match, and a
// second row of the same name would not be reached.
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
         // Holding the sign-in is not enough; the toast text must be on screen at this moment. The
         // state therefore passes when the toast goes, and a wait has to be watching while it
         // shows.
         if (!p.shell->signedInOnHome() || !p.driver) return false;
         const auto texts = p.driver->visibleTexts();
         return std::find(texts.begin(), texts.end(), shell::AccountSignIn::kSignedInToast) != texts.end();
       }},
      // The shell's screens on top of the window.
      {"new-feature-pages",
       [](const HostParts& p) { return p.screens && p.screens->topScreen() == "new-feature pages"; }},
      {"feature-page-1", [](const HostParts& p) { return featurePage(p, 0); }},
      {"feature-page-2", [](const HostParts& p) { return featurePage(p, 1); }},
      {"feature-page-3", [](const HostParts& p) { return featurePage(p, 2); }},
      {"home", [](const HostParts& p) { return p.screens && p.screens->topScreen() == "home"; }},
      {"page-1", [](const HostParts& p) { return tabPage(p, 0); }},
      {"page-2", [](const HostParts& p) { return tabPage(p, 1); }},
      {"page-3", [](const HostParts& p) { return tabPage(p, 2); }},
      {"page-4", [](const HostParts& p) { return tabPage(p, 3); }},
      {"login", [](const HostParts& p) { return onTop<shell::KSVLoginViewController>(p) != nullptr; }},
      {"registration",
       [](const HostParts& p) { return onTop<shell::KSVRegistViewController>(p) != nullptr; }},
      {"authcode", [](const HostParts& p) { return onTop<shell::KSVAuthcodeViewController>(p) != nullptr; }},
      {"user-register",
       [](const HostParts& p) { return onTop<shell::KSVUserRegisterViewController>(p) != nullptr; }},
      {"toast", [](const HostParts&) { return shell::KSVshowToastText::isShowing(); }},
      {"logged-in", [](const HostParts&) { return shell::KSVArchiverTool::Token() != nullptr; }},
      {"editor",
       [](const HostParts& p) {
         return stageShown(p) && awake(p) &&
                p.app->lastRequest() == app::animoraMobile::EVENT_CALL_STARTANIMORAEDITORACTIVITY;
       }},
      // The player screen's film: loaded, playing, stopped mid-film, at its end.
      {"film-loaded", [](const HostParts& p) { return film(p) != nullptr && !tarvine::Loading::current(); }},
      {"film-playing",
       [](const HostParts& p) {
         auto f = film(p);
         return f && f->isPlaying();
       }},
      {"film-stopped",
       [](const HostParts& p) {
         auto f = film(p);
         // The end is left out here because a film at its end is also not playing; without the
         // phase test "film-stopped" and "film-ended" would hold together.
         return f && !f->isPlaying() && f->stepState().phase() != Phase::Ended;
       }},
      {"film-ended",
       [](const HostParts& p) {
         auto f = film(p);
         return f && f->stepState().phase() == Phase::Ended;
       }},
      {"film-bars", [](const HostParts& p) { return filmBars(p); }},
      // A start of play's 1 s hide of the bars is still to come.
      {"film-bars-hiding",
       [](const HostParts& p) {
         auto controls = filmControls(p);
         return controls && controls->panelsHidePending();
       }},
      // The community site's video player and its overlay.
      {"video", [](const HostParts& p) { return video(p) != nullptr; }},
      {"video-playing",
       [](const HostParts& p) {
         auto v = video(p);
         return v && v->isPlaying();
       }},
      {"video-paused",
       [](const HostParts& p) {
         auto v = video(p);
         // Paused means only that a video is there and does not report playing.
         return v && !v->isPlaying();
       }},
      {"video-overlay",
       [](const HostParts& p) {
         auto v = video(p);
         return v && v->barsState() == shell::VVPlayerMediaControl::BarsState::Shown;
       }},
      // Where the video plays (past half its length), a seek under way.
      {"video-seeking",
       [](const HostParts& p) {
         auto v = video(p);
         return v && v->isSeeking();
       }},
      {"video-second-half",
       [](const HostParts& p) {
         auto v = video(p);
         auto player = v ? v->playerView() : nullptr;
         // The length must be above zero, or a video whose length is still 0 would count at once,
         // as 0 >= 0 / 2. With a length of 90 the state holds from 45 on, the midpoint included.
         return player && player->duration() > 0 && player->currentPlaybackTime() >= player->duration() / 2;
       }},
      // The device's levels the drags change, from where they start (0.5).
      {"video-louder", [](const HostParts& p) { return video(p) && shell::SystemVolume::volume() > 0.5; }},
      {"video-quieter", [](const HostParts& p) { return video(p) && shell::SystemVolume::volume() < 0.5; }},
      {"video-brighter", [](const HostParts& p) { return video(p) && shell::SystemVolume::brightness() > 0.5; }},
      {"video-darker", [](const HostParts& p) { return video(p) && shell::SystemVolume::brightness() < 0.5; }},
      {"video-brightness-bar",
       [](const HostParts& p) {
         auto v = video(p);
         return v && v->controls().brightnessView && !v->controls().brightnessView->isHidden();
       }},
      {"video-menu",
       [](const HostParts& p) {
         auto v = video(p);
         // The menu state is read through the PlayerGesturesHost interface that the control
         // implements, by const reference, so asking changes nothing.
         return v && static_cast<const shell::PlayerGesturesHost&>(*v).isMenuOpen();
       }},
      // Nobody logged in: the login prompt stands where the comments would.
      {"video-login-prompt",
       [](const HostParts& p) {
         auto screen = onTop<shell::VVViewNoControlPlayerViewController>(p);
         if (!screen || screen->commentAreaKind() != shell::VVViewNoControlPlayerViewController::CommentArea::LoginPrompt)
           return false;
         const auto& area = screen->commentArea();
         // The kind alone says what the area is for; it must also be attached to a parent view and
         // not hidden to count as standing there.
         return area && area->superview() && !area->isHidden();
       }},
      {"video-comments",
       [](const HostParts& p) {
         auto screen = onTop<shell::VVViewNoControlPlayerViewController>(p);
         // A comment page that exists but has not reached Loaded does not count, so this waits for
         // the comments themselves.
         return screen && screen->commentPage() &&
                screen->commentPage()->state() == shell::PlayerCommentPage::State::Loaded;
       }},
      // The editor: its introduction, film, step panel, store panels and dialogs.
      {"new-feature",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         auto pages = std::dynamic_pointer_cast<kestrova::shell::KSVNewFeatureVC>(
             v.screens->window()->topViewController());
         // Holds on whichever page the pager rests, unlike "feature-page-1" to "feature-page-3",
         // and finds the top controller through the window instead of the driver.
         return pages && pages->pager() && !pages->pager()->isDragging() && !pages->pager()->isDecelerating();
       }},
      {"introduction",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         return introductionAtRest(*v.app);
       }},
      {"editing",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         return editing(*v.app);
       }},
      // A film of the service (not a new one) open in the editor with its steps, ready to edit.
      {"service-film",
       [](const HostParts& v) {
         if (!v.app || !v.screens || !editing(*v.app)) return false;
         // No null tests are needed here: editing() has just returned true, which requires both
         // the open editor and its film.
         auto film = openEditor(*v.app)->editor();
         const auto id = film->scriptId();
         // A film without an id, or with the default one, is a new one; having steps shows that
         // the content has arrived as well.
         return film->stepTotal() > 0 && id && !id->empty() && *id != tarvine::Screenplay::DEFAULT_ID;
       }},
      {"step-panel",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         return shownView(*v.app, "timelineControlPan") != nullptr && !anyDialogShowing(*v.app);
       }},
      {"step-moved",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         // With no open editor openFilmStep gives -1, which differs from any valid mark and would
         // look like a move. Requiring the step panel to show rules that out.
         return v.stepAtInput >= 0 && openFilmStep(*v.app) != v.stepAtInput &&
                shownView(*v.app, "timelineControlPan");
       }},
      {"step-inserted",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         // Exactly one more step: from a mark of 5 only 6 counts, not 7. The test for a mark of at
         // least 0 matters, since an unset mark of -1 would otherwise match a film with 0 steps.
         return v.stepsAtInput >= 0 && openFilmSteps(*v.app) == v.stepsAtInput + 1;
       }},
      {"step-deleted",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         return v.stepsAtInput >= 0 && openFilmSteps(*v.app) == v.stepsAtInput - 1;
       }},
      {"paste-offered",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         return shownView(*v.app, "pasteStepBtn") != nullptr;
       }},
      {"edited",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         // The mark must have risen, and the materials the edit brought in must have loaded, so
         // the next input does not meet a half-loaded film.
         return v.editsAtInput >= 0 && openFilmEdits(*v.app) > v.editsAtInput && materialsIn(*v.app);
       }},
      {"themes",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         // This row and the store rows that follow, down to "camera-moves", share one test and
         // differ only in the layout alias. An alias that does not match the layout raises no
         // error; the state simply never holds.
         return panelReady(*v.app, "zhutiBox");
       }},
      {"theme-contents",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         return panelReady(*v.app, "zhutiContentBox");
       }},
      {"characters",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         return panelReady(*v.app, "xingxiangBox");
       }},
      {"props",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         return panelReady(*v.app, "daojuBox");
       }},
      {"scenes",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         return panelReady(*v.app, "changjingBox");
       }},
      {"music",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         return panelReady(*v.app, "musicBox");
       }},
      {"actions",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         return panelReady(*v.app, "actionContentBox");
       }},
      {"camera-moves",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         return panelReady(*v.app, "cameraContentBox");
       }},
      {"record-panel",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         // Shown and built: its button is laid on the first frame that sizes it.
         auto panel = std::dynamic_pointer_cast<ka::HoldRecordPanel>(shownView(*v.app, "recordPanel"));
         return panel && panel->isCreated();
       }},
      {"text-input",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         auto editor = openEditor(*v.app);
         auto input = editor && editor->uiTemplate() ? std::dynamic_pointer_cast<tarvine::TextInput>(
                                                           editor->uiTemplate()->findViewByAlias("inputText"))
                                                     : nullptr;
         // The input reports its own showing state here; its holders' visibility is not checked as
         // shownView would do.
         return input && input->isShowing();
       }},
      {"subtitle",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         auto editor = openEditor(*v.app);
         auto film = editor ? editor->editor() : nullptr;
         auto line = film ? film->subtitle() : nullptr;
         // The subtitle has a flag and a text of its own besides its display object, so each is
         // checked: an empty line or one off the stage is not a visible subtitle.
         if (!line || !line->visible() || line->text().empty() || !line->display() || !line->display()->stage())
           return false;
         // The same climb as in shownView, repeated because the display comes from the film and is
         // not looked up in the layout by alias.
         for (platform::DisplayObject* at = line->display().get(); at; at = at->parent())
           if (!at->visible()) return false;
         return true;
       }},
      {"recording",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         // The recorder is a single shared instance and says nothing about screens, hence the
         // separate demand for an open editor.
         return openEditor(*v.app) && ka::RecordAudio::instance()->state() == ka::RecordAudioState::RECORDING;
       }},
      {"voice-over",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         auto editor = openEditor(*v.app);
         auto film = editor ? editor->editor() : nullptr;
         // The voice-over has changed and things are quiet again: recording has stopped and the
         // film is not playing it back.
         return film && film->isDubChanging() &&
                ka::RecordAudio::instance()->state() != ka::RecordAudioState::RECORDING && !film->isPlaying();
       }},
      {"playing",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         auto player = stagePlayer(*v.app);
         return player && player->isPlaying();
       }},
      {"dialog",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         return dialogAtRest(*v.app);
       }},
      {"publish-page",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         auto main = editorMain(*v.app);
         // Only the page choice is tested, so this holds while the web page is still loading;
         // "publish-page-loaded" waits for the content.
         return main && main->navigator() &&
                main->navigator()->activeScreenID() == ka::EditorMainScreen::SCREEN_PUBLISH;
       }},
      // The publish page has its page in (not the reload view).
      {"publish-page-loaded",
       [](const HostParts& v) {
         if (!v.app || !v.screens) return false;
         auto page = publishPage(*v.app);
         // The flag tells the page from the reload view, the stage test that the web view is
         // really placed, and isPageLoaded that its content is in.
         return page && page->flag == ka::BaseScreen::kPage && page->webView() && page->webView()->stage() &&
                page->webView()->isPageLoaded();
       }},
      // The native views laid over everything: the share sheet, an alert.
      {"share-sheet",
       [](const HostParts& v) {
         // The search covers the whole window tree and needs no app, so this also works outside
         // the editor.
         return v.screens && shownInWindow<platform::sdk::ShareSheetView>(v.screens->window()) != nullptr;
       }},
      {"alert", [](const HostParts& v) { return v.screens && v.screens->window()->visibleAlert() != nullptr; }},
  };
  return rows;
}

std::vector<std::string> HostStates::names() {
  std::vector<std::string> out;
  // Each name is copied into a string, so the caller may keep or change the list without touching
  // the table.
  for (const auto& row : table()) out.emplace_back(row.name);
  return out;
}

// Lets a caller tell a mistyped name from a state not reached yet, as reached() answers false to
// both.
bool HostStates::known(const std::string& name) {
  const auto& rows = table();
  return std::any_of(rows.begin(), rows.end(), [&](const HostState& s) { return name == s.name; });
}

bool HostStates::reached(const std::string& name, const HostParts& parts) {
  // A linear search by text; only the matching row's predicate runs, so the cost of the others is
  // not paid.
  for (const auto& row : table())
    if (name == row.name) return row.reached(parts);
  return false;
}

// -1 stands for no open film and 0 for an open film without steps; callers must keep the two
// apart.
int openFilmSteps(const ka::animoraMobile& app) {
  auto editor = openEditor(app);
  auto film = editor ? editor->editor() : nullptr;
  return film ? film->stepTotal() : -1;
}

int openFilmEdits(const ka::animoraMobile& app) {
  auto editor = openEditor(app);
  auto film = editor ? editor->editor() : nullptr;
  // A new scene only marks the open step changed; other edits count.
  return film ? film->editCount() + (film->isChanged() ? 1 : 0) : -1;
}

// No open film gives -1, the same value an unset mark has, so "step-moved" accepts only marks of 0
// and above.
int openFilmStep(const ka::animoraMobile& app) {
  auto editor = openEditor(app);
  auto film = editor ? editor->editor() : nullptr;
  return film ? film->currentStep() : -1;
}

}  // namespace host
