/*
 * Gives screens a common way to be filled from an application layout and to be taken down again.
 * fillWithLayout puts the screen into the context and hands that context to the layout it adds as
 * a child; player() then looks inside that layout, and dispose() undoes the links.
 */
#include "app/shell/TopScreen.h"

#include "engine/player/Player.h"

#include "app/shell/Common.h"
#include "engine/layout/DimenManager.h"
#include "platform/ui/AnchorLayout.h"
#include "platform/ui/AnchorLayoutData.h"

namespace kestrova::app {

const platform::ClassInfo& TopScreen::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<TopScreen>("TopScreen", &platform::ui::PanelScreen::staticClassInfo()).build();
  return info;
}

void TopScreen::setContext(const platform::Value&) {}

void TopScreen::fillWithLayout(const char* layout, tarvine::UITemplate::InteractionClass interaction, double height) {
  // The layout is given the screen's width and an explicit height, so the panel itself does not
  // scroll.
  setVerticalScrollPolicy(SCROLL_POLICY_OFF);
  setHorizontalScrollPolicy(SCROLL_POLICY_OFF);
  setLayout(std::make_shared<platform::ui::AnchorLayout>());
  setLayoutData(std::make_shared<platform::ui::AnchorLayoutData>());
  if (_context.isNullish()) _context = platform::Value::map();
  // This makes the context refer back to the screen that holds it, a cycle of shared pointers that
  // dispose() has to break. shared_from_this() also means the screen must already be owned by a
  // shared pointer, so a constructor cannot call this method.
  _context.set("external", platform::Value(std::static_pointer_cast<TopScreen>(shared_from_this())));
  auto ui = std::make_shared<tarvine::UITemplate>(tarvine::DimenManager::deviceDimen(), interaction, _context);
  ui->setLayout(Common::instance().getUIXml(layout));
  ui->setTextureAtlas(Common::instance().getUITextureAtlas());
  addChild(ui);
  ui->setWidth(width());
  ui->setHeight(height);
  _uiTemplate = ui;
}

std::shared_ptr<tarvine::Player> TopScreen::player() const {
  return _uiTemplate ? std::dynamic_pointer_cast<tarvine::Player>(_uiTemplate->findViewByAlias("player")) : nullptr;
}

void TopScreen::dispose() {
  // The layout's context holds this screen: disposing the layout lets both go.
  if (_uiTemplate) {
    _uiTemplate->dispose();
    _uiTemplate = nullptr;
  }
  _context = platform::Value(nullptr);
  platform::ui::PanelScreen::dispose();
}

}  // namespace kestrova::app
