/*
 * Sets the shared slider code up as a vertical control and publishes its properties under names
 * that suit that direction. The constructor passes setup() to SlideControl, and the published
 * accessors work directly on the base's fields, so there is no second copy of a size to keep in
 * step.
 */
#include "engine/widgets/VSlide.h"

#include "engine/layout/Dimen.h"

namespace tarvine {

namespace {
SlideControl::Setup setup() {
  // The scale is read at each construction, so it must be set before a slider is made. At 1.5 the
  // knob is 45, the unit 30 and the outline 6, while the padding stays 2.
  double s = Dimen::adaptiveScale;
  SlideControl::Setup v;
  v.vertical = true;
  v.padding = 2;
  v.thickness = 5 * s;
  v.knobSize = 30 * s;
  v.drawnThickness = 10 * s;
  v.unit = 20 * s;
  v.knobLineColor = 0;
  v.knobLineThickness = 4 * s;
  v.restoreWarning = "buoySkinDefaultTexture Restore for updateAvailableSkin!";
  return v;
}
}  // namespace

const platform::ClassInfo& VSlide::staticClassInfo() {
  // Built on the first call and shared afterwards; the base class's info is obtained first, as
  // this one extends it.
  static const auto info = platform::ClassBuilder<VSlide>("VSlide", &SlideControl::staticClassInfo())
                               .prop("slideWidth", &VSlide::slideWidth, &VSlide::setSlideWidth)
                               .prop("paddingTop", &VSlide::paddingTop, &VSlide::setPaddingTop)
                               .prop("paddingBottom", &VSlide::paddingBottom, &VSlide::setPaddingBottom)
                               .prop("buoyWidth", &VSlide::buoyWidth, &VSlide::setBuoyWidth)
                               .prop("buoyLineColor", &VSlide::buoyLineColor, &VSlide::setBuoyLineColor)
                               .prop("buoyLineThickness", &VSlide::buoyLineThickness, &VSlide::setBuoyLineThickness)
                               .build();
  return info;
}

VSlide::VSlide() : SlideControl(setup()) {}
VSlide::~VSlide() = default;

}  // namespace tarvine
