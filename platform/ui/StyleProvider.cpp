/*
 * Keeps named style functions in a list and runs those matching a control's style names, or the
 * default when none ran.
 */
#include "platform/ui/StyleProvider.h"

#include "platform/ui/Control.h"

namespace platform::ui {

void StyleProvider::setFunctionForStyleName(const std::string& name, StyleFunction fn) {
  for (auto& [n, f] : named_) {
    if (n == name) {
      f = std::move(fn);
      return;
    }
  }
  named_.emplace_back(name, std::move(fn));
}

// The pointer leads into named_, so it holds only until another name is added.
const StyleProvider::StyleFunction* StyleProvider::functionForStyleName(const std::string& name) const {
  for (const auto& [n, f] : named_)
    if (n == name) return &f;
  return nullptr;
}

void StyleProvider::applyStyles(Control& target) const {
  bool styled = false;
  for (const std::string& name : target.styleNameList()) {
    // A name registered with an empty function doesn't count as styled, so the default can still
    // apply.
    if (const StyleFunction* fn = functionForStyleName(name); fn && *fn) {
      (*fn)(target);
      styled = true;
    }
  }
  if (!styled && default_) default_(target);
}

}  // namespace platform::ui
