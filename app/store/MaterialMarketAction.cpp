/*
 * Controls the store panels and tool bar beside the editor's player. Tabs, tools and root events
 * end in setSelectedScreen, which keeps one selected panel showing, and in showPanel, which builds
 * or reloads it. The player's load completion comes first: it enables the tabs and creates the
 * bitmap band that five panels share. The action and camera tools only send a request to the
 * external screen; their panels open on the root's requestMaterialHandler event. The open flags
 * record which tool or theme is up, and the back and home paths read them to decide where to
 * return.
 */
#include "app/store/MaterialMarketAction.h"

#include <cmath>

#include "app/shell/VideoHelper.h"
#include "app/store/StoreRequests.h"
#include "engine/rig/MxScene.h"
#include "engine/rig/MxSprite.h"
#include "engine/player/MxSubtitle.h"
#include "platform/core/Callable.h"
#include "platform/scene/SceneGraph.h"

namespace kestrova::app {

using platform::Value;
using M = MaterialMarketAction;

namespace {
// Per-panel settings made before a panel's first init.
struct PanelSettings {
  int HNum;
  // Zero leaves the panel's own requestNum as it is.
  int requestNum;
  // Picture height over width, in the sense Item uses it: 0.564 at a width of 200 gives a height
  // of 112.8.
  double aspectRatio;
  // Read only for the action and camera panels; the zero in the other rows is never used.
  int VNum;
};
constexpr PanelSettings kTheme{3, 24, 0.564, 0};
constexpr PanelSettings kCharacter{4, 32, 16.0 / 13, 0};
constexpr PanelSettings kProp{4, 32, 16.0 / 13, 0};
constexpr PanelSettings kScene{3, 30, 0.564, 0};
constexpr PanelSettings kMusic{3, 100, 1, 0};
constexpr PanelSettings kAction{4, 0, 0.564, 3};
constexpr PanelSettings kCamera{4, 0, 0.564, 2};
}  // namespace

// Publishes the members by name, building the table once, on the first call. The last three
// entries go through their setters, so that assigning selectedScreen or selectedBtn by name also
// hides the former panel or releases the former button, just as a call from code does.
const platform::ClassInfo& MaterialMarketAction::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<M>("MaterialMarketAction", &tarvine::Action::staticClassInfo())
          .field("root", &M::root)
          .field("player", &M::player)
          .field("zhutiBox", &M::zhutiBox)
          .field("xingxiangBox", &M::xingxiangBox)
          .field("daojuBox", &M::daojuBox)
          .field("changjingBox", &M::changjingBox)
          .field("musicBox", &M::musicBox)
          .field("zhutiContentBox", &M::zhutiContentBox)
          .field("actionContentBox", &M::actionContentBox)
          .field("cameraContentBox", &M::cameraContentBox)
          .field("zhutiBtn", &M::zhutiBtn)
          .field("xingxiangBtn", &M::xingxiangBtn)
          .field("daojuBtn", &M::daojuBtn)
          .field("changjingBtn", &M::changjingBtn)
          .field("homeBtn", &M::homeBtn)
          .field("actionBtn", &M::actionBtn)
          .field("cameraBtn", &M::cameraBtn)
          .field("textBtn", &M::textBtn)
          .field("audioBtn", &M::audioBtn)
          .field("musicBtn", &M::musicBtn)
          .field("backFromThemeBar", &M::backFromThemeBar)
          .field("backFromThemeBtn", &M::backFromThemeBtn)
          .field("themeTitle", &M::themeTitle)
          .field("timeline", &M::timeline)
          .field("playBtn", &M::playBtn)
          .field("publishBtn", &M::publishBtn)
          .field("inputText", &M::inputText)
          .field("recordPanel", &M::recordPanel)
          .field("editorGroup", &M::editorGroup)
          .field("backDialog", &M::backDialog)
          .field("failDialog", &M::failDialog)
          .field("addDialog", &M::addDialog)
          .custom("external", [](const M& a) { return a.external() ? Value(a.external()) : Value(nullptr); },
                  [](M& a, const Value& v) { a.setExternal(v.isHost() ? v.host() : nullptr); })
          .custom("selectedScreen", [](const M& a) { return a.selectedScreen() ? Value(a.selectedScreen()) : Value(nullptr); },
                  [](M& a, const Value& v) { a.setSelectedScreen(v.as<Box>()); })
          .custom("selectedBtn", [](const M& a) { return a.selectedBtn() ? Value(a.selectedBtn()) : Value(nullptr); },
                  [](M& a, const Value& v) { a.setSelectedBtn(v.as<tarvine::Button>()); })
          .build();
  return info;
}

