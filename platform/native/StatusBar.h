#pragma once
// The phone's status bar as the shown screen asks for it: its style, dark
// content (the default) or light content, and whether it is shown (it is,
// unless a screen hides it). The window draws it as a 20-point strip over
// the top of the screen. Process-wide; reset() restores the defaults
// (tests), as does a reset of the process-wide instances once a value has
// been set.

#include "platform/core/ProcessWide.h"

namespace platform::native {

enum class StatusBarStyle { Default, LightContent };

class StatusBar {
 public:
  static constexpr double kHeight = 20;  // points

  StatusBar() = delete;
  static StatusBarStyle style() { return style_; }
  static void setStyle(StatusBarStyle style) {
    registerReset();
    style_ = style;
  }
  static bool isHidden() { return hidden_; }
  static void setHidden(bool hidden) {
    registerReset();
    hidden_ = hidden;
  }
  static void reset() {
    style_ = StatusBarStyle::Default;
    hidden_ = false;
  }

 private:
  static void registerReset() {
    static const bool registered = ProcessWide::registerReset("StatusBar", [] { reset(); });
    (void)registered;
  }
  static inline StatusBarStyle style_ = StatusBarStyle::Default;
  static inline bool hidden_ = false;
};

}  // namespace platform::native
