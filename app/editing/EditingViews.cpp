/*
 * Registers one maker per panel tag; a panel is built when its maker runs, not when provide() is
 * called.
 */
#include "app/editing/EditingViews.h"

#include "app/editing/DubPanel.h"
#include "app/editing/RecordPanel.h"
#include "app/shell/ApplicationViews.h"

namespace kestrova::app {

void EditingViews::provide() {
  ApplicationViews::provide("DubPanel", [] { return std::make_shared<DubPanel>(); });
  ApplicationViews::provide("RecordPanel", [] { return std::make_shared<RecordPanel>(); });
}

}  // namespace kestrova::app
