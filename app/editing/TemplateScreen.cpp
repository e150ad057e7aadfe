/*
 * Hosts the template layout and steers it by events. start() hands the requested film to the
 * editor and then has the controller reset its panels; clear() undoes both and leaves the back
 * stack. Replacing a character takes two calls: requestMaterialId() remembers the object, and
 * addMaterial() later swaps it for the picked one.
 */
#include "app/editing/TemplateScreen.h"

#include "app/editing/TemplateAction.h"
#include "app/shell/Common.h"
#include "engine/editor/Editor.h"
#include "engine/foundation/Logger.h"
#include "engine/foundation/SystemUtil.h"
#include "engine/layout/DimenManager.h"
#include "engine/model/ConfigInfo.h"
#include "platform/core/MethodBind.h"

namespace kestrova::app {

using platform::Value;

namespace {
// A missing or null entry becomes an empty string, which callers can test with empty().
std::string text(const Value& data, const char* key) {
  Value v = data.get(key);
  return v.isNullish() ? std::string() : v.toString();
}
}  // namespace

const platform::ClassInfo& TemplateScreen::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<TemplateScreen>("TemplateScreen", &EditorScreen::staticClassInfo())
          .method("requestMaterialId", platform::bindMethod(&TemplateScreen::requestMaterialId, Value(nullptr)))
          .method("showAnimoraMarket", platform::bindMethod(&TemplateScreen::showAnimoraMarket))
          .build();
  return info;
}

TemplateScreen::TemplateScreen() = default;
TemplateScreen::~TemplateScreen() = default;

tarvine::UITemplateRef TemplateScreen::makeLayout(const Value& context) {
  auto ui = std::make_shared<tarvine::UITemplate>(tarvine::DimenManager::deviceDimen(),
                                                  tarvine::UITemplate::InteractionClass::of<TemplateAction>(),
                                                  context, tarvine::UITemplate::InteractionClass());
  ui->setLayout(Common::instance().getUIXml("template"));
  ui->setTextureAtlas(Common::instance().getUITextureAtlas());
  return ui;
}

void TemplateScreen::start(const Value& data) {
  tarvine::Logger::getLogger("kestrova.app.TemplateScreen").debug("EditorScreen reload");
  _context = data;
  if (_uiTemplate) {
    if (auto film = editor()) {
      Value user = data.get("userId");
      // Set before the load so that it runs under this user; a request without a userId clears the
      // previous one.
      tarvine::ConfigInfo::instance()->currentUser =
          user.isNullish() ? tarvine::Text() : tarvine::Text(user.toString());
      film->loadRemote(text(data, "scriptId"), text(data, "scriptUrl"), data.get("requestHeaders"));
    }
    _uiTemplate->dispatchEventWith(EVENT_DIS_VISIBLE);
  }
  pushOnBackStack();
}

void TemplateScreen::clear() {
  if (_uiTemplate) {
    // The film is cleared before the controller hears the event, so its panels reset over an
    // emptied editor.
    if (auto film = editor()) film->clear();
    _uiTemplate->dispatchEventWith(EVENT_CLEAR);
  }
  popFromBackStack();
  tarvine::SystemUtil::instance().gc();
}

void TemplateScreen::requestMaterialId(const Value& object) {
  // The latest request replaces the one before, and addMaterial() does not forget it after use.
  _obj = object;
}

void TemplateScreen::addMaterial(platform::Event& event) {
  Value data = event.data();
  auto film = editor();
  if (!film || !data.isMap()) return;
  // Saved properties overwrite the event's own entries of the same name. As the key is read after
  // this, a saved "key" wins over the picked one.
  if (saveProperty().isMap())
    for (const auto& [name, value] : saveProperty().members()->entries()) data.set(name, value);
  const std::string alias = text(_obj, "alias");
  const std::string key = text(data, "key");
  // Only a remembered object can be replaced, and only by a named pick.
  if (alias.empty() || key.empty()) return;
  film->replaceBundle(alias, key);
}

}  // namespace kestrova::app
