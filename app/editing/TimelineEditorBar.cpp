/*
 * Lays out the step dots and switches the buoy between its two looks. A layout enters through
 * updateAvailableSkin, which sets the usable length, lets the base place the buoy over it and then
 * has rebuildUnits replace the dots and their textures. All three textures come from circle and
 * belong to this bar, which disposes them on replacement or in dispose.
 */
#include "app/editing/TimelineEditorBar.h"

#include <cmath>

#include "engine/widgets/ValueSkins.h"

namespace kestrova::app {

// The setters registered here, except the one for changed, only store their value. The unit
// colours show at the next rebuild, and the buoy's changed colour is read in initialize, so it
// must be set before that.
const platform::ClassInfo& TimelineEditorBar::staticClassInfo() {
  using T = TimelineEditorBar;
  static const auto info = platform::ClassBuilder<T>("TimelineEditorBar", &tarvine::TimelineBar::staticClassInfo())
                               .prop("changed", &T::changed, &T::setChanged)
                               .prop("unitColor", &T::unitColor, &T::setUnitColor)
                               .prop("unitAlpha", &T::unitAlpha, &T::setUnitAlpha)
                               .prop("buoyChangedColor", &T::buoyChangedColor, &T::setBuoyChangedColor)
                               .prop("buoyChangedAlpha", &T::buoyChangedAlpha, &T::setBuoyChangedAlpha)
                               .build();
  return info;
}

TimelineEditorBar::TimelineEditorBar() = default;
TimelineEditorBar::~TimelineEditorBar() = default;

platform::ConcreteTextureRef TimelineEditorBar::circle(double d, uint32_t color, double alpha, bool plus,
                                                       const char* warning) {
  // The drawing values are captured by copy because the picture can be drawn again long after this
  // call has returned.
  auto picture = platform::callable_fn<tarvine::ValueSkins::Picture()>(this, [d, color, alpha, plus] {
    tarvine::ValueSkins::Picture p;
    p.size = static_cast<int>(d);
    p.initialPixel = color;
    p.draw = [d, color, alpha, plus](platform::classic::Graphics& g) {
      g.beginFill(color, alpha);
      g.drawEllipse(0, 0, d, d);
      g.endFill();
      if (!plus) return;
      // For d 20 and a stroke of 4, the level bar starts at (4, 8) and is 12 long and 4 thick; the
      // upright bar mirrors it.
      const double s = kPlusStroke;
      g.beginFill(0xFFFFFF, 1);
      g.drawRect(s, d / 2 - s / 2, d - 2 * s, s);
      g.endFill();
      g.beginFill(0xFFFFFF, 1);
      g.drawRect(d / 2 - s / 2, s, s, d - 2 * s);
      g.endFill();
    };
    return p;
  });
  std::string text = warning ? warning : "";
  auto warn = platform::callable_fn<void()>(this, [this, text] {
    if (!text.empty()) logger.warn(text);
  });
  return tarvine::ValueSkins::knob(std::move(picture), std::move(warn));
}

void TimelineEditorBar::initialize() {
  tarvine::TimelineBar::initialize();
  // A buoy of 1 pixel or less gets no second texture, and setChanged then leaves its look alone.
  if (buoyHeight() > 1) _buoySkinChangedTexture = circle(buoyHeight(), _buoyChangedColor, _buoyChangedAlpha, false, "");
  if (_usedSkin) _usedSkin->setVisible(false);
}

void TimelineEditorBar::setChanged(bool value) {
  // Kept even when there is no buoy or texture to switch, so changed() still answers with the last
  // value.
  _changed = value;
  auto buoy = std::dynamic_pointer_cast<platform::Image>(buoySkin());
  if (!buoy || !_buoySkinChangedTexture) return;
  if (value)
    buoy->setTexture(_buoySkinChangedTexture);
  else if (buoyTexture())
    buoy->setTexture(buoyTexture());
  // The two textures may differ in size, so the image takes the size of the new one.
  buoy->readjustSize();
}

void TimelineEditorBar::updateAvailableSkin(bool fullHeight) {
  if (!_slideSkin) return;
  const double span = maximum() - minimum();
  double available = span * unit();
  // With steps 0 to 9, a unit of 30 and a track of 250, the wanted 270 is cut to 225.
  const double cap = kAvailableShare * _slideSkin->width();
  if (available > cap) available = cap;
  setAvailableLength(available);
  if (_availableSkin) {
    _availableSkin->setWidth(available);
    if (fullHeight) _availableSkin->setHeight(_slideSkin->height());
  }
  // Runs after setAvailableLength, since the buoy is placed over that length.
  updateUsedSkin(fullHeight);
  rebuildUnits(available, span);
}

void TimelineEditorBar::rebuildUnits(double available, double span) {
  // A length of 225 over a span of 9 gives dots 25 across, equal to their spacing, so neighbours
  // touch. A single step has length 0 and takes unit, which avoids dividing by a zero span.
  const double d = available > 0 ? std::floor(available / span) : unit();
  if (d <= 1) return;  // the dots of the last layout stay
  unitDiameter_ = d;
  if (_unitSkinTexture) _unitSkinTexture->dispose();
  _unitSkinTexture = circle(d, _unitColor, _unitAlpha, false, "unitSkinTexture Restore for updateAvailableSkin!");
  if (_unitSkinAddTexture) _unitSkinAddTexture->dispose();
  _unitSkinAddTexture = circle(d, _unitColor, _unitAlpha, true, "unitSkinAddTexture Restore for updateAvailableSkin!");
  for (const auto& dot : unitSkinArray_) slideGroup()->removeChild(dot);
  unitSkinArray_.clear();
  const double segmentHeight = _availableSkin ? _availableSkin->height() : _slideSkin->height();
  const int first = static_cast<int>(minimum());
  const int last = static_cast<int>(maximum());
  int index = 3;  // above the track and the two segments, below the buoy
  // Both ends count: 0 to 9 makes ten dots.
  for (int i = first; i <= last; ++i) {
    double fraction = (i - minimum()) / span;
    // A single step divides 0 by 0; its dot goes to the left end.
    if (std::isnan(fraction)) fraction = 0;
    auto dot = std::make_shared<platform::Image>(i == last ? _unitSkinAddTexture : _unitSkinTexture);
    // Centres the dot on its step: step 3 of 9 over 225 has its centre at 75 and its x at 62.5.
    dot->setX(available * fraction - d / 2);
    dot->setY((segmentHeight - d) / 2);
    unitSkinArray_.push_back(dot);
    slideGroup()->addChildAt(dot, index++);
  }
}

void TimelineEditorBar::updateUsedSkin(bool fullHeight) {
  // The base's placement over the usable length set above: the buoy is
  // centred on the open step's dot.
  tarvine::TimelineBar::updateUsedSkin(fullHeight);
}

void TimelineEditorBar::dispose() {
  tarvine::TimelineBar::dispose();
  for (auto* texture : {&_unitSkinTexture, &_unitSkinAddTexture, &_buoySkinChangedTexture})
    if (*texture) {
      (*texture)->dispose();
      *texture = nullptr;
    }
  unitSkinArray_.clear();
}

}  // namespace kestrova::app