// The addresses only wait here: configure copies each one into its panel just before that panel's
// first init, so changing a member later does not reach a panel already built.
MaterialMarketAction::MaterialMarketAction() {
  zhutiURL = StoreRequests::list("theme", 0, 30);
  xingxiangURL = StoreRequests::list("material", 0, 32);
  daojuURL = StoreRequests::list("prop", 0, 32);
  changjingURL = StoreRequests::list("scene", 0, 30);
  musicURL = StoreRequests::list("bgm", 0, 100);
  actionURL = StoreRequests::featured("action");
  cameraURL = StoreRequests::featured("camera");
}

MaterialMarketAction::~MaterialMarketAction() = default;

// Binds the handlers once the base class has taken the view. Each control may be absent: null
// buttons are skipped, and the root's listeners come last because a missing root ends the method
// there.
void MaterialMarketAction::initialize(const std::shared_ptr<tarvine::IViewControl>& view) {
  Action::initialize(view);
  auto tap = [this](const tarvine::ButtonRef& b, void (M::*handler)(platform::Event&)) {
    if (b) b->setOnTap(platform::callable_mp(this, handler));
  };
  tap(zhutiBtn, &M::onZhutiTap);
  tap(xingxiangBtn, &M::onXingxiangTap);
  tap(daojuBtn, &M::onDaojuTap);
  tap(changjingBtn, &M::onChangjingTap);
  tap(backFromThemeBtn, &M::onBackFromThemeTap);

  // The bar tracks the marked tool by itself; the marked store tab is kept apart in _selectedBtn,
  // so that choosing a tool does not forget the tab.
  toolBar = tarvine::ButtonBar({homeBtn, actionBtn, cameraBtn, textBtn, audioBtn, musicBtn});
  tap(homeBtn, &M::onHomeTap);
  tap(actionBtn, &M::onActionTap);
  tap(cameraBtn, &M::onCameraTap);
  tap(textBtn, &M::onTextTap);
  tap(audioBtn, &M::onAudioTap);
  tap(musicBtn, &M::onMusicTap);

  if (recordPanel) {
    auto start = platform::callable_mp(this, &M::onRecordStart);
    auto end = platform::callable_mp(this, &M::onRecordEnd);
    // The panel is reached by property name, so a record panel that does not declare these hooks
    // is simply left without them.
    if (recordPanel->hasProperty("onRecordStart"))
      recordPanel->setProperty("onRecordStart", Value::function([start](const platform::ValueList&) {
                                 start();
                                 return Value();
                               }));
    if (recordPanel->hasProperty("onRecordEnd"))
      recordPanel->setProperty("onRecordEnd", Value::function([end](const platform::ValueList&) {
                                 end();
                                 return Value();
                               }));
  }

  // These buttons open the panels that paint into the shared band, which does not exist until
  // onEditorLoadComplete has run and enabled them again.
  for (const auto& b : {zhutiBtn, changjingBtn, xingxiangBtn, daojuBtn, musicBtn})
    if (b) b->setEnabled(false);

  if (player) {
    auto loaded = platform::callable_mp(this, &M::onEditorLoadComplete);
    player->setOnLoadComplete(Value::function([loaded](const platform::ValueList&) {
      loaded();
      return Value();
    }));
  }

  if (!root) return;
  auto on = [this](const char* type, void (M::*handler)(platform::Event&)) {
    root->addEventListener(type, platform::callable_mp(this, handler));
  };
  on("openTheme", &M::onOpenThemeEvent);
  on("requestMaterialHandler", &M::onRequestMaterialHandler);
  on("stopPlayer", &M::onStopPlayer);
  on("resumePlayer", &M::onResumePlayer);
  on("clear", &M::onClearEvent);
  on("event.back", &M::onBackEvent);
  on("hideRecordPanel", &M::onHideRecordPanel);
  on("setsceneBackGroundChanged", &M::onSceneBackGroundChanged);
  on("freshToolBar", &M::onFreshToolBar);
  on("resetmButton", &M::onResetmButton);
}

