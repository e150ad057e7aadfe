/*
 * Shows a number as the width of a fill and lets the user change it by dragging a knob or touching
 * the bar. A value set from code reaches the fill through ratio() at a relayout, while user input
 * goes the other way: moveTo() sets the width first and derives the value from it. The handlers
 * then reset one of two reused event objects and dispatch it. Relayout, drags and touches do
 * nothing until initialize() has built the fill.
 */
#include "engine/widgets/ProgressBar.h"

#include <algorithm>

#include "engine/gesture/GestureManager.h"
#include "engine/gesture/GestureVars.h"
#include "engine/gesture/PanGesture.h"
#include "engine/widgets/ValueSkins.h"
#include "engine/gesture/VornGestureEvent.h"
#include "platform/scene/TouchEvent.h"

namespace tarvine {

const platform::ClassInfo& ProgressBar::staticClassInfo() {
  using P = ProgressBar;
  static const auto info = platform::ClassBuilder<P>("ProgressBar", &Group::staticClassInfo())
                               .prop("minimum", &P::minimum, &P::setMinimum)
                               .prop("maximum", &P::maximum, &P::setMaximum)
                               .prop("value", &P::value, &P::setValue)
                               .prop("fillColor", &P::fillColor, &P::setFillColor)
                               .prop("fillAlpha", &P::fillAlpha, &P::setFillAlpha)
                               .prop("buoyColor", &P::buoyColor, &P::setBuoyColor)
                               .prop("buoyAlpha", &P::buoyAlpha, &P::setBuoyAlpha)
                               .build();
  return info;
}

ProgressBar::ProgressBar()
    : progressEvent(std::make_shared<ProgressEvent>(ProgressEvent::PROGRESS)),
      progressEndEvent(std::make_shared<ProgressEvent>(ProgressEvent::PROGRESS_END)) {
  addOwnListener(platform::scene_event::TOUCH, &ProgressBar::onTouch);
}

ProgressBar::~ProgressBar() = default;

// Overwrites the value, so code that sets both must set the minimum first: value 40 followed by
// minimum 10 leaves 10.
void ProgressBar::setMinimum(double v) {
  _minimum = v;
  _value = v;
}

void ProgressBar::setValue(double v) {
  // The comparison uses the number as given, before clamping, so 150 on a bar already at its
  // maximum of 100 still asks for a relayout.
  if (v == _value) return;
  _value = v < _minimum ? _minimum : (v > _maximum ? _maximum : v);
  invalidate(INVALIDATE_FLAG_RESIZE);
}

double ProgressBar::ratio() const {
  // Written as a negation so that a NaN bound also ends here and never reaches the division. For a
  // range of 20 to 120, value 45 gives 0.25.
  if (!(_maximum > _minimum)) return 0;
  return std::clamp((_value - _minimum) / (_maximum - _minimum), 0.0, 1.0);
}

void ProgressBar::initialize() {
  _fillSkin = ValueSkins::bar(1, height(), _fillColor, _fillAlpha);
  addChild(_fillSkin);
  _fillSkin->setWidth(width() * ratio());
  double d = height() * 1.6;
  if (!(d > 1)) return;  // no knob, no drag
  auto picture = platform::callable_fn(this, [this, d] {
    ValueSkins::Picture p;
    uint32_t color = _buoyColor;
    double alpha = _buoyAlpha;
    p.size = static_cast<int>(d);
    p.initialPixel = color;
    // Captures copies of the colour, alpha and diameter and no pointer to the bar, so it can run
    // after the enclosing function has returned.
    p.draw = [=](platform::classic::Graphics& g) {
      g.beginFill(color, alpha);
      g.drawEllipse(0, 0, d, d);
      g.endFill();
    };
    return p;
  });
  auto warn = platform::callable_fn(
      this, [this] { logger.warn("buoySkinTexture Restore for updateAvailableSkin!"); });
  _buoySkinTexture = ValueSkins::knob(std::move(picture), std::move(warn));
  _buoySkin = std::make_shared<platform::Image>(_buoySkinTexture);
  _buoySkin->setX(_fillSkin->width() - _buoySkin->width() * 0.5);
  // The knob is taller than the bar, so y is negative: a bar 10 high has a knob 16 across, placed
  // at -3.
  _buoySkin->setY((_fillSkin->height() - _buoySkin->height()) * 0.5);
  using namespace vornGesture;
  GestureVars vars;
  vars.onPan(std::make_shared<PanGesture>([](VornGestureEvent&) {},
                                          platform::callable_mp(this, &ProgressBar::onKnobChanged),
                                          platform::callable_mp(this, &ProgressBar::onKnobEnded)));
  GestureManager::add(_buoySkin, vars, false);
  addChild(_buoySkin);
}

void ProgressBar::updateDisplayList() {
  if (!_fillSkin) return;
  _fillSkin->setWidth(width() * ratio());
  _fillSkin->setHeight(height());
  // A bar too low for a knob has none. An existing knob is only repositioned here, and keeps the
  // size it got in initialize().
  if (_buoySkin) {
    _buoySkin->setX(_fillSkin->width() - _buoySkin->width() * 0.5);
    _buoySkin->setY((_fillSkin->height() - _buoySkin->height()) * 0.5);
  }
}

void ProgressBar::moveTo(double x) {
  double w = width();
  // The inner max keeps the upper bound from falling below 0, for which std::clamp is undefined.
  x = std::clamp(x, 0.0, std::max(0.0, w));
  _fillSkin->setWidth(x);
  if (_buoySkin) _buoySkin->setX(x - _buoySkin->width() * 0.5);
  // On a bar 200 wide with a range of 50 to 150, x = 50 gives 75. A bar without width yields the
  // minimum instead of dividing by zero.
  _value = w > 0 ? _minimum + (x / w) * (_maximum - _minimum) : _minimum;
}

void ProgressBar::onKnobChanged(vornGesture::VornGestureEvent& e) {
  if (!_fillSkin) return;
  // Each dx is added to the width left by the last move, which is already clamped: at the right
  // end of a bar 200 wide, +30 followed by -30 ends at 170.
  moveTo(_fillSkin->width() + e.dx);
  progressEvent->reset(_value, _maximum);
  dispatchEvent(*progressEvent);
}

void ProgressBar::onKnobEnded(vornGesture::VornGestureEvent&) {
  double w = width();
  // Read back from the drawn width, so the final event reports what the bar shows even if
  // setValue() ran since the last move and no relayout followed.
  if (_fillSkin && w > 0) _value = _minimum + (_fillSkin->width() / w) * (_maximum - _minimum);
  progressEndEvent->reset(_value, _maximum);
  dispatchEvent(*progressEndEvent);
}

void ProgressBar::onTouch(platform::Event& e) {
  auto* touchEvent = dynamic_cast<platform::TouchEvent*>(&e);
  if (!touchEvent || !_fillSkin) return;
  platform::TouchRef touch = touchEvent->getTouch(this);
  if (!touch || touch->phase() != platform::TouchPhase::Began) return;
  moveTo(touch->getLocation(this).x);
  progressEndEvent->reset(_value, _maximum);
  dispatchEvent(*progressEndEvent);
}

void ProgressBar::dispose() {
  Group::dispose();
  if (_buoySkinTexture) _buoySkinTexture->dispose();
}

}  // namespace tarvine
