#pragma once
// A button that never shows itself highlighted: a finger on it changes
// nothing of its look; its actions are sent as usual.

#include "platform/native/Button.h"

namespace kestrova::shell {

class MyButton : public platform::native::Button {
 public:
  using Button::Button;
  void setHighlighted(bool) override {}
};

}  // namespace kestrova::shell
