#pragma once
// A theme: the style providers of the kinds of controls, by style key. One
// theme is installed at a time (install(), usually right after making it);
// every control styles itself from the installed theme when it first comes
// under the stage. Subclasses fill the providers in initializeStyleProviders.

#include <map>
#include <memory>
#include <string>

#include "platform/ui/StyleProvider.h"

namespace platform::ui {

class Control;

class Theme {
 public:
  virtual ~Theme();

  // The installed theme, or null.
  static Theme* current();
  // Builds the theme's styles (once) and makes it the installed theme.
  static void install(std::shared_ptr<Theme> theme);
  // Removes the installed theme (tests).
  static void uninstall();

  // The provider of a style key, made empty on first use.
  StyleProvider& getStyleProviderFor(const std::string& styleKey);
  const StyleProvider* findStyleProvider(const std::string& styleKey) const;
  void applyStyles(Control& target) const;

 protected:
  virtual void initializeStyleProviders() {}

 private:
  std::map<std::string, StyleProvider> providers_;
  bool built_ = false;
};

}  // namespace platform::ui
