/*
 * Gives the horizontal time bar its default sizes, publishes its properties and paints its parts
 * through the shared slider code. The constructor passes setup() to SlideControl, whose fields the
 * size properties then read and write. A recomputation enters at the final updateAvailable, goes
 * to the virtual updateAvailableSkin and from there into SlideControl, so a subclass can step in
 * between.
 */
#include "engine/widgets/TimelineBar.h"

#include "engine/layout/Dimen.h"
#include "engine/widgets/ValueSkins.h"
#include "platform/core/MethodBind.h"

namespace tarvine {

namespace {
SlideControl::Setup setup() {
  double s = Dimen::adaptiveScale;
  SlideControl::Setup t;
  t.vertical = false;
  t.padding = 2;
  t.thickness = 10;
  // The knob and the unit scale while padding and both thicknesses stay fixed: at a scale of 1.5
  // the knob is 72 and the thickness still 10.
  t.knobSize = 48 * s;
  t.drawnThickness = 10;
  t.unit = 30 * s;
  t.restoreWarning = "unitSkinTexture Restore for updateAvailableSkin!";
  t.withAvailableSkin = true;
  return t;
}
}  // namespace

const platform::ClassInfo& TimelineBar::staticClassInfo() {
  using T = TimelineBar;
  static const auto info =
      platform::ClassBuilder<T>("TimelineBar", &SlideControl::staticClassInfo())
          .prop("availableColor", &T::availableColor, &T::setAvailableColor)
          .prop("availableAlpha", &T::availableAlpha, &T::setAvailableAlpha)
          .prop("cacheColor", &T::cacheColor, &T::setCacheColor)
          .prop("cacheAlpha", &T::cacheAlpha, &T::setCacheAlpha)
          .prop("slideHeight", &T::slideHeight, &T::setSlideHeight)
          .prop("paddingLeft", &T::paddingLeft, &T::setPaddingLeft)
          .prop("paddingRight", &T::paddingRight, &T::setPaddingRight)
          .prop("buoyHeight", &T::buoyHeight, &T::setBuoyHeight)
          .method("setUsedColor", platform::bindMethod(&T::setUsedColorOnce))
          .build();
  return info;
}

TimelineBar::TimelineBar() : SlideControl(setup()) {}
TimelineBar::~TimelineBar() = default;

// The qualified name is essential: SlideControl's method is called directly, whereas a plain
// updateAvailable(resize) would dispatch to the final override, which calls this method again
// without end.
void TimelineBar::updateAvailableSkin(bool resize) { SlideControl::updateAvailable(resize); }

void TimelineBar::setUsedColorOnce(uint32_t color) {
  // The width of 1 is the canvas's own unit, which its stretch turns into the visible length.
  // Before the used skin exists the call does nothing.
  if (_usedSkin) ValueSkins::repaint(*_usedSkin, 1, drawnThickness_, color, usedAlpha());
}

}  // namespace tarvine
