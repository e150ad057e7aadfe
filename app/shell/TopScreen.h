#pragma once
// A screen that the screen root (Main) shows for a request of the native
// shell: a panel screen sized to the whole viewport and started with the
// request object. It ends by dispatching "complete" (not bubbling) with its
// result object, or null when it was left without one.

#include <memory>

#include "platform/core/Value.h"
#include "platform/ui/PanelScreen.h"

namespace kestrova::app {

class TopScreen : public platform::ui::PanelScreen {
  PLATFORM_OBJECT(TopScreen)
 public:
  static constexpr const char* COMPLETE = "complete";

  virtual void start(const platform::Value& data) = 0;
  // The request object handed over before the screen is shown (screens that
  // read it before start keep it; others ignore it).
  virtual void setContext(const platform::Value& data);
};

using TopScreenRef = std::shared_ptr<TopScreen>;

}  // namespace kestrova::app
