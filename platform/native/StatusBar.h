#pragma once
// The application's status bar style: dark content (the default) or light
// content, as the shown screen asks. Process-wide; reset() restores the
// default (tests).

namespace platform::native {

enum class StatusBarStyle { Default, LightContent };

class StatusBar {
 public:
  StatusBar() = delete;
  static StatusBarStyle style() { return style_; }
  static void setStyle(StatusBarStyle style) { style_ = style; }
  static void reset() { style_ = StatusBarStyle::Default; }

 private:
  static inline StatusBarStyle style_ = StatusBarStyle::Default;
};

}  // namespace platform::native
