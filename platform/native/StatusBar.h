#pragma once
// The application's status bar style: dark content (the default) or light
// content, as the shown screen asks. Process-wide; reset() restores the
// default (tests), as does a reset of the process-wide instances once a
// style has been set.

#include "platform/core/ProcessWide.h"

namespace platform::native {

enum class StatusBarStyle { Default, LightContent };

class StatusBar {
 public:
  StatusBar() = delete;
  static StatusBarStyle style() { return style_; }
  static void setStyle(StatusBarStyle style) {
    static const bool registered = ProcessWide::registerReset("StatusBar", [] { reset(); });
    (void)registered;
    style_ = style;
  }
  static void reset() { style_ = StatusBarStyle::Default; }

 private:
  static inline StatusBarStyle style_ = StatusBarStyle::Default;
};

}  // namespace platform::native
