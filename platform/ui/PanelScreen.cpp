/*
 * Registers the panel screen's class info with Panel's as its parent, adding no properties of its
 * own.
 */
#include "platform/ui/PanelScreen.h"

namespace platform::ui {

const ClassInfo& PanelScreen::staticClassInfo() {
  static const auto info = ClassBuilder<PanelScreen>("PanelScreen", &Panel::staticClassInfo()).build();
  return info;
}

PanelScreen::PanelScreen() = default;
PanelScreen::~PanelScreen() = default;

}  // namespace platform::ui
