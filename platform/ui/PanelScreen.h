#pragma once
// A panel that is a screen: shown by a screen navigator or on its own, it
// knows its screen id and its navigator. Its header has a style name of its
// own (a theme may leave screen headers unstyled).

#include <memory>
#include <string>

#include "platform/ui/IScreen.h"
#include "platform/ui/Panel.h"

namespace platform::ui {

class PanelScreen : public Panel, public IScreen {
  PLATFORM_OBJECT(PanelScreen)
 public:
  static constexpr const char* DEFAULT_CHILD_STYLE_NAME_HEADER = "panel-screen-header";

  PanelScreen();
  ~PanelScreen() override;

  const char* styleKey() const override { return "PanelScreen"; }

  const std::string& screenID() const override { return screenID_; }
  void setScreenID(const std::string& id) override { screenID_ = id; }
  std::shared_ptr<StackScreenNavigator> owner() const override { return owner_.lock(); }
  void setOwner(const std::shared_ptr<StackScreenNavigator>& navigator) override { owner_ = navigator; }

 protected:
  const char* headerStyleName() const override { return DEFAULT_CHILD_STYLE_NAME_HEADER; }

 private:
  std::string screenID_;
  std::weak_ptr<StackScreenNavigator> owner_;
};

using PanelScreenRef = std::shared_ptr<PanelScreen>;

}  // namespace platform::ui
