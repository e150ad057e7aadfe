/*
 * Keeps a number and the length of a drawn bar in step, in both directions. From code, a changed
 * range runs updateAvailable, then updateUsedSkin, then placeUsed, while a changed value starts at
 * updateUsedSkin. From a finger, the length is placed first and the value is worked out from it,
 * rounded and sent in an event. Both directions measure against available_, so it has to be
 * current before either runs. Range and value can be set before initialize, since the setters
 * leave the skins alone until then.
 */
#include "engine/widgets/SlideControl.h"

#include <algorithm>
#include <cmath>

#include "engine/widgets/BoxHit.h"
#include "engine/gesture/GestureManager.h"
#include "engine/gesture/GestureVars.h"
#include "engine/gesture/PanGesture.h"
#include "engine/gesture/TapGesture.h"
#include "engine/widgets/ValueSkins.h"
#include "engine/gesture/VornGestureEvent.h"
#include "platform/core/RunLoop.h"

namespace tarvine {

using platform::Value;

// fillColor and fillAlpha are second names for usedColor and usedAlpha: both pairs reach the same
// fields, so the last one set wins.
const platform::ClassInfo& SlideControl::staticClassInfo() {
  using S = SlideControl;
  static const auto info =
      platform::ClassBuilder<S>("SlideControl", &PanelControl::staticClassInfo())
          .prop("minimum", &S::minimum, &S::setMinimum)
          .prop("maximum", &S::maximum, &S::setMaximum)
          .prop("value", &S::value, &S::setValue)
          .prop("fillColor", &S::usedColor, &S::setUsedColor)
          .prop("fillAlpha", &S::usedAlpha, &S::setUsedAlpha)
          .prop("buoyColor", &S::buoyColor, &S::setBuoyColor)
          .prop("buoyAlpha", &S::buoyAlpha, &S::setBuoyAlpha)
          .prop("unit", &S::unit, &S::setUnit)
          .prop("slideColor", &S::slideColor, &S::setSlideColor)
          .prop("slideAlpha", &S::slideAlpha, &S::setSlideAlpha)
          .prop("usedColor", &S::usedColor, &S::setUsedColor)
          .prop("usedAlpha", &S::usedAlpha, &S::setUsedAlpha)
          .custom(
              "buoySkin", [](const S& s) { return s.buoySkin() ? Value(s.buoySkin()) : Value(nullptr); },
              [](S& s, const Value& v) { s.setBuoySkin(v.as<platform::DisplayObject>()); })
          .build();
  return info;
}

SlideControl::SlideControl(const Setup& setup)
    : vertical_(setup.vertical),
      paddingStart_(setup.padding),
      paddingEnd_(setup.padding),
      thickness_(setup.thickness),
      knobSize_(setup.knobSize),
      drawnThickness_(setup.drawnThickness),
      knobLineColor_(setup.knobLineColor),
      knobLineThickness_(setup.knobLineThickness),
      restoreWarning_(setup.restoreWarning),
      withAvailableSkin_(setup.withAvailableSkin),
      _unit(setup.unit),
      progressEvent(std::make_shared<ProgressEvent>(ProgressEvent::PROGRESS)),
      progressBeginEvent(std::make_shared<ProgressEvent>(ProgressEvent::PROGRESS_BEGIN)),
      progressEndEvent(std::make_shared<ProgressEvent>(ProgressEvent::PROGRESS_END)) {
  setTouchGroup(true);  // touches on the skins come with the control as target
}

SlideControl::~SlideControl() = default;

// ---------------------------------------------------------------- accessors

void SlideControl::setMinimum(double v) {
  // The new minimum is held at or below the current maximum, so the order of calls matters: with a
  // maximum of 100, setMinimum(200) stores 100. To move the whole range upwards, set the maximum
  // first. The value is raised with the minimum if needed, without an event.
  if (v == _minimum) return;
  _minimum = v > _maximum ? _maximum : v;
  if (_value < _minimum) _value = _minimum;
  if (isInitialized()) updateAvailable(false);
}

void SlideControl::setMaximum(double v) {
  // Mirror of setMinimum: to move the whole range downwards, set the minimum first.
  if (v == _maximum) return;
  _maximum = v < _minimum ? _minimum : v;
  if (_value > _maximum) _value = _maximum;
  if (isInitialized()) updateAvailable(false);
}

void SlideControl::setValue(double v) {
  if (v == _value) return;
  _value = v < _minimum ? _minimum : (v > _maximum ? _maximum : v);
  // The usable length depends on the range and not on the value, so updateAvailable is not needed
  // here.
  if (isInitialized()) updateUsedSkin(false);
}

// ---------------------------------------------------------------- building

void SlideControl::initialize() {
  slideGroup_ = std::make_shared<ViewControl>();
  addChild(slideGroup_);
  // The bars are drawn one pixel long and get their real size by stretching in the layout pass.
  // They take their colours now, so colours have to be set before this runs. The order of the
  // addChild calls is the stacking order: track, usable part, used part, knob.
  double w = vertical_ ? drawnThickness_ : 1;
  double h = vertical_ ? 1 : drawnThickness_;
  _slideSkin = ValueSkins::bar(w, h, _slideColor, _slideAlpha);
  slideGroup_->addChild(_slideSkin);
  if (withAvailableSkin_) {
    _availableSkin = ValueSkins::bar(w, h, _availableColor, _availableAlpha);
    slideGroup_->addChild(_availableSkin);
  }
  _usedSkin = ValueSkins::bar(w, h, _usedColor, _usedAlpha);
  slideGroup_->addChild(_usedSkin);

  if (knobSize_ > 1) {
    double d = knobSize_;
    double t = knobLineThickness_;
    auto picture = platform::callable_fn(this, [this, d, t] {
      ValueSkins::Picture p;
      // Colours are read when this callable runs, not when it is created; the inner draw function
      // then works on copies and needs nothing from the control.
      uint32_t color = _buoyColor, lineColor = knobLineColor_;
      double alpha = _buoyAlpha;
      // The outline is centred on the ellipse's edge, so half of it lies outside on each side. A
      // diameter of 48 with a line of 2 needs a picture of 50, with the ellipse starting at 1.
      p.size = static_cast<int>(d + t);
      p.initialPixel = color;
      p.draw = [=](platform::classic::Graphics& g) {
        if (t > 0) g.lineStyle(t, lineColor, 1);
        g.beginFill(color, alpha);
        g.drawEllipse(t * 0.5, t * 0.5, d, d);
        g.endFill();
      };
      return p;
    });
    auto warn = platform::callable_fn(this, [this] { logger.warn(restoreWarning_); });
    buoyTexture_ = ValueSkins::knob(std::move(picture), std::move(warn));
    auto knob = std::make_shared<platform::Image>(buoyTexture_);
    _buoySkin = knob;
    if (vertical_) {
      knob->setX((_usedSkin->width() - knob->width()) * 0.5);
      knob->setY(_usedSkin->y() - knob->height() * 0.5);
    } else {
      knob->setX(_usedSkin->width() - knob->width() * 0.5);
      knob->setY((_usedSkin->height() - knob->height()) * 0.5);
    }
    slideGroup_->addChild(knob);
  }

  using namespace vornGesture;
  GestureVars vars;
  vars.onTap(std::make_shared<TapGesture>(platform::callable_mp(this, &SlideControl::onTap)));
  vars.onPan(std::make_shared<PanGesture>(platform::callable_mp(this, &SlideControl::onBegan),
                                          platform::callable_mp(this, &SlideControl::onChanged),
                                          platform::callable_mp(this, &SlideControl::onEnded)));
  GestureManager::add(self(), vars, false);
}

// ---------------------------------------------------------------- layout

void SlideControl::updateDisplayList() {
  // A layout pass may come before initialize; there is nothing to place then.
  if (!slideGroup_) return;
  if (vertical_) {
    slideGroup_->setX((width() - thickness_) * 0.5);
    slideGroup_->setY(paddingStart_);
    _slideSkin->setWidth(thickness_);
    _slideSkin->setHeight(height() - paddingStart_ - paddingEnd_);
  } else {
    slideGroup_->setX(paddingStart_);
    slideGroup_->setY((height() - thickness_) * 0.5);
    _slideSkin->setWidth(width() - paddingStart_ - paddingEnd_);
    _slideSkin->setHeight(thickness_);
  }
  updateAvailable(true);
}

void SlideControl::updateAvailable(bool resize) {
  if (!_slideSkin) return;
  // With a unit of 20, a range of 0..5 uses 100 pixels, while 0..100 asks for 2000 and is cut to
  // the track's length.
  double usable = (_maximum - _minimum) * _unit;
  double track = lengthOf(*_slideSkin);
  if (usable > track) usable = track;
  available_ = usable;
  if (_availableSkin) {
    setLengthOf(*_availableSkin, usable);
    if (resize) setCrossOf(*_availableSkin, crossOf(*_slideSkin));
  }
  updateUsedSkin(resize);
}

void SlideControl::updateUsedSkin(bool resize) {
  if (!_usedSkin) return;
  // An empty range would divide by zero, so it counts as ratio 0. Value 25 in 0..100 with 196
  // usable pixels gives a used length of 49.
  double ratio = _maximum > _minimum ? (_value - _minimum) / (_maximum - _minimum) : 0;
  if (resize) setCrossOf(*_usedSkin, crossOf(*_slideSkin));
  placeUsed(ratio * available_);
}

void SlideControl::placeUsed(double used) {
  // The used part is sized first because the knob is placed from its measures, with the knob's
  // centre on the growing end. In a vertical control with 196 usable pixels, a used length of 49
  // puts the used part at y 147, so its lower end stays at 196, and a knob 48 high at y 123.
  setLengthOf(*_usedSkin, used);
  if (vertical_) _usedSkin->setY(available_ - _usedSkin->height());
  if (!_buoySkin) return;
  if (vertical_) {
    _buoySkin->setX((_usedSkin->width() - _buoySkin->width()) * 0.5);
    _buoySkin->setY(_usedSkin->y() - _buoySkin->height() * 0.5);
  } else {
    _buoySkin->setX(_usedSkin->width() - _buoySkin->width() * 0.5);
    _buoySkin->setY((_usedSkin->height() - _buoySkin->height()) * 0.5);
  }
}

// ---------------------------------------------------------------- touches

void SlideControl::dispatchValue(ProgressEvent& event) {
  // One event object per kind is refilled for each dispatch, so a listener that needs the numbers
  // later has to copy them.
  event.reset(_value, _maximum);
  dispatchEvent(event);
}

void SlideControl::onTouch(const platform::TouchRef& touch) {
  if (!touch || touch->phase() != platform::TouchPhase::Ended || !_usedSkin) return;
  platform::Point local = touch->getLocation(this);
  double p = vertical_ ? local.y - slideGroup_->y() : local.x - slideGroup_->x();
  // The inner max keeps the upper bound from falling below 0 when the paddings exceed the
  // control's length; std::clamp requires ordered bounds.
  p = std::clamp(p, 0.0, std::max(0.0, available_));
  // Vertically the used part grows upwards from the usable track's end.
  double used = vertical_ ? available_ - p : p;
  placeUsed(used);
  double ratio = available_ > 0 ? used / available_ : 0;
  // Adding 0.5 before floor rounds to the nearest whole number, and the updateUsedSkin call then
  // snaps the bar to it. In a range of 0..10 over 200 pixels, a tap at 67 gives 3.35, so the value
  // is 3 and the bar ends at 60.
  _value = std::floor(_minimum + (_maximum - _minimum) * ratio + 0.5);
  updateUsedSkin(false);
  dispatchValue(*progressEvent);
  // dispatchEnd reads the fields when it fires, so the end event carries the value of that moment
  // rather than the tapped one.
  platform::RunLoop::main().setTimeout(500, platform::callable_mp(this, &SlideControl::dispatchEnd));
}

void SlideControl::onTap(vornGesture::VornGestureEvent& e) {
  if (auto gm = e.gm()) onTouch(gm->getTouch());
}

void SlideControl::dispatchEnd() {
  dispatchValue(*progressEndEvent);
}

void SlideControl::onBegan(vornGesture::VornGestureEvent&) { dispatchValue(*progressBeginEvent); }

void SlideControl::onChanged(vornGesture::VornGestureEvent& e) {
  if (!_usedSkin) return;
  // Moving up grows a vertical control's used part.
  double length = vertical_ ? lengthOf(*_usedSkin) - e.dy : lengthOf(*_usedSkin) + e.dx;
  // Written as a negation so that a NaN length also ends up as 0.
  if (!(length >= 0)) {
    dragLength_ = 0;
  } else {
    dragAvailable_ = available_;
    dragLength_ = std::min(length, available_);
  }
  placeUsed(dragLength_);
  // A positive dragLength_ means dragAvailable_ was set in this same call and is positive, so the
  // division is defined.
  percent_ = dragLength_ > 0 ? dragLength_ / dragAvailable_ : 0;
  _value = std::floor(_minimum + (_maximum - _minimum) * percent_ + 0.5);
  dispatchValue(*progressEvent);
}

void SlideControl::onEnded(vornGesture::VornGestureEvent&) {
  // The bar was left unrounded during the drag; this snaps it to the whole value before the end
  // event goes out.
  updateUsedSkin(false);
  dispatchValue(*progressEndEvent);
}

// ---------------------------------------------------------------- geometry and disposal

platform::Rectangle SlideControl::getBounds(const platform::DisplayObject* targetSpace) const {
  // The box comes from the control's own width and height, so a knob overhanging the track does
  // not enlarge it.
  return BoxHit::bounds(*this, width(), height(), targetSpace);
}

platform::DisplayObject* SlideControl::hitTest(const platform::Point& localPoint, bool forTouch) {
  return BoxHit::hitTest(*this, localPoint, forTouch);
}

void SlideControl::dispose() {
  PanelControl::dispose();
  // There is no texture when the knob size is 1 or less, or when initialize has not run.
  if (buoyTexture_) buoyTexture_->dispose();
}

}  // namespace tarvine
