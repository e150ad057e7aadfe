#pragma once
// The launch picture while the stage starts, on the runtime's own display
// list: a container child holding the bitmap scaled to fit the full screen
// (w x h pixels) by the smaller factor and centred over a fill of the
// bitmap's top-left colour; a bitmap of exactly the screen's size is shown
// as it is, without a fill. With no bitmap it stays empty.

#include "platform/runtime/BitmapData.h"
#include "platform/scene/classic/Sprite.h"

namespace kestrova::app {

class SplashScreen : public platform::classic::Sprite {
  PLATFORM_OBJECT(SplashScreen)
 public:
  SplashScreen(const platform::BitmapDataRef& bitmap, double width, double height);
};

}  // namespace kestrova::app
