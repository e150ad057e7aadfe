#include "apps/HostStates.h"

#include <algorithm>
#include <memory>

#include "app/editing/EditorMainScreen.h"
#include "app/editing/EditorScreen.h"
#include "app/store/ActionContentVBox.h"
#include "app/store/Box.h"
#include "app/store/ThemeContentVBox.h"
#include "app/store/VBox.h"
#include "app/shell/IntroduceScreen.h"
#include "app/shell/Main.h"
#include "app/shell/VideoHelper.h"
#include "app/shell/animoraMobile.h"
#include "apps/HostScreens.h"
#include "apps/HostShell.h"
#include "engine/editor/Editor.h"
#include "engine/widgets/Dialog.h"
#include "engine/widgets/Loading.h"
#include "engine/widgets/TextInput.h"
#include "platform/native/UIDriver.h"
#include "platform/tween/Juggler.h"
#include "shell/account/AccountSignIn.h"
#include "shell/account/KSVLoginViewController.h"
#include "shell/home/KSVNewFeatureVC.h"
#include "shell/share/ANEUtil.h"

namespace host {

namespace {

namespace ka = kestrova::app;

// The editor's (or template's) top screen while it is on the stage.
std::shared_ptr<ka::EditorMainScreen> editorMain(const ka::animoraMobile& app) {
  auto root = app.root();
  if (!root || !app.isAwake()) return nullptr;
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
  if (main->navigator() && main->navigator()->activeScreen() != main->editorScreen()) return nullptr;
  return main->editorScreen();
}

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
  for (platform::DisplayObject* at = view.get(); at; at = at->parent())
    if (!at->visible()) return nullptr;
  if (!view->exists()) return nullptr;
  return view;
}

// One of the editor's dialogs shows and has slid in.
bool dialogAtRest(const ka::animoraMobile& app) {
  auto editor = openEditor(app);
  if (!editor || !editor->uiTemplate()) return false;
  for (const char* alias : {"backDialog", "failDialog", "addDialog"}) {
    auto dialog = std::dynamic_pointer_cast<tarvine::Dialog>(editor->uiTemplate()->findViewByAlias(alias));
    if (dialog && dialog->isShowing() && dialog->column() &&
        !platform::Juggler::main().containsTweens(dialog->column().get()))
      return true;
  }
  return false;
}

bool introductionAtRest(const ka::animoraMobile& app) {
  auto editor = openEditor(app);
  auto pages = editor ? editor->introduceScreen() : nullptr;
  if (!pages || !pages->stage()) return false;
  const bool allIn = pages->startButton() && pages->bitmapCount() == ka::IntroduceScreen::PAGE_COUNT + 1;
  return allIn && !platform::Juggler::main().containsTweens(pages.get());
}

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
  return film && film->pendingMaterialLoads() == 0 && !tarvine::Loading::current();
}

bool editing(const ka::animoraMobile& app) {
  auto editor = openEditor(app);
  auto film = editor ? editor->editor() : nullptr;
  if (!film || !film->isFilmOpen() || film->isLoading() || film->isSaving() || film->isPlaying()) return false;
  if (editor->introduceScreen() || !materialsIn(app)) return false;
  return !anyDialogShowing(app);
}

// Every cell of a block has its picture in (or gave up on it).
bool cellsSettled(const ka::ItemContainerRef& cells) {
  if (!cells) return true;
  for (const auto& item : cells->itemVector)
    if (item && (item->loadState.empty() || item->loadState == ka::Item::LOADING)) return false;
  return true;
}

// The store panel under alias shows with its list in and painted, at rest.
bool panelReady(const ka::animoraMobile& app, const char* alias) {
  auto box = std::dynamic_pointer_cast<ka::Box>(shownView(app, alias));
  if (!box || !box->isShowing() || !box->isInited() || box->requestPending() || anyDialogShowing(app)) return false;
  if (auto actions = std::dynamic_pointer_cast<ka::ActionContentVBox>(box)) return actions->drawFinish();
  if (auto theme = std::dynamic_pointer_cast<ka::ThemeContentVBox>(box))
    return cellsSettled(theme->sceneItemBox) && cellsSettled(theme->materialsItemBox);
  auto list = std::dynamic_pointer_cast<ka::VBox>(box);
  return !list || (!list->pagePending() && list->cellsToPaint() == 0 && !list->shiftingBand());
}

template <class Screen>
bool onTop(const HostView& v) {
  return std::dynamic_pointer_cast<Screen>(v.screens.window()->topViewController()) != nullptr;
}

