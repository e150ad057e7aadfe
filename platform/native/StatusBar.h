#pragma once
// The phone's status bar as the shown screen asks for it: its style, dark
// content (the default) or light content, whether it is shown (it is,
// unless a screen hides it) and its orientation, the interface's: portrait
// unless a screen turns it, the way the phone is to be held. The window
// shows the screen turned to that orientation (see Window) and draws the
// bar as a 20-point strip over the top of what it shows. Process-wide; reset() restores the defaults
// (tests), as does a reset of the process-wide instances once a value has
// been set.

#include "platform/core/ProcessWide.h"
#include "platform/native/Orientation.h"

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
  // Only the four interface orientations are taken; any other value is ignored.
  static Orientation orientation() { return orientation_; }
  static void setOrientation(Orientation orientation) {
    if (orientation != Orientation::Portrait && orientation != Orientation::PortraitUpsideDown &&
        !isLandscape(orientation))
      return;
    registerReset();
    orientation_ = orientation;
  }
  static void reset() {
    style_ = StatusBarStyle::Default;
    hidden_ = false;
    orientation_ = Orientation::Portrait;
  }

 private:
  static void registerReset() {
    static const bool registered = ProcessWide::registerReset("StatusBar", [] { reset(); });
    (void)registered;
  }
  static inline StatusBarStyle style_ = StatusBarStyle::Default;
  static inline bool hidden_ = false;
  static inline Orientation orientation_ = Orientation::Portrait;
};

}  // namespace platform::native
