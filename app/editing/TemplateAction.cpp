/*
 * Connects the editor screen's views and its player to three helper objects that do the work:
 * playback_ for loading, playing and dubbing, tools_ for the stores, panels and object tools, and
 * publishing_ for leaving, uploading and publishing. Views and player are exposed by name through
 * the class info, and initialize then hooks the handlers to whichever of them are present. From
 * there an event runs through a short handler, often with a check that a player exists, into one
 * helper. The helpers are built with a reference to this object, so the fields here are the state
 * they can share.
 */
#include "app/editing/TemplateAction.h"

#include "app/editing/DubPanel.h"
#include "app/editing/LayoutHandlers.h"
#include "platform/core/MethodBind.h"
#include "app/editing/RecordAudio.h"
#include "app/editing/TemplatePlayback.h"
#include "app/editing/TemplatePublishing.h"
#include "app/editing/TemplateScreen.h"
#include "app/editing/TemplateTools.h"
#include "app/shell/AudioHelper.h"
#include "app/shell/Common.h"
#include "engine/rig/MxSprite.h"
#include "platform/scene/GlowFilter.h"

namespace kestrova::app {

namespace {
using A = TemplateAction;
using platform::Value;

// A local static is built on first use, so an address function can be provided before any
// TemplateAction exists and whatever the order of static initialisation. All instances share it.
TemplateAction::StoreListAddress& storeList() {
  static TemplateAction::StoreListAddress list;
  return list;
}

// The character list's first page, in the template's page size.
std::string characterListAddress() {
  // Without a provided function the address is an empty string; calling an empty one is thereby
  // avoided.
  return storeList() ? storeList()("material", 0, TemplateTools::kPageSize) : std::string();
}
}  // namespace

platform::Point TemplateAction::HELPER_POINT{0, 0};

const platform::ClassInfo& TemplateAction::staticClassInfo() {
  // Most entries expose a field directly, while external and dataProvider go through their
  // setters, which convert or unpack the value. Reading dataProvider gives an empty value, not
  // what was set. goStep is accepted by name but does nothing. The names are what layouts and
  // scripts use, so renaming a member here means keeping its string.
  static const auto info = platform::ClassBuilder<A>("TemplateAction", &tarvine::Action::staticClassInfo())
                               .field("root", &A::root)
                               .field("player", &A::player)
                               .prop("external", &A::external, &A::setExternal)
                               .field("playBtn", &A::playBtn)
                               .field("pauseBtn", &A::pauseBtn)
                               .field("lastBtn", &A::lastBtn)
                               .field("nextBtn", &A::nextBtn)
                               .field("backBtn", &A::backBtn)
                               .field("publishBtn", &A::publishBtn)
                               .field("textBtn", &A::textBtn)
                               .field("backFromActionBtn", &A::backFromActionBtn)
                               .field("backFromActionBar", &A::backFromActionBar)
                               .field("timeline", &A::timeline)
                               .field("curTimeText", &A::curTimeText)
                               .field("totalTimeText", &A::totalTimeText)
                               .field("progressTimeLabel", &A::progressTimeLabel)
                               .field("progressStepLabel", &A::progressStepLabel)
                               .field("inputText", &A::inputText)
                               .field("direction", &A::direction)
                               .field("editorGroup", &A::editorGroup)
                               .field("controlPanel", &A::controlPanel)
                               .field("controlPanelLow", &A::controlPanelLow)
                               .field("textBtnPanel", &A::textBtnPanel)
                               .field("topPanel", &A::topPanel)
                               .field("recordPanel", &A::recordPanel)
                               .field("xingxiangBox", &A::xingxiangBox)
                               .field("backDialog", &A::backDialog)
                               .field("failDialog", &A::failDialog)
                               .custom(
                                   "dataProvider", [](const A&) { return Value(); },
                                   [](A& a, const Value& v) { a.setDataProvider(v); })
                               // Handlers the layout may bind its own views to.
                               .method("onBundleFacingBtnTap", platform::bindMethod(&A::onBundleFacingBtnTap))
                               .method("onBundleZoomInBtnTap", platform::bindMethod(&A::onBundleZoomInBtnTap))
                               .method("onBundleZoomOutBtnTap", platform::bindMethod(&A::onBundleZoomOutBtnTap))
                               .method("onBundleResnapshotBtnTap", platform::bindMethod(&A::onBundleResnapshotBtnTap))
                               .method("onBundleDeleteBtnTap", platform::bindMethod(&A::onBundleDeleteBtnTap))
                               .method("onActionBtnTap", platform::bindMethod(&A::onActionBtnTap))
                               .method("onBundleBtnTap", platform::bindMethod(&A::onBundleBtnTap))
                               .method("onPropBtnTap", platform::bindMethod(&A::onPropBtnTap))
                               .method("openActionStore", platform::bindMethod(&A::openActionStore))
                               .method("openCameraStore", platform::bindMethod(&A::openCameraStore))
                               .method("openContentStore", platform::bindMethod(&A::openContentStore))
                               .method("xingxiangBtnOnTap", platform::bindMethod(&A::xingxiangBtnOnTap))
                               .method("goStep", [](A&, const platform::ValueList&) { return Value(); })
                               .method("onRecordDialogCancel", platform::bindMethod(&A::onRecordDialogCancel))
                               .method("onRecordDialogRecord", platform::bindMethod(&A::onRecordDialogRecord))
                               .method("onRecordDialogFinish", platform::bindMethod(&A::onRecordDialogFinish))
                               .method("onBackBtnTap", platform::bindMethod(&A::onBackBtnTap))
                               .method("onPublishBtnTap", platform::bindMethod(&A::onPublishBtnTap))
                               .method("onUploadBtnTap", platform::bindMethod(&A::onUploadBtnTap))
                               .build();
  return info;
}

// The character list address is read once, here, so provideStoreList has to run before the object
// is made for the address to be filled in. The helpers receive a reference to an object still
// under construction; their constructors may keep it but must not count on the helpers built after
// them.
TemplateAction::TemplateAction()
    : xingxiangURL(characterListAddress()),
      logger(tarvine::Logger::getLogger("TemplateAction")),
      playback_(std::make_unique<TemplatePlayback>(*this)),
      tools_(std::make_unique<TemplateTools>(*this)),
      publishing_(std::make_unique<TemplatePublishing>(*this)) {}

// Defaulted here, where the three helper classes are complete, because the unique_ptr members need
// full types to delete them.
TemplateAction::~TemplateAction() = default;

void TemplateAction::provideStoreList(StoreListAddress list) { storeList() = std::move(list); }

void TemplateAction::setExternal(const Value& screen) {
  external_ = screen.as<TemplateScreen>();
}

Value TemplateAction::boundFunction(void (A::*method)()) {
  return weakScriptFunction(this, method);
}

// The x offset of the current time along topPanel. With a width of 640, 15 s into a 60 s film
// gives 640 * 15 / 60 = 160. A missing player or panel gives 0, and so does a total time that is
// zero, negative or not a number, which the negated comparison catches before the division.
double TemplateAction::position() const {
  if (!player || !topPanel || !(player->totalTime() > 0)) return 0;
  return topPanel->width() * player->currentTime() / player->totalTime();
}

void TemplateAction::initialize(const std::shared_ptr<tarvine::IViewControl>& view) {
  tarvine::Action::initialize(view);
  using platform::callable_mp;
  // Views the layout leaves out are null, and their handlers are then simply not connected.
  auto tap = [this](const std::shared_ptr<tarvine::Button>& button, void (A::*m)()) {
    if (button) button->setOnTap(boundFunction(m));
  };
  // The player must be set before initialize runs, since its listeners are added only here.
  // setDataProvider replaces the player without adding any.
  if (player) {
    player->addEventListener(tarvine::Player::EVENT_TYPE_LOAD_BEGIN,
                             callable_mp(this, &A::onPlayerLoadBegin));
    player->addEventListener(tarvine::Player::EVENT_TYPE_LOAD_ERROR,
                             callable_mp(this, &A::onPlayerLoadError));
    player->addEventListener(tarvine::Player::EVENT_TYPE_LOAD_COMPLETE,
                             callable_mp(this, &A::onPlayerLoadComplete));
    player->addEventListener(tarvine::Player::EVENT_TYPE_LOAD_SOURCE_BEGIN,
                             callable_mp(this, &A::onPlayerSourceBegin));
    player->addEventListener(tarvine::Player::EVENT_TYPE_LOAD_SOURCE_COMPLETE,
                             callable_mp(this, &A::onPlayerSourceComplete));
    player->addEditListener(tarvine::Callback(callable_mp(this, &A::onEdit)));
    player->addStepStartListener(tarvine::Callback(callable_mp(this, &A::onStepStart)));
    player->addPlayStopListener(tarvine::Callback(callable_mp(this, &A::onPlayStopComplete)));
    player->addPlayStartListener(tarvine::Callback(callable_mp(this, &A::onPlayStartComplete)));
    player->addEventListener("notify", callable_mp(this, &A::onPlayerNotify));
  }
  tap(textBtn, &A::onTextBtnTap);
  tap(playBtn, &A::onPlayBtnTap);
  tap(pauseBtn, &A::onPauseBtnTap);
  tap(lastBtn, &A::onLastBtnTap);
  tap(nextBtn, &A::onNextBtnTap);
  tap(backFromActionBtn, &A::backToMaterial);
  tap(backBtn, &A::onBackBtnTap);
  tap(publishBtn, &A::onPublishBtnTap);
  // These five start disabled and wait for later events to enable them. The back button is not
  // among them, so the screen can be left before anything has loaded.
  for (const auto& button : {publishBtn, playBtn, pauseBtn, lastBtn, nextBtn})
    if (button) button->setEnabled(false);
  if (inputText) {
    // A change reported without arguments is passed on as an empty value. That does no harm,
    // because onInputTextChange ignores its argument and reads the field itself.
    inputText->setOnChange(
        Value::function([call = callable_mp(this, &A::onInputTextChange)](const platform::ValueList& a) {
          call(a.empty() ? Value() : a[0]);
          return Value();
        }));
    inputText->addEventListener("event.requestSoftKeyboard", callable_mp(this, &A::onRequestSoftKeyboard));
    inputText->addEventListener("event.hideSoftKeyboard", callable_mp(this, &A::onHideSoftKeyboard));
  }
  for (const auto& label : {progressTimeLabel, progressStepLabel})
    if (label) label->setFilter(std::make_shared<platform::GlowFilter>(0x000000, 1, 1));
  // The recorder is one per process, so this replaces the helper that an earlier initialize gave
  // it.
  RecordAudio::instance()->setAudioHelper(std::make_shared<AudioHelper>());
  // The dub events are awaited on root and not on the panel, so they take effect only if they are
  // dispatched on root or reach it.
  if (root) {
    root->addEventListener(EVENT_BACK, callable_mp(this, &A::onRootBack));
    root->addEventListener(EVENT_CLEAR, callable_mp(this, &A::onRootClear));
    root->addEventListener(EVENT_DIS_VISIBLE, callable_mp(this, &A::onRootDisVisible));
    root->addEventListener(DubPanel::EVENT_BEGAN, callable_mp(this, &A::onDubBegan));
    root->addEventListener(DubPanel::EVENT_ENDED, callable_mp(this, &A::onDubEnded));
  }
}

// Load begin, load error and the two source events are passed on without a player check, so the
// playback_ methods behind them cannot take a player for granted. Load complete and notify are
// dropped when there is none.
void TemplateAction::onPlayerLoadBegin(platform::Event&) {
  playback_->loadBegin();
}
void TemplateAction::onPlayerLoadError(platform::Event&) {
  playback_->loadError();
}
void TemplateAction::onPlayerLoadComplete(platform::Event&) {
  if (player) playback_->loadComplete();
}
void TemplateAction::onPlayerSourceBegin(platform::Event&) {
  playback_->sourceBegin();
}
void TemplateAction::onPlayerSourceComplete(platform::Event&) {
  playback_->sourceComplete();
}
// Only the event's data is handed on; playback_ never sees the event itself.
void TemplateAction::onPlayerNotify(platform::Event& e) {
  if (player) playback_->notify(e.data());
}

void TemplateAction::playingEnabled(bool playing) {
  playback_->playingEnabled(playing);
}
void TemplateAction::onPlayBtnTap() {
  if (player) playback_->play();
}
void TemplateAction::onPauseBtnTap() {
  if (player) playback_->pause();
}
// Unlike the stop handler below, this one also runs without a player.
void TemplateAction::onPlayStartComplete(const platform::ValueList&) {
  playback_->playStarted();
}
void TemplateAction::onPlayStopComplete(const platform::ValueList&) {
  if (player) playback_->playStopped();
}
// The argument is the direction: -1 goes back a step, +1 goes forward.
void TemplateAction::onLastBtnTap() {
  if (player) playback_->step(-1);
}
void TemplateAction::onNextBtnTap() {
  if (player) playback_->step(+1);
}
void TemplateAction::nextOrlastEnabled() {
  if (player) playback_->nextOrlastEnabled();
}
void TemplateAction::idleNormal(const platform::ValueList&) {
  Common::IdleNormal();
}

// The flag is ignored here and in bundleUnseleted, so a selection is handled the same way whatever
// the caller passes.
void TemplateAction::bundleSeleted(const std::shared_ptr<tarvine::MxSprite>& object, bool) {
  tools_->bundleSeleted(object);
}
// Deselecting amounts to closing the character store; no object is touched here.
void TemplateAction::bundleUnseleted(bool) {
  backToMaterial();
}
void TemplateAction::xingxiangBtnOnTap() {
  tools_->openCharacterStore();
}
// Reached from the back-from-action button, from a deselection, when the soft keyboard hides and
// when video recording begins, so it can be called while the store is not open.
void TemplateAction::backToMaterial() {
  tools_->closeCharacterStore();
}
void TemplateAction::onUpSideslip() {
  tools_->slideTextPanelUp();
}
void TemplateAction::onDownSideslip() {
  tools_->slideTextPanelDown();
}
void TemplateAction::onTextBtnTap() {
  if (player) tools_->openText();
}
// Runs on each reported change, so the subtitle follows the field while the user types, without
// waiting for the keyboard to close.
void TemplateAction::onInputTextChange(const Value&) {
  if (player && inputText) player->changeSubtitle(inputText->text(), true);
}
// The publish button follows the player's own record of edits, so closing the keyboard without
// having changed anything in the film leaves it disabled. The store is closed and the text panel
// slid up even when there is no player.
void TemplateAction::onHideSoftKeyboard(platform::Event&) {
  if (publishBtn && player) publishBtn->setEnabled(player->hasEdited());
  backToMaterial();
  onUpSideslip();
}
// Nothing is assigned here: the current _selectedScreen goes to showPanel together with the new
// panel, which has both to work with.
void TemplateAction::setSelectedScreen(const std::shared_ptr<tarvine::ViewControl>& panel) {
  tools_->showPanel(_selectedScreen, panel);
}

// The five object buttons differ only in the Tool value they pass, so a new tool needs a value
// there, a handler here and an entry in the class info. No player check is made on this path.
void TemplateAction::onBundleFacingBtnTap() {
  tools_->objectTool(TemplateTools::Tool::Facing);
}
void TemplateAction::onBundleZoomInBtnTap() {
  tools_->objectTool(TemplateTools::Tool::ZoomIn);
}
void TemplateAction::onBundleZoomOutBtnTap() {
  tools_->objectTool(TemplateTools::Tool::ZoomOut);
}
void TemplateAction::onBundleResnapshotBtnTap() {
  tools_->objectTool(TemplateTools::Tool::Resnapshot);
}
void TemplateAction::onBundleDeleteBtnTap() {
  tools_->objectTool(TemplateTools::Tool::Delete);
}
// Shares its request with openActionStore; the flag is the only difference between the two.
void TemplateAction::onActionBtnTap() {
  tools_->requestActions(true);
}
void TemplateAction::openActionStore() {
  tools_->requestActions(false);
}
void TemplateAction::openCameraStore() {
  tools_->requestCameraMoves();
}
void TemplateAction::onBundleBtnTap() {
  tools_->request(TemplateTools::kCharacters);
}
// Same request as onBundleBtnTap, kept under a second name because both are bound in the class
// info.
void TemplateAction::openContentStore() {
  tools_->request(TemplateTools::kCharacters);
}
void TemplateAction::onPropBtnTap() {
  tools_->request(TemplateTools::kProps);
}

// Takes the target, step and player from the first entry of a list; further entries are ignored. A
// list holding one entry with target "a" and step 3 sets _target to "a" and _step to 3.
void TemplateAction::setDataProvider(const Value& value) {
  // Assigning the same list object again has no effect, even if its contents have changed; a new
  // list is needed to pass new values.
  if (value.isNullish() || value.sameReference(_dataProvider)) return;
  // Stored before the length test, so an empty list is remembered while the earlier target, step
  // and player stay in force.
  _dataProvider = value;
  if (value.length() == 0) return;
  const Value first = value.get("0");
  _target = first.get("target").toString();
  _step = first.get("step").toInt32();
  player = first.get("player").as<tarvine::Editor>();
}

void TemplateAction::onRecordStart() {
  playback_->dubStarted();
}
void TemplateAction::onRecordStop() {
  playback_->dubEnded();
}
void TemplateAction::disVisible() {
  playback_->resetPanels();
}
void TemplateAction::clear() {
  playback_->clearPanels();
}

// Actions the user starts for leaving or publishing are dropped without a player. The upload and
// publish results further down are passed on regardless, so the code that handles them must allow
// for a null player.
void TemplateAction::onBackBtnTap() {
  if (player) publishing_->back();
}
void TemplateAction::showBackDialog() {
  if (player) publishing_->showBackDialog();
}
void TemplateAction::onPublishBtnTap() {
  if (player) publishing_->publish();
}
void TemplateAction::onUploadBtnTap() {
  if (player) publishing_->upload();
}
void TemplateAction::onUnSaveBtnTap() {
  if (player) publishing_->unsave();
}
void TemplateAction::onQuitAfterFailedPublish() {
  if (player) publishing_->quitUnpublished();
}
// The two result handlers pass the code on untouched and differ only in which step they report, so
// success and failure are told apart in publishing_.
void TemplateAction::onUploadResult_upload(int code) {
  publishing_->uploaded(code);
}
void TemplateAction::onUploadResult_publish(int code) {
  publishing_->published(code);
}
// Enables publishing whether or not the film has been edited, unlike onHideSoftKeyboard, which
// asks the player first.
void TemplateAction::onHideComplete() {
  if (publishBtn) publishBtn->setEnabled(true);
}
// Closes the character store, by way of the deselection path, as video recording begins. Progress
// and the finished file's path then go to publishing_.
void TemplateAction::onRecordVideoBegin() {
  bundleUnseleted(false);
}
void TemplateAction::onRecordVideoProgress(double percent) {
  publishing_->recordProgress(percent);
}
void TemplateAction::onRecordVideoComplete(const std::string& videoPath) {
  publishing_->recordComplete(videoPath);
}

}  // namespace kestrova::app