const std::vector<HostState>& table() {
  static const std::vector<HostState> states = {
    {"asleep", "the stage is deactivated", [](const HostView& v) { return !v.app.isAwake(); }},
    {"awake", "the stage is active", [](const HostView& v) { return v.app.isAwake(); }},
    {"closed", "the stage screen was closed", [](const HostView& v) { return !v.shell.stageShown(); }},
    {"shown", "the stage screen shows", [](const HostView& v) { return v.shell.stageShown(); }},
    {"loaded", "awake with no loading overlay",
     [](const HostView& v) { return v.app.isAwake() && !tarvine::Loading::current(); }},
    {"exporting", "the exporter records a film",
     [](const HostView&) { return ka::VideoHelper::instance()->isRecording(); }},
    {"exported", "the exporter records no film",
     [](const HostView&) { return !ka::VideoHelper::instance()->isRecording(); }},
    {"shared", "a shared video's flow ended",
     [](const HostView& v) {
       return !v.shell.sharedVideos().empty() && kestrova::shell::ANEUtil::running() == 0;
     }},
    {"page", "the home screen's tab shows its page", [](const HostView& v) { return v.shell.homePageShown(); }},
    {"signed-in", "home with the sign-in toast",
     [](const HostView& v) {
       if (!v.shell.signedInOnHome() || !v.driver) return false;
       const auto texts = v.driver->visibleTexts();
       return std::find(texts.begin(), texts.end(), kestrova::shell::AccountSignIn::kSignedInToast) != texts.end();
     }},
    {"new-feature", "the new-feature pages show, at rest on a page",
     [](const HostView& v) {
       auto pages = std::dynamic_pointer_cast<kestrova::shell::KSVNewFeatureVC>(v.screens.window()->topViewController());
       return pages && pages->pager() && !pages->pager()->isDragging() && !pages->pager()->isDecelerating();
     }},
    {"login", "the login screen is on top", &onTop<kestrova::shell::KSVLoginViewController>},
    {"introduction", "the editor's introduction pages show, every picture in, at rest on a page",
     [](const HostView& v) { return introductionAtRest(v.app); }},
    {"editing", "the editor shows its film: no introduction, dialog, loading or playing",
     [](const HostView& v) { return editing(v.app); }},
    {"step-panel", "the editor's step tool panel shows", [](const HostView& v) {
       return shownView(v.app, "timelineControlPan") != nullptr && !anyDialogShowing(v.app);
     }},
    {"step-moved", "another step is open than at the last input, its tool panel showing",
     [](const HostView& v) {
       return v.stepAtInput >= 0 && openFilmStep(v.app) != v.stepAtInput && shownView(v.app, "timelineControlPan");
     }},
    {"step-inserted", "the film has one step more than at the last input",
     [](const HostView& v) { return v.stepsAtInput >= 0 && openFilmSteps(v.app) == v.stepsAtInput + 1; }},
    {"step-deleted", "the film has one step fewer than at the last input",
     [](const HostView& v) { return v.stepsAtInput >= 0 && openFilmSteps(v.app) == v.stepsAtInput - 1; }},
    {"paste-offered", "the step tool panel offers to paste a copied step",
     [](const HostView& v) { return shownView(v.app, "pasteStepBtn") != nullptr; }},
    {"edited", "the film was edited since the last input (a material added, a step changed), every material in",
     [](const HostView& v) {
       return v.editsAtInput >= 0 && openFilmEdits(v.app) > v.editsAtInput && materialsIn(v.app);
     }},
    {"themes", "the store's theme list shows, loaded", [](const HostView& v) { return panelReady(v.app, "zhutiBox"); }},
    {"theme-contents", "a theme's contents show, loaded",
     [](const HostView& v) { return panelReady(v.app, "zhutiContentBox"); }},
    {"characters", "the store's character list shows, loaded",
     [](const HostView& v) { return panelReady(v.app, "xingxiangBox"); }},
    {"props", "the store's prop list shows, loaded", [](const HostView& v) { return panelReady(v.app, "daojuBox"); }},
    {"scenes", "the store's scene list shows, loaded",
     [](const HostView& v) { return panelReady(v.app, "changjingBox"); }},
    {"music", "the store's music list shows, loaded", [](const HostView& v) { return panelReady(v.app, "musicBox"); }},
    {"actions", "the action picker shows, loaded",
     [](const HostView& v) { return panelReady(v.app, "actionContentBox"); }},
    {"camera-moves", "the camera-move picker shows, loaded",
     [](const HostView& v) { return panelReady(v.app, "cameraContentBox"); }},
    {"record-panel", "the voice-over record panel shows",
     [](const HostView& v) { return shownView(v.app, "recordPanel") != nullptr; }},
    {"text-input", "the subtitle input shows",
     [](const HostView& v) {
       auto editor = openEditor(v.app);
       auto input = editor && editor->uiTemplate()
                        ? std::dynamic_pointer_cast<tarvine::TextInput>(editor->uiTemplate()->findViewByAlias("inputText"))
                        : nullptr;
       return input && input->isShowing();
     }},
    {"playing", "the stage's film plays (editor, template or player screen)",
     [](const HostView& v) {
       auto player = stagePlayer(v.app);
       return player && player->isPlaying();
     }},
    {"dialog", "one of the editor's dialogs shows, slid in", [](const HostView& v) { return dialogAtRest(v.app); }},
    {"publish-page", "the editor's publish page shows",
     [](const HostView& v) {
       auto main = editorMain(v.app);
       return main && main->navigator() && main->navigator()->activeScreenID() == ka::EditorMainScreen::SCREEN_PUBLISH;
     }},
  };
  return states;
}

}  // namespace

const std::vector<HostState>& hostStates() { return table(); }

const HostState* findHostState(const std::string& name) {
  for (const auto& state : table())
    if (name == state.name) return &state;
  return nullptr;
}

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

int openFilmStep(const ka::animoraMobile& app) {
  auto editor = openEditor(app);
  auto film = editor ? editor->editor() : nullptr;
  return film ? film->currentStep() : -1;
}

}  // namespace host
