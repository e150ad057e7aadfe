/*
 * Holds the installed theme and passes a control on to the provider under its style key. install
 * builds a new theme's providers before making it current, so current() doesn't return it half
 * filled.
 */
#include "platform/ui/Theme.h"

#include "platform/core/ProcessWide.h"
#include "platform/ui/Control.h"

namespace platform::ui {

namespace {
std::shared_ptr<Theme>& installed() {
  static std::shared_ptr<Theme> theme;
  // A static initialiser, so the reset is registered just once, on first use.
  static const bool registered = ProcessWide::registerReset("Theme", [] { theme.reset(); });
  (void)registered;
  return theme;
}
}  // namespace

Theme::~Theme() = default;

Theme* Theme::current() { return installed().get(); }

void Theme::install(std::shared_ptr<Theme> theme) {
  if (theme && !theme->built_) {
    // Set before building, so installing the same theme again doesn't build it twice.
    theme->built_ = true;
    theme->initializeStyleProviders();
  }
  installed() = std::move(theme);
}

void Theme::uninstall() { installed().reset(); }

StyleProvider& Theme::getStyleProviderFor(const std::string& styleKey) { return providers_[styleKey]; }

const StyleProvider* Theme::findStyleProvider(const std::string& styleKey) const {
  auto it = providers_.find(styleKey);
  return it == providers_.end() ? nullptr : &it->second;
}

// A control whose key has no provider is left as it is.
void Theme::applyStyles(Control& target) const {
  if (const StyleProvider* p = findStyleProvider(target.styleKey())) p->applyStyles(target);
}

}  // namespace platform::ui
