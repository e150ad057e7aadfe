/*
 * Gives screen controllers a reflected base whose class chain answers property lookups, and an
 * empty initialize for those needing no set-up.
 */
#include "engine/layout/Action.h"

namespace tarvine {

const platform::ClassInfo& Action::staticClassInfo() {
  static const auto info = platform::ClassBuilder<Action>("Action", &platform::Object::staticClassInfo()).build();
  return info;
}

bool Action::hasProperty(std::string_view name) const { return platform::Object::hasProperty(name); }

void Action::initialize(const std::shared_ptr<IViewControl>&) {}

}  // namespace tarvine
