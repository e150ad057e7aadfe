/*
 * Hosts the editor layout and decides which film it opens: the local draft, a new film or the one
 * named by the request. initialize() builds the layout with _context, start() replaces that
 * context with the request and picks the film, and the load methods read the request from it
 * later, when a dialog button is tapped. Store requests and picks pass through here too, joined by
 * _saveProperty. Leaving runs through onBack(), which reports to the main screen first and then
 * calls clear(); clear() is also handed to the publish page, so it has to work without onBack().
 */
#include "app/editing/EditorScreen.h"

#include "app/editing/EditorMainScreen.h"
#include "app/editing/EditorPortraitAction.h"
#include "app/shell/BackManager.h"
#include "app/shell/Common.h"
#include "app/shell/IntroduceScreen.h"
#include "app/shell/NativeBridge.h"
#include "engine/editor/Editor.h"
#include "engine/foundation/Logger.h"
#include "engine/foundation/SystemUtil.h"
#include "engine/foundation/Ticker.h"
#include "engine/layout/DimenManager.h"
#include "engine/model/ConfigInfo.h"
#include "engine/model/JsonField.h"
#include "engine/player/LocalScriptServer.h"
#include "engine/widgets/Dialog.h"
#include "platform/ui/AnchorLayout.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/classic/Stage.h"
#include "platform/ui/AnchorLayoutData.h"
#include "platform/core/MethodBind.h"

namespace kestrova::app {

namespace {
using platform::Value;

// One slot shared by all editor screens, created on first use so that it can be filled at any
// time. makeLayout() reads it while a screen is initialized, so a controller provided later does
// not reach a layout that already exists.
tarvine::UITemplate::InteractionClass& storeController() {
  static tarvine::UITemplate::InteractionClass controller;
  return controller;
}

// Reads a field as text. Missing and null fields give "", so callers can treat absent and empty
// alike with a single empty() test.
std::string text(const Value& data, const char* key) {
  Value v = data.get(key);
  return v.isNullish() ? std::string() : v.toString();
}
}  // namespace

const platform::ClassInfo& EditorScreen::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<EditorScreen>("EditorScreen", &TopScreen::staticClassInfo())
          .method("onBack",
                  [](EditorScreen& s, const platform::ValueList&) {
                    s.onBack(nullptr);
                    return Value();
                  })
          .method("clear", platform::bindMethod(&EditorScreen::clear))
          .method("onPublish", platform::bindMethod(&EditorScreen::onPublish, std::string()))
          .method("requestMaterialHandler", platform::bindMethod(&EditorScreen::requestMaterialHandler, Value(nullptr)))
          .custom("uiTemplate", [](const EditorScreen& s) {
                    return s.uiTemplate() ? Value(s.uiTemplate()) : Value(nullptr);
                  }, nullptr)
          .build();
  return info;
}

EditorScreen::EditorScreen() {
  addOwnListener(BackManager::EVENT_BACK, &EditorScreen::onBackEvent);
  addOwnListener(platform::ui::Control::RESIZE, &EditorScreen::onResizeEvent);
}

EditorScreen::~EditorScreen() = default;

void EditorScreen::provideStoreController(tarvine::UITemplate::InteractionClass controller) {
  storeController() = std::move(controller);
}

void EditorScreen::initialize() {
  TopScreen::initialize();
  setVerticalScrollPolicy(SCROLL_POLICY_OFF);
  setHorizontalScrollPolicy(SCROLL_POLICY_OFF);
  setLayout(std::make_shared<platform::ui::AnchorLayout>());
  setLayoutData(std::make_shared<platform::ui::AnchorLayoutData>(platform::ui::AnchorLayoutData::pinned()));
  // The layout is built with this context, so "external" has to be in it before makeLayout() runs;
  // a context that is null or not a map is replaced by an empty map to have somewhere to put it.
  if (_context.isNullish() || !_context.isMap()) _context = Value::map();
  _context.set("external", Value(std::static_pointer_cast<EditorScreen>(shared_from_this())));
  auto ui = makeLayout(_context);
  _uiTemplate = ui;
  addChild(ui);
  ui->setWidth(width());
  ui->setHeight(height());
  ui->addEventListener(EVENT_ADD_MATERIAL, platform::callable_mp(this, &EditorScreen::addMaterial));
}

tarvine::UITemplateRef EditorScreen::makeLayout(const Value& context) {
  auto ui = std::make_shared<tarvine::UITemplate>(tarvine::DimenManager::deviceDimen(),
                                                  tarvine::UITemplate::InteractionClass::of<EditorPortraitAction>(),
                                                  context, storeController());
  ui->setLayout(Common::instance().getUIXml("editorPortrait"));
  ui->setTextureAtlas(Common::instance().getUITextureAtlas());
  // Before the controllers start (they start when the layout reaches the
  // stage): the native finish request is served here first.
  ui->addEventListener(BackManager::EVENT_BACK, platform::callable_mp(this, &EditorScreen::onLayoutBack));
  return ui;
}

