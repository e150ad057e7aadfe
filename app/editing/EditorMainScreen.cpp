/*
 * Fills the screen with a navigator whose root is the editor and which can push a publish page on
 * top. initialize builds both entries, start hands the request to the editor, and openPublish
 * stores a context and pushes the page. The page's maker reads that context while the page is
 * being made, so the two steps depend on their order. The maker is shared by all instances of the
 * screen.
 */
#include "app/editing/EditorMainScreen.h"

#include "app/editing/EditorScreen.h"
#include "engine/foundation/Logger.h"
#include "platform/ui/AnchorLayout.h"
#include "platform/ui/AnchorLayoutData.h"

namespace kestrova::app {

namespace {
EditorMainScreen::PublishMaker& publishMaker() {
  // Made on the first call, so a maker can be provided at any point of start-up, before any screen
  // exists.
  static EditorMainScreen::PublishMaker maker;
  return maker;
}
}  // namespace

const platform::ClassInfo& EditorMainScreen::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<EditorMainScreen>("EditorMainScreen", &TopScreen::staticClassInfo()).build();
  return info;
}

EditorMainScreen::EditorMainScreen() = default;
EditorMainScreen::~EditorMainScreen() = default;

void EditorMainScreen::providePublishScreen(PublishMaker maker) { publishMaker() = std::move(maker); }

void EditorMainScreen::initialize() {
  TopScreen::initialize();
  setVerticalScrollPolicy(SCROLL_POLICY_OFF);
  setHorizontalScrollPolicy(SCROLL_POLICY_OFF);
  setLayout(std::make_shared<platform::ui::AnchorLayout>());
  setLayoutData(std::make_shared<platform::ui::AnchorLayoutData>(platform::ui::AnchorLayoutData::pinned()));
  _navigator = std::make_shared<platform::ui::StackScreenNavigator>();
  _navigator->setLayoutData(std::make_shared<platform::ui::AnchorLayoutData>(platform::ui::AnchorLayoutData::pinned()));
  _navigator->setWidth(width());
  _navigator->setHeight(height());

  // The publish page: made anew for every push, gone at its "complete".
  auto make = platform::callable_fn<platform::DisplayObjectRef()>(this, [this]() -> platform::DisplayObjectRef {
    // Looked up at each push, so a maker provided after initialize still takes effect. Without one
    // the result is null.
    const PublishMaker& maker = publishMaker();
    return maker ? maker(publishContext_) : nullptr;
  });
  auto publish = std::make_shared<platform::ui::StackScreenNavigatorItem>([make] { return make(); });
  publish->addPopEvent(COMPLETE);
  _navigator->addScreen(SCREEN_PUBLISH, publish);

  _editorScreen = makeEditorScreen();
  _editorScreen->setWidth(width());
  _editorScreen->setHeight(height());
  auto editor = std::make_shared<platform::ui::StackScreenNavigatorItem>(_editorScreen);
  editor->addPopEvent(COMPLETE);
  _navigator->addScreen(SCREEN_EDITOR, editor);
  addChild(_navigator);
  _navigator->setRootScreenID(SCREEN_EDITOR);  // shown at once: the layout is built here
}

std::shared_ptr<EditorScreen> EditorMainScreen::makeEditorScreen() { return std::make_shared<EditorScreen>(); }

void EditorMainScreen::start(const platform::Value& data) {
  _context = data;
  // Before initialize there is no editor screen, and the request is just kept.
  if (_editorScreen) _editorScreen->start(data);
}

bool EditorMainScreen::openPublish(const platform::Value& context) {
  if (!_navigator || !publishMaker()) {
    tarvine::Logger::getLogger("kestrova.app.EditorMainScreen").warn("no publish page to open");
    return false;
  }
  // Set before the push, since the maker is given publishContext_ when the navigator asks for the
  // page.
  publishContext_ = context;
  _navigator->pushScreen(SCREEN_PUBLISH);
  return true;
}

void EditorMainScreen::dispose() {
  // The editor may have been disposed elsewhere, hence the test. Both pointers are cleared, so a
  // repeated dispose passes over them.
  if (_editorScreen && !_editorScreen->isDisposed()) _editorScreen->dispose();
  _editorScreen = nullptr;
  if (_navigator) _navigator->dispose();
  _navigator = nullptr;
  TopScreen::dispose();
}

}  // namespace kestrova::app
