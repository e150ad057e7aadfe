#pragma once
// A screen that the screen root (Main) shows for a request of the native
// shell: a panel screen sized to the whole viewport and started with the
// request object. It ends by dispatching "complete" (not bubbling) with its
// result object, or null when it was left without one.

#include <memory>

#include "engine/layout/UITemplate.h"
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

 protected:
  // Lays the screen out by anchors and fills it with the application layout
  // `layout`, built with `interaction` over `context` (made when empty, with
  // "external" naming this screen), at the screen's width and `height`.
  tarvine::UITemplateRef fillWithLayout(platform::Value& context, const char* layout,
                                        tarvine::UITemplate::InteractionClass interaction, double height);
};

using TopScreenRef = std::shared_ptr<TopScreen>;

}  // namespace kestrova::app