// Null when there is no player or when the player is not an Editor, which is why callers test the
// result before using it.
std::shared_ptr<tarvine::Editor> EditorScreen::editor() const {
  return std::dynamic_pointer_cast<tarvine::Editor>(player());
}

void EditorScreen::start(const Value& data) {
  _context = data;
  if (auto film = editor()) {
    Value user = data.get("userId");
    tarvine::ConfigInfo::instance()->currentUser =
        user.isNullish() ? tarvine::Text() : tarvine::Text(user.toString());
    // Asked after currentUser is set, since the draft looked for is that user's. A lost draft is
    // asked about just when no usable one exists, so the toast and the resume dialog exclude each
    // other.
    const bool draft = film->checkLocal();
    if (!draft && tarvine::LocalScriptServer::instance().takeLostDraft(tarvine::ConfigInfo::instance()->currentUser)) {
      if (auto toast = NativeBridge::interactive()) toast->showToastText(TEXT_DRAFT_LOST, 0);
    }
    if (draft)
      showResumeDialog();
    else if (text(data, "scriptId").empty())
      loadNew();
    else
      loadRemote();
  }
  pushOnBackStack();
  showIntroduction();
}

void EditorScreen::showIntroduction() {
  if (introduceScreen_ || !IntroduceScreen::isDisplay()) return;
  auto* graph = platform::SceneGraph::current();
  // Tested before the pages are created: without a native stage introduceScreen_ stays null, and a
  // later call can still show them.
  if (!graph || !graph->nativeStage()) return;
  introduceScreen_ = std::make_shared<IntroduceScreen>();
  introduceScreen_->addEventListener(COMPLETE, platform::callable_mp(this, &EditorScreen::onIntroduceComplete));
  graph->nativeStage()->addChild(introduceScreen_);
}

void EditorScreen::onIntroduceComplete(platform::Event&) {
  if (!introduceScreen_) return;
  introduceScreen_->removeEventListener(COMPLETE, platform::callable_mp(this, &EditorScreen::onIntroduceComplete));
  introduceScreen_->dispose();
  dropIntroduction();
}

void EditorScreen::dropIntroduction() {
  if (!introduceScreen_) return;
  if (auto* parent = introduceScreen_->parent()) parent->removeChild(introduceScreen_.get());
  introduceScreen_ = nullptr;
}

void EditorScreen::pushOnBackStack() {
  BackManager::instance().push(std::static_pointer_cast<platform::EventDispatcher>(shared_from_this()));
  // Counts what was really pushed: 2 with a layout, 1 without. popFromBackStack() names no entry
  // and relies on this count alone, so a push that bypasses it would leave an entry behind.
  ++pushes_;
  if (_uiTemplate) {
    BackManager::instance().push(_uiTemplate);
    ++pushes_;
  }
}

void EditorScreen::popFromBackStack() {
  // Runs the count down to 0, so a second clear() pops nothing and leaves the entries of other
  // screens alone.
  for (; pushes_ > 0; --pushes_) BackManager::instance().pop();
}

Value EditorScreen::boundFunction(void (EditorScreen::*method)()) {
  auto call = platform::callable_mp(this, method);
  return Value::function([call](const platform::ValueList&) {
    call();
    return Value();
  });
}

void EditorScreen::showResumeDialog() {
  // Waits two frames. The callback is made from the same object and method as the one clear()
  // removes, which is how a pending dialog is cancelled; change both together.
  tarvine::Ticker::doFrameOnce(2, tarvine::Callback(platform::callable_mp(this, &EditorScreen::showResumeDialogNow)));
}

void EditorScreen::showResumeDialogNow(const platform::ValueList&) {
  auto dialog = _uiTemplate ? std::dynamic_pointer_cast<tarvine::Dialog>(_uiTemplate->findViewByAlias("addDialog"))
                            : nullptr;
  if (!dialog) return;
  dialog->setTitleText(RESUME_TITLE);
  // Texts and callbacks are matched by position, so a button's text and its function have to be
  // pushed together and in the same order.
  Value texts = dialog->buttonTexts();
  Value calls = dialog->callBacks();
  texts.push(Value(RESUME_CONTINUE));
  calls.push(boundFunction(&EditorScreen::loadLocal));
  // The second choice follows the request: without a "scriptId" it starts a new film, with one it
  // opens the film named there.
  if (text(_context, "scriptId").empty()) {
    texts.push(Value(RESUME_CREATE));
    calls.push(boundFunction(&EditorScreen::loadNew));
  } else {
    texts.push(Value(RESUME_OPEN));
    calls.push(boundFunction(&EditorScreen::loadRemote));
  }
  dialog->show();
}

void EditorScreen::loadLocal() {
  if (auto film = editor()) film->loadLocal(_context.get("requestHeaders"));
}

void EditorScreen::loadNew() {
  if (auto film = editor()) film->loadNew(_context.get("requestHeaders"));
}

void EditorScreen::loadRemote() {
  if (auto film = editor())
    film->loadRemote(text(_context, "scriptId"), text(_context, "scriptUrl"), _context.get("requestHeaders"));
}

