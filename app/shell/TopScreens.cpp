/*
 * Keeps one maker for each kind of screen in a map created on first use, so makers can be
 * registered during static initialisation; providing a kind again replaces its maker.
 */
#include "app/shell/TopScreens.h"

#include <map>

namespace kestrova::app {

namespace {
std::map<TopScreens::Kind, TopScreens::Maker>& makers() {
  static std::map<TopScreens::Kind, TopScreens::Maker> all;
  return all;
}
}  // namespace

void TopScreens::provide(Kind kind, Maker maker) { makers()[kind] = std::move(maker); }

TopScreenRef TopScreens::make(Kind kind) {
  auto it = makers().find(kind);
  return it != makers().end() && it->second ? it->second() : nullptr;
}

bool TopScreens::provided(Kind kind) {
  auto it = makers().find(kind);
  return it != makers().end() && it->second;
}

}  // namespace kestrova::app
