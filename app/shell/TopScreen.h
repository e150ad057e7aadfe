#pragma once
// A screen that the screen root (Main) shows for a request of the native
// shell: a panel screen sized to the whole viewport and started with the
// request object. It ends by dispatching "complete" (not bubbling) with its
// result object, or null when it was left without one. A screen filled with
// an application layout holds the layout and its context (the request
// object, which names the screen as "external"); disposing the screen
// disposes the layout and drops the context, so both can go.

#include <memory>

#include "engine/layout/UITemplate.h"
#include "platform/core/Value.h"
#include "platform/ui/PanelScreen.h"

namespace tarvine {
class Player;
}

namespace kestrova::app {

class TopScreen : public platform::ui::PanelScreen {
  PLATFORM_OBJECT(TopScreen)
 public:
  static constexpr const char* COMPLETE = "complete";

  virtual void start(const platform::Value& data) = 0;
  // The request object handed over before the screen is shown (screens that
  // read it before start keep it; others ignore it).
  virtual void setContext(const platform::Value& data);

  const platform::Value& context() const { return _context; }
  const tarvine::UITemplateRef& uiTemplate() const { return _uiTemplate; }
  // The layout's player (its view aliased "player"); null without one.
  std::shared_ptr<tarvine::Player> player() const;

  void dispose() override;

 protected:
  // Lays the screen out by anchors and fills it with the application layout
  // `layout` (_uiTemplate), built with `interaction` over _context (made when
  // empty, with "external" naming this screen), at the screen's width and
  // `height`.
  void fillWithLayout(const char* layout, tarvine::UITemplate::InteractionClass interaction, double height);

  platform::Value _context = platform::Value(nullptr);
  tarvine::UITemplateRef _uiTemplate;
};

using TopScreenRef = std::shared_ptr<TopScreen>;

}  // namespace kestrova::app