// Hides the former panel before showing the new one, so that two are not up together. Null just
// hides the current one. Loading is not done here: callers follow with showPanel, or with their
// own init as openTheme does.
void MaterialMarketAction::setSelectedScreen(const std::shared_ptr<Box>& screen) {
  if (_selectedScreen && _selectedScreen != screen) _selectedScreen->hide();
  _selectedScreen = screen;
  if (screen) screen->show();
}

// Changes only the look of the tabs and the remembered tab, which backToMaterial later uses to
// find its way back; no panel is opened here.
void MaterialMarketAction::setSelectedBtn(const tarvine::ButtonRef& button) {
  if (_selectedBtn && _selectedBtn != button) _selectedBtn->setCurrentState("up");
  _selectedBtn = button;
  if (button) button->setCurrentState("down");
}

void MaterialMarketAction::onEditorLoadComplete() {
  for (const auto& b : {zhutiBtn, changjingBtn, xingxiangBtn, daojuBtn, musicBtn})
    if (b) b->setEnabled(true);
  // The band takes the panels' size; a panel not laid out yet still gets
  // a band of one pixel, never a bitmap of no size.
  int w = zhutiBox ? static_cast<int>(std::trunc(laidOutSize(*zhutiBox, true))) : 0;
  // The band is four panel heights tall: a height of 500.7 gives trunc(2002.8) = 2002 rows. The
  // theme panel's size stands for all the panels that share the band.
  int h = zhutiBox ? static_cast<int>(std::trunc(laidOutSize(*zhutiBox, false) * 4)) : 0;
  // Without a theme panel both sides are 0 and become 1; the upper bound keeps a very tall panel
  // within the largest side a bitmap may have.
  w = std::clamp(w, 1, platform::BitmapData::kMaxSide);
  h = std::clamp(h, 1, platform::BitmapData::kMaxSide);
  // A further load replaces the band: the panels take the new one (those
  // already built show and repaint it), then the old one is freed.
  auto previous = std::move(bigBitmapData);
  bigBitmapData = platform::BitmapData::create(w, h, true, 0xFFFFFFFF);
  for (const std::shared_ptr<Box>& panel : {zhutiBox, changjingBox, xingxiangBox, daojuBox, musicBox})
    if (panel) panel->setBitmapData(bigBitmapData);
  if (previous) previous->dispose();
  // Opened only after the panels hold the new band. If the theme panel is already the selected
  // one, openTab returns early and the repaint rests on the setBitmapData call above.
  zhutiBtnOnTap();
  toolBar.setSelectedButton(homeBtn);
}

// Recognises the panel by its address, so a null member never matches. A panel outside these seven
// is left untouched; zhutiContentBox is one, and gets its url in openTheme instead.
void MaterialMarketAction::configure(Box& panel) const {
  const PanelSettings* s = nullptr;
  std::string url;
  if (&panel == zhutiBox.get()) s = &kTheme, url = zhutiURL;
  else if (&panel == xingxiangBox.get()) s = &kCharacter, url = xingxiangURL;
  else if (&panel == daojuBox.get()) s = &kProp, url = daojuURL;
  else if (&panel == changjingBox.get()) s = &kScene, url = changjingURL;
  else if (&panel == musicBox.get()) s = &kMusic, url = musicURL;
  else if (&panel == actionContentBox.get()) s = &kAction, url = actionURL;
  else if (&panel == cameraContentBox.get()) s = &kCamera, url = cameraURL;
  if (!s) return;
  panel.url = url;
  panel.HNum = s->HNum;
  if (s->requestNum) panel.requestNum = s->requestNum;
  panel.aspectRatio = s->aspectRatio;
  if (&panel == actionContentBox.get()) actionContentBox->VNum = s->VNum;
  if (&panel == cameraContentBox.get()) cameraContentBox->VNum = s->VNum;
}

