/*
 * Sets up the shared slider base as a horizontal control and publishes its sizes under horizontal
 * property names; the class adds no state of its own.
 */
#include "engine/widgets/HSlide.h"

namespace tarvine {

namespace {
// Runs while the base is being constructed, before the HSlide itself exists, so it is a free
// function that touches no member.
SlideControl::Setup setup() {
  SlideControl::Setup s;
  s.vertical = false;
  s.padding = 2;
  s.thickness = 10;
  s.knobSize = 48;
  s.drawnThickness = 10;
  s.unit = 20;
  s.restoreWarning = "buoySkinDefaultTexture Restore for updateAvailableSkin!";
  return s;
}
}  // namespace

const platform::ClassInfo& HSlide::staticClassInfo() {
  static const auto info = platform::ClassBuilder<HSlide>("HSlide", &SlideControl::staticClassInfo())
                               .prop("slideHeight", &HSlide::slideHeight, &HSlide::setSlideHeight)
                               .prop("paddingLeft", &HSlide::paddingLeft, &HSlide::setPaddingLeft)
                               .prop("paddingRight", &HSlide::paddingRight, &HSlide::setPaddingRight)
                               .prop("buoyHeight", &HSlide::buoyHeight, &HSlide::setBuoyHeight)
                               .build();
  return info;
}

HSlide::HSlide() : SlideControl(setup()) {}
HSlide::~HSlide() = default;

}  // namespace tarvine
