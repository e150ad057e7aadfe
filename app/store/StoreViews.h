#pragma once
// Hands the layout builder the makers of the store's list panels ("VBox",
// "ThemeVBox", "ThemeContentVBox"); the main class registers them with the
// other application views when the UI loads. Call once before that.

namespace kestrova::app {

class StoreViews {
 public:
  StoreViews() = delete;
  static void provide();
};

}  // namespace kestrova::app