void MaterialMarketAction::placeInLayout(Box& panel) {
  // A panel that was out of the layout (exists false) has not been sized by
  // its group since, and the group itself moves and shrinks when the theme
  // header above it comes or goes: lay out the store's column first, then
  // the panels' group, so that the panel builds at its place and size.
  auto* group = dynamic_cast<tarvine::ViewControl*>(panel.parent());
  if (!group) return;
  if (auto* column = dynamic_cast<tarvine::ViewControl*>(group->parent())) column->updateDisplayList();
  group->updateDisplayList();
}

double MaterialMarketAction::laidOutSize(const Box& panel, bool horizontal) {
  // A panel still out of the layout has no size yet: the one its group will give it.
  double own = horizontal ? panel.width() : panel.height();
  double percent = horizontal ? panel.percentWidth() : panel.percentHeight();
  auto* group = dynamic_cast<const tarvine::ViewControl*>(panel.parent());
  if (own > 0 || percent <= 0 || !group) return own;
  // For example, a group 400 wide with a percentage of 50 gives 400 * 50 * 0.01 = 200.
  return (horizontal ? group->width() : group->height()) * percent * 0.01;
}

// Layout comes first because both branches may build cells from the panel's size. Settings are
// applied only ahead of init; a panel already inited keeps its url and column count and just loads
// again.
void MaterialMarketAction::showPanel(const std::shared_ptr<Box>& panel) {
  if (!panel) return;
  placeInLayout(*panel);
  if (panel->inited) {
    panel->loadJson();
  } else {
    configure(*panel);
    panel->init();
  }
}

// The tab is marked before the early return, so its button looks pressed even when its panel is
// already open. The panel is shown before it is loaded, since an Item paints nothing while its
// panel is hidden.
void MaterialMarketAction::openTab(const tarvine::ButtonRef& button, const std::shared_ptr<Box>& panel) {
  setSelectedBtn(button);
  if (_selectedScreen == panel) return;
  setSelectedScreen(panel);
  showPanel(panel);
}

void MaterialMarketAction::zhutiBtnOnTap() { openTab(zhutiBtn, zhutiBox); }
void MaterialMarketAction::xingxiangBtnOnTap() { openTab(xingxiangBtn, xingxiangBox); }
void MaterialMarketAction::daojuBtnOnTap() { openTab(daojuBtn, daojuBox); }
void MaterialMarketAction::changjingBtnOnTap() { openTab(changjingBtn, changjingBox); }
void MaterialMarketAction::onHomeBtnTap() { backToMaterial(); }

void MaterialMarketAction::selectTool(const tarvine::ButtonRef& button) { toolBar.setSelectedButton(button); }

void MaterialMarketAction::showRecordPanel(bool show) {
  if (!recordPanel) return;
  recordPanel->setExists(show);
  recordPanel->setVisible(show);
  // Out of the layout until now: laid out at once, so that it builds at its size.
  if (show)
    if (auto* group = dynamic_cast<tarvine::ViewControl*>(recordPanel->parent())) group->updateDisplayList();
}

// Does nothing when there is no record panel or its class lacks the method, so callers need no
// check of their own.
void MaterialMarketAction::callRecordPanel(const char* method, const platform::ValueList& args) {
  if (recordPanel && recordPanel->classInfo().findMethod(method)) recordPanel->callMethod(method, args);
}

// Music is opened from the tool bar, so unlike openTab this leaves _selectedBtn alone, and going
// home later finds the store tab that was open before. The flag is raised ahead of the early
// return because hideSoundPanel and onBack rely on it.
void MaterialMarketAction::onMusicBtnTap() {
  openRecordFlag = false;
  showRecordPanel(false);
  openMusicFlag = true;
  selectTool(musicBtn);
  std::shared_ptr<Box> panel = musicBox;
  if (_selectedScreen == panel) return;
  setSelectedScreen(panel);
  showPanel(panel);
}

