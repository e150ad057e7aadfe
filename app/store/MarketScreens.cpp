#include "app/store/MarketScreens.h"

#include "app/editing/EditorScreen.h"
#include "app/shell/ApplicationViews.h"
#include "app/store/ActionContentVBox.h"
#include "app/store/CameraContentVBox.h"
#include "app/store/MaterialMarketAction.h"

namespace kestrova::app {

void MarketScreens::install() {
  ApplicationViews::provide("ActionContentVBox", [] { return std::make_shared<ActionContentVBox>(); });
  ApplicationViews::provide("CameraContentVBox", [] { return std::make_shared<CameraContentVBox>(); });
  EditorScreen::provideStoreController(tarvine::UITemplate::InteractionClass::of<MaterialMarketAction>());
}

}  // namespace kestrova::app