void EditorScreen::onLayoutBack(platform::Event& event) {
  const Value data = event.data();
  if (data.isMap() && data.get("isFinish").truthy()) {
    // The shell closes the editor: no dialog, and nothing edited is lost.
    event.stopImmediatePropagation();
    auto film = editor();
    // Saving has to happen before onBack(), whose clear() empties the editor. Either sign of
    // unsaved work is enough, edited or changed, but a film being published is not written.
    if (film && film->movie() && (film->hasEdited() || film->isChanged()) && !film->isPublishing()) film->save();
    onBack(&event);
    return;
  }
  // Without a store controller nothing else answers the layout's back: it
  // goes to the editing controller as the store controller would pass it on.
  if (!storeController() && _uiTemplate) _uiTemplate->dispatchEventWith(EditorPortraitAction::EVENT_ON_BACK);
}

std::shared_ptr<EditorMainScreen> EditorScreen::mainScreen() const {
  auto navigator = owner();
  // The main screen is found through the navigator, and just while this screen is the navigator's
  // direct child. In any other position the result is null, and onBack() then clears without
  // reporting "complete".
  if (!navigator || navigator.get() != parent()) return nullptr;
  auto* main = dynamic_cast<EditorMainScreen*>(navigator->parent());
  return main ? std::static_pointer_cast<EditorMainScreen>(main->shared_from_this()) : nullptr;
}

void EditorScreen::onBack(platform::Event* event) {
  auto self = shared_from_this();  // kept through the handlers of "complete"
  dropIntroduction();
  // Sent before clear(), so listeners still find the film loaded. A null event, as passed by a
  // controller's own back, is reported with null data.
  if (auto main = mainScreen()) main->dispatchEventWith(COMPLETE, false, event ? event->data() : Value(nullptr));
  clear();
}

void EditorScreen::clear() {
  // A resume dialog not shown yet, or still up, goes with the screen.
  tarvine::Ticker::removeListener(tarvine::Callback(platform::callable_mp(this, &EditorScreen::showResumeDialogNow)));
  if (_uiTemplate) {
    auto dialog = std::dynamic_pointer_cast<tarvine::Dialog>(_uiTemplate->findViewByAlias("addDialog"));
    if (dialog && dialog->isShowing()) dialog->hide();
    // The controllers hear "clear" while the film is still there; the film is emptied on the next
    // line.
    _uiTemplate->dispatchEventWith(EVENT_CLEAR);
    if (auto film = editor()) film->clear();
  }
  _saveProperty = Value(nullptr);
  popFromBackStack();
  tarvine::SystemUtil::instance().gc();
}

void EditorScreen::onPublish(const std::string& videoPath) {
  auto film = editor();
  if (!film) return;
  auto main = mainScreen();
  if (!main) return;
  Value context = Value::map();
  context.set("scriptId", tarvine::JsonField::toValue(film->scriptId()));
  context.set("videoPath", Value(videoPath));
  Value headers = _context.get("requestHeaders");
  // The token is taken from the request's headers and is null when these are not a map.
  context.set("token", headers.isMap() ? headers.get("X-TOKEN-ID") : Value(nullptr));
  // This screen does not clear itself on publishing. The page receives the function instead, so
  // the film remains loaded until the page calls it.
  context.set("clear", boundFunction(&EditorScreen::clear));
  if (main->openPublish(context))
    tarvine::Logger::getLogger("kestrova.app.EditorScreen").info("publish page", context.get("scriptId").toString(),
                                                                  videoPath);
}

void EditorScreen::requestMaterialHandler(const Value& data) {
  _saveProperty = data;
  if (_uiTemplate) _uiTemplate->dispatchEventWith(EVENT_REQUEST_MATERIAL, false, data);
}

void EditorScreen::addMaterial(platform::Event& event) {
  Value data = event.data();
  auto film = editor();
  if (!film || !data.isMap()) return;
  const std::string key = text(data, "key");
  if (key.empty()) return;
  // The kept properties belong to picks of the kind that was requested.
  if (_saveProperty.isMap()) {
    const std::string type = text(_saveProperty, "type");
    // A prefix test: after a request of type "20" a key such as "20015" matches and "12001" does
    // not. Kept values overwrite fields of the same name in the pick. They are not used up by it,
    // so further matching picks get them until another request or clear(). The key was read
    // earlier, so merging cannot change which material is added.
    if (!type.empty() && key.rfind(type, 0) == 0)
      for (const auto& [name, value] : _saveProperty.members()->entries()) data.set(name, value);
  }
  film->addMaterial(key, data);
}

void EditorScreen::resize(double w, double h) {
  // A resize can arrive before initialize() has built the layout, and sizes of zero or less are
  // ignored, so the layout keeps its last usable size.
  if (w > 0 && h > 0 && _uiTemplate) {
    _uiTemplate->setWidth(w);
    _uiTemplate->setHeight(h);
  }
}

}  // namespace kestrova::app
