/*
 * Registers a maker under each panel's name; every call of a maker builds a new panel, so two
 * layouts do not share one.
 */
#include "app/store/StoreViews.h"

#include "app/shell/ApplicationViews.h"
#include "app/store/ThemeContentVBox.h"
#include "app/store/ThemeVBox.h"
#include "app/store/VBox.h"

namespace kestrova::app {

void StoreViews::provide() {
  ApplicationViews::provide("VBox", [] { return std::make_shared<VBox>(); });
  ApplicationViews::provide("ThemeVBox", [] { return std::make_shared<ThemeVBox>(); });
  ApplicationViews::provide("ThemeContentVBox", [] { return std::make_shared<ThemeContentVBox>(); });
}

}  // namespace kestrova::app
