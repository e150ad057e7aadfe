/*
 * Holds the list of valid state names and rejects everything else.
 */
#include "engine/widgets/ButtonState.h"

#include <algorithm>
#include <stdexcept>

namespace tarvine {

const std::vector<std::string>& ButtonState::names() {
  static const std::vector<std::string> all = {STATE_UP, STATE_DOWN, STATE_HOVER, STATE_DISABLED, STATE_SPECIAL};
  return all;
}

void ButtonState::check(const std::string& state) {
  const auto& all = names();
  // The comparison is exact, so "Up" or an empty string throws too.
  if (std::find(all.begin(), all.end(), state) == all.end())
    throw std::invalid_argument("Invalid state: " + state + ".");
}

}  // namespace tarvine
