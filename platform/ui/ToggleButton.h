#pragma once
// A button that stays selected or not: each trigger flips isSelected and
// dispatches "change".

#include "platform/ui/Button.h"

namespace platform::ui {

class ToggleButton : public Button {
  PLATFORM_OBJECT(ToggleButton)
 public:
  static constexpr const char* CHANGE = "change";

  const char* styleKey() const override { return "ToggleButton"; }

  bool isSelected() const { return selected_; }
  void setIsSelected(bool v);

 protected:
  void trigger() override;

 private:
  bool selected_ = false;
};

}  // namespace platform::ui
