#include "app/shell/TopScreen.h"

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

tarvine::UITemplateRef TopScreen::fillWithLayout(platform::Value& context, const char* layout,
                                                 tarvine::UITemplate::InteractionClass interaction, double height) {
  setVerticalScrollPolicy(SCROLL_POLICY_OFF);
  setHorizontalScrollPolicy(SCROLL_POLICY_OFF);
  setLayout(std::make_shared<platform::ui::AnchorLayout>());
  setLayoutData(std::make_shared<platform::ui::AnchorLayoutData>());
  if (context.isNullish()) context = platform::Value::map();
  context.set("external", platform::Value(std::static_pointer_cast<TopScreen>(shared_from_this())));
  auto ui = std::make_shared<tarvine::UITemplate>(tarvine::DimenManager::deviceDimen(), interaction, context);
  ui->setLayout(Common::instance().getUIXml(layout));
  ui->setTextureAtlas(Common::instance().getUITextureAtlas());
  addChild(ui);
  ui->setWidth(width());
  ui->setHeight(height);
  return ui;
}

}  // namespace kestrova::app