// Opens the content of one theme. The event carries the key and title for a first build;
// backToMaterial passes null to return to a theme already open, which relies on the panel still
// being inited with its address.
void MaterialMarketAction::openTheme(platform::Event* event) {
  // The header takes room above the panels, so it has to be in the layout before placeInLayout
  // settles their size.
  if (backFromThemeBar) backFromThemeBar->setExists(true);
  setSelectedScreen(zhutiContentBox);
  if (!zhutiContentBox) return;
  placeInLayout(*zhutiContentBox);
  if (zhutiContentBox->inited) {
    zhutiContentBox->loadJson();
    return;
  }
  if (event) {
    const Value& data = event->data();
    zhutiContentBox->url = StoreRequests::themeContent(data.get("key").toString());
    if (themeTitle) themeTitle->setText(data.get("title").toString());
  }
  zhutiContentBox->init();
  // From here on backToMaterial returns to this theme and not to a store tab, until backFromTheme
  // or clear lowers the flag.
  openThemeFlag = true;
}

void MaterialMarketAction::backFromTheme() {
  if (backFromThemeBar) backFromThemeBar->setExists(false);
  // Has to be lowered before backToMaterial below, which would otherwise open the theme again.
  openThemeFlag = false;
  if (zhutiContentBox) zhutiContentBox->disposeScreen();
  backToMaterial();
}

// Brings back what was open before a tool was used: the theme if one is open, otherwise the panel
// of the marked tab.
void MaterialMarketAction::backToMaterial() {
  selectTool(homeBtn);
  // If a sound panel was open, this call runs backToMaterial once in full before returning. The
  // rest of this method then repeats it, and for a store tab openTab stops early because the panel
  // is already selected.
  hideSoundPanel();
  openRecordFlag = openActionFlag = openCameraFlag = false;
  if (openThemeFlag) {
    openTheme(nullptr);
    return;
  }
  // The action and camera panels do not mark a tab, so leaving them lands on the one that was open
  // before.
  if (_selectedBtn == zhutiBtn) zhutiBtnOnTap();
  else if (_selectedBtn == xingxiangBtn) xingxiangBtnOnTap();
  else if (_selectedBtn == daojuBtn) daojuBtnOnTap();
  else if (_selectedBtn == changjingBtn) changjingBtnOnTap();
  else if (_selectedBtn && _selectedBtn == musicBtn) onMusicBtnTap();
}

// Passes the request to the external object by method name; with no such object, or none that has
// the method, the request is dropped and no panel opens.
void MaterialMarketAction::requestMaterial(const Value& data) {
  if (auto screen = external()) {
    if (screen->classInfo().findMethod("requestMaterialHandler")) screen->callMethod("requestMaterialHandler", {data});
  }
}

void MaterialMarketAction::onActionBtnTap() {
  openActionStore();
  selectTool(actionBtn);
}

void MaterialMarketAction::openActionStore() {
  auto selected = player ? player->selected() : nullptr;
  if (!selected) return;  // the action button is enabled only while an object is selected
  // The type 93 is the one onRequestMaterialHandler answers with the action panel. A missing id or
  // alias is sent as null, so both keys are present.
  Value data = Value::map({{"type", "93"},
                           {"objectId", selected->id() ? Value(*selected->id()) : Value(nullptr)},
                           {"alias", selected->alias() ? Value(*selected->alias()) : Value(nullptr)}});
  // Adds the actions the object already has in the current step; an object without an alias is
  // looked up under the empty string.
  data.set("used", player->getCurStepActionsByAlias(selected->alias().value_or("")));
  requestMaterial(data);
}

void MaterialMarketAction::onCameraBtnTap(platform::Event*) {
  openCameraStore();
  selectTool(cameraBtn);
}

// Unlike the action request, this one is sent even with nothing selected; the objectId and alias
// keys are then left out, not set to null.
void MaterialMarketAction::openCameraStore() {
  auto selected = player ? player->selected() : nullptr;
  Value data = Value::map({{"type", "94"}});
  if (selected) {
    data.set("objectId", selected->id() ? Value(*selected->id()) : Value(nullptr));
    data.set("alias", selected->alias() ? Value(*selected->alias()) : Value(nullptr));
  }
  requestMaterial(data);
}

