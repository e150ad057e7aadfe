#pragma once
// The visual states shared by Button, StatusButton and ImageButton.

#include <string>
#include <vector>

namespace tarvine {

class ButtonState {
 public:
  static constexpr const char* STATE_UP = "up";
  static constexpr const char* STATE_DOWN = "down";
  static constexpr const char* STATE_HOVER = "hover";
  static constexpr const char* STATE_DISABLED = "disabled";
  static constexpr const char* STATE_SPECIAL = "special";

  // "up", "down", "hover", "disabled", "special", in this order.
  static const std::vector<std::string>& names();
  // Throws std::invalid_argument "Invalid state: <state>." for any other name.
  static void check(const std::string& state);
};

}  // namespace tarvine
