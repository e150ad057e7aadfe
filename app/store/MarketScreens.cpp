/*
 * Hands the store's view factories, controller class and list function to the parts that use them,
 * so that those need not name the store's classes themselves. install() creates no view: each one
 * is made when its factory is run.
 */
#include "app/store/MarketScreens.h"

#include "app/editing/EditorScreen.h"
#include "app/editing/TemplateAction.h"
#include "app/shell/ApplicationViews.h"
#include "app/store/ActionContentVBox.h"
#include "app/store/CameraContentVBox.h"
#include "app/store/MaterialMarketAction.h"
#include "app/store/MusicVBox.h"
#include "app/store/StoreRequests.h"

namespace kestrova::app {

void MarketScreens::install() {
  ApplicationViews::provide("MusicVBox", [] { return std::make_shared<MusicVBox>(); });
  ApplicationViews::provide("ActionContentVBox", [] { return std::make_shared<ActionContentVBox>(); });
  ApplicationViews::provide("CameraContentVBox", [] { return std::make_shared<CameraContentVBox>(); });
  EditorScreen::provideStoreController(tarvine::UITemplate::InteractionClass::of<MaterialMarketAction>());
  TemplateAction::provideStoreList(&StoreRequests::list);
}

}  // namespace kestrova::app