// The type is compared as text: 93 shows the action panel, 94 the camera panel, and 20 goes back
// to the open theme or store tab. Other types change nothing.
void MaterialMarketAction::onRequestMaterialHandler(platform::Event& event) {
  std::string type = event.data().get("type").toString();
  if (type == "93") {
    selectTool(actionBtn);
    showActionScreen();
  }
  if (type == "94") showCameraScreen();
  if (type == "20") backToMaterial();
}

// Closes the recorder, then selects the panel before loading it so that its cells can paint. Of
// the two flags just one stays raised, and onBack reads them to leave the panel again.
void MaterialMarketAction::showActionScreen() {
  openRecordFlag = false;
  showRecordPanel(false);
  setSelectedScreen(actionContentBox);
  openActionFlag = true;
  openCameraFlag = false;
  showPanel(actionContentBox);
}

// The camera counterpart of showActionScreen, with the two flags the other way round; the tool
// button is marked by onCameraBtnTap, not here.
void MaterialMarketAction::showCameraScreen() {
  openRecordFlag = false;
  showRecordPanel(false);
  setSelectedScreen(cameraContentBox);
  openCameraFlag = true;
  openActionFlag = false;
  showPanel(cameraContentBox);
}

void MaterialMarketAction::onTextBtnTap(platform::Event*) {
  if (auto* graph = platform::SceneGraph::current())
    if (const auto& stage = graph->nativeStage()) stage->setFocus(stage.get());
  if (!inputText) return;
  if (editorGroup) inputText->setY(editorGroup->height());
  inputText->show();
  if (player && player->subtitle()) inputText->setText(player->subtitle()->text());
  // Read before the text tool is marked, so that resetmButton can give the mark back to the tool
  // that had it.
  mButton = toolBar.selectedButton();
  selectTool(textBtn);
}

void MaterialMarketAction::resetmButton() { toolBar.setSelectedButton(mButton); }

// The recorder is shown in place of the store panel first, and receives data only if the step can
// be recorded: without a player, a scene or a step of positive length it stays open with no new
// dataProvider.
void MaterialMarketAction::onAudioBtnTap() {
  setSelectedScreen(nullptr);
  openRecordFlag = true;
  selectTool(audioBtn);
  showRecordPanel(true);
  callRecordPanel("reset");
  // Written as not greater than zero, so that a length that is not a number is refused as well.
  if (!player || !(player->getStepTimeLength(player->currentStep()) > 0) || !player->scene()) return;
  if (inputText) inputText->hide();
  player->stopSound();
  Value item = Value::map({{"target", player->scene()->alias() ? Value(*player->scene()->alias()) : Value(nullptr)},
                           {"step", player->currentStep()},
                           {"player", Value(player)}});
  // The panel takes a list, so the single record of scene alias, step and player is wrapped in an
  // array.
  if (recordPanel && recordPanel->hasProperty("dataProvider"))
    recordPanel->setProperty("dataProvider", Value::array({item}));
}

// While recording runs, the player, publish button and timeline ignore touches, so the step being
// recorded cannot be changed through them. They stay that way until onRecordEnd is called.
void MaterialMarketAction::onRecordStart() {
  for (const std::shared_ptr<platform::DisplayObject>& v :
       {std::shared_ptr<platform::DisplayObject>(player), std::shared_ptr<platform::DisplayObject>(publishBtn),
        std::shared_ptr<platform::DisplayObject>(timeline)})
    if (v) v->setTouchable(false);
}

// Makes the same three touchable again, whatever their state was before the recording.
void MaterialMarketAction::onRecordEnd() {
  for (const std::shared_ptr<platform::DisplayObject>& v :
       {std::shared_ptr<platform::DisplayObject>(player), std::shared_ptr<platform::DisplayObject>(publishBtn),
        std::shared_ptr<platform::DisplayObject>(timeline)})
    if (v) v->setTouchable(true);
}

