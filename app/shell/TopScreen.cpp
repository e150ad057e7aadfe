#include "app/shell/TopScreen.h"

namespace kestrova::app {

const platform::ClassInfo& TopScreen::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<TopScreen>("TopScreen", &platform::ui::PanelScreen::staticClassInfo()).build();
  return info;
}

void TopScreen::setContext(const platform::Value&) {}

}  // namespace kestrova::app
