/*
 * Supplies the default parser, which ignores its text and reports success.
 */
#include "engine/player/Script.h"

namespace tarvine {

bool Script::parseScript(std::string_view) {
  return true;
}

}  // namespace tarvine