// Closes the recorder and the music panel together. The opening test also ends the mutual
// recursion with backToMaterial: both flags are down before that call, so the nested call to this
// method returns at once.
void MaterialMarketAction::hideSoundPanel() {
  if (!openRecordFlag && !openMusicFlag) return;
  openRecordFlag = false;
  showRecordPanel(false);
  callRecordPanel("cancel");
  openMusicFlag = false;
  if (musicBox && musicBox->classInfo().findMethod("cancel")) musicBox->callMethod("cancel", {});
  backToMaterial();
}

// Works out each tool's state afresh from the player and the background flag: an action needs a
// selected object, while text and audio need a current step of positive length. It has to be
// called again whenever one of these changes.
void MaterialMarketAction::freshToolBar() {
  if (homeBtn) homeBtn->setEnabled(true);
  if (actionBtn) actionBtn->setEnabled(player && player->selected() != nullptr);
  if (cameraBtn) cameraBtn->setEnabled(!sceneBackGroundChanged);
  bool timed = player && player->getStepTimeLength(player->currentStep()) > 0;
  if (textBtn) textBtn->setEnabled(timed);
  if (audioBtn) audioBtn->setEnabled(timed);
  if (musicBtn) musicBtn->setEnabled(true);
  toolBar.setSelectedButtonState();
}

// Takes the store down for the current document. hideSoundPanel goes first because it may reopen a
// panel through backToMaterial; the disposal after it then covers that panel too.
void MaterialMarketAction::clear() {
  hideSoundPanel();
  if (backFromThemeBar) backFromThemeBar->setExists(false);
  openActionFlag = openCameraFlag = openThemeFlag = false;
  for (const std::shared_ptr<Box>& panel :
       {zhutiBox, xingxiangBox, daojuBox, changjingBox, musicBox, zhutiContentBox,
        std::shared_ptr<Box>(actionContentBox), std::shared_ptr<Box>(cameraContentBox)})
    if (panel) panel->disposeScreen();
  setSelectedScreen(nullptr);
  // Freed after the panels have dropped their screens and the selected one is hidden, since five
  // of them paint into it. The next onEditorLoadComplete creates a new band.
  if (bigBitmapData) {
    bigBitmapData->dispose();
    bigBitmapData.reset();
  }
  if (inputText) inputText->hide();
}

// Undoes one thing for each call, dialogs first and the theme last, and tells the root only when
// nothing is left to close. With an action panel opened over a theme, the first call returns to
// the theme, the second leaves it for the store tab, and the third dispatches onBack.
void MaterialMarketAction::onBack() {
  if (backDialog && backDialog->isShowing()) {
    backDialog->hide();
  } else if (failDialog && failDialog->isShowing()) {
    failDialog->hide();
  } else if (addDialog && addDialog->isShowing()) {
    // Unlike the two dialogs above, closing this one also passes the back step on to the external
    // screen.
    addDialog->hide();
    if (auto screen = external())
      if (screen->classInfo().findMethod("onBack")) screen->callMethod("onBack", {Value(nullptr)});
  } else if (VideoHelper::instance()->isRecording()) {
    if (player) player->stopRecordVideo();
  } else if (player && player->isPlaying()) {
    player->stopToCurrentStep();
  } else if (inputText && inputText->isShowing()) {
    inputText->hide();
  } else if (openRecordFlag || openMusicFlag) {
    hideSoundPanel();
  } else if (openActionFlag || openCameraFlag) {
    backToMaterial();
  } else if (backFromThemeBar && backFromThemeBar->exists()) {
    backFromTheme();
  } else if (root) {
    root->dispatchEventWith("onBack", false);
  }
}

void MaterialMarketAction::onStopPlayer(platform::Event&) {
  if (player) player->pause();
}

void MaterialMarketAction::onResumePlayer(platform::Event&) {
  if (player) player->resume();
}

// Truthy event data turns the camera tool off until an event with falsy data arrives; the refresh
// applies the change at once.
void MaterialMarketAction::onSceneBackGroundChanged(platform::Event& e) {
  sceneBackGroundChanged = e.data().truthy();
  freshToolBar();
}

}  // namespace kestrova::app
