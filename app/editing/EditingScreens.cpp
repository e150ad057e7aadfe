/*
 * Registers makers, not objects: each tag or top screen is built when its maker is run, so
 * install() itself creates no view.
 */
#include "app/editing/EditingScreens.h"

#include "app/editing/EditorMainScreen.h"
#include "app/editing/TemplateMainScreen.h"
#include "app/editing/TimelineEditorBar.h"
#include "app/shell/ApplicationViews.h"
#include "app/shell/TopScreens.h"
#include "engine/editor/Editor.h"

namespace kestrova::app {

void EditingScreens::install() {
  ApplicationViews::provide("Editor", [] { return std::make_shared<tarvine::Editor>(); });
  ApplicationViews::provide("TimelineEditorBar", [] { return std::make_shared<TimelineEditorBar>(); });
  // Looked up first, so a second install() keeps the maker too. The two layout tags above are
  // handed over without such a check.
  if (!TopScreens::provided(TopScreens::Kind::Editor))
    TopScreens::provide(TopScreens::Kind::Editor, [] { return std::make_shared<EditorMainScreen>(); });
  if (!TopScreens::provided(TopScreens::Kind::Template))
    TopScreens::provide(TopScreens::Kind::Template, [] { return std::make_shared<TemplateMainScreen>(); });
}

}  // namespace kestrova::app
