/*
 * Gives a view its stored size, its place in the parent, settings by name and event handlers. A
 * size change only sets a flag; the next enterFrame event reaches advanceTime, which places the
 * view and then lays out its content, so several changes within a frame cost one relayout. Named
 * settings go to a property when one exists and to the style map otherwise. Handlers are wrapped
 * in listeners that are remembered, because removal needs the same listener object that was added.
 */
#include "engine/layout/ViewControl.h"

#include "engine/foundation/ActionScriptEval.h"
#include "platform/core/MethodBind.h"

namespace tarvine {

using platform::Value;
using platform::ValueList;

namespace {
// A missing, null or undefined argument becomes empty text, so a script calling removeEvents
// without arguments removes the handlers of every type.
std::string argText(const ValueList& a, size_t i) { return a.size() > i && !a[i].isNullish() ? a[i].toString() : std::string(); }
Value arg(const ValueList& a, size_t i) { return a.size() > i ? a[i] : Value(); }
}  // namespace

const platform::ClassInfo& ViewControl::staticClassInfo() {
  using VC = ViewControl;
  static const auto info =
      platform::ClassBuilder<VC>("ViewControl", &View::staticClassInfo())
          .prop("top", &VC::top, &VC::setTop)
          .prop("bottom", &VC::bottom, &VC::setBottom)
          .prop("left", &VC::left, &VC::setLeft)
          .prop("right", &VC::right, &VC::setRight)
          .prop("exists", &VC::exists, &VC::setExists)
          .custom("context", [](const VC& v) { return v.context(); }, [](VC& v, const Value& c) { v.setContext(c); })
          .prop("enabled", &VC::enabled, &VC::setEnabled)
          .prop("percentWidth", &VC::percentWidth, &VC::setPercentWidth)
          .prop("percentHeight", &VC::percentHeight, &VC::setPercentHeight)
          .custom("vAlign", [](const VC& v) { return v.vAlign(); }, [](VC& v, const Value& a) { v.setVAlign(a); })
          .custom("hAlign", [](const VC& v) { return v.hAlign(); }, [](VC& v, const Value& a) { v.setHAlign(a); })
          .custom("evalWidth", [](const VC& v) { return v.evalWidth(); }, [](VC& v, const Value& a) { v.setEvalWidth(a); })
          .custom("evalHeight", [](const VC& v) { return v.evalHeight(); },
                  [](VC& v, const Value& a) { v.setEvalHeight(a); })
          .method("invalidate", platform::bindMethod(&VC::invalidate, INVALIDATE_FLAG_RESIZE))
          .method("addEvent",
                  [](VC& v, const ValueList& a) {
                    v.addEvent(argText(a, 0), arg(a, 1));
                    return Value();
                  })
          .method("removeEvents",
                  [](VC& v, const ValueList& a) {
                    v.removeEvents(argText(a, 0));
                    return Value();
                  })
          .method("removeEvent",
                  [](VC& v, const ValueList& a) {
                    v.removeEvent(argText(a, 0), arg(a, 1));
                    return Value();
                  })
          .method("getConstraintValue",
                  [](VC& v, const ValueList& a) { return v.getConstraintValue(argText(a, 0), arg(a, 1)); })
          .method("setConstraintValue",
                  [](VC& v, const ValueList& a) {
                    v.setConstraintValue(argText(a, 0), arg(a, 1));
                    return Value();
                  })
          .method("getStyle", [](VC& v, const ValueList& a) { return v.getStyle(argText(a, 0), arg(a, 1)); })
          .method("setStyle",
                  [](VC& v, const ValueList& a) {
                    v.setStyle(argText(a, 0), arg(a, 1));
                    return Value();
                  })
          .build();
  return info;
}

ViewControl::ViewControl() {
  // Registered as an internal listener so that removeEvents, which strips the enterFrame handlers
  // too, puts it back; without it no relayout would run.
  addInternalListener(platform::scene_event::ENTER_FRAME, ownListener(&ViewControl::advanceTime));
}

ViewControl::~ViewControl() = default;

// ---------------------------------------------------------------- size and relayout

bool ViewControl::storeWidth(double value) {
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
  if (!(value > 0) || value == _actualWidth) return false;
  _actualWidth = value;
  DisplayObject::setWidth(value);  // the scale becomes 1: the reported width is the stored one
  return true;
}

bool ViewControl::storeHeight(double value) {
  if (!(value > 0) || value == _actualHeight) return false;
  _actualHeight = value;
  DisplayObject::setHeight(value);
  return true;
}

void ViewControl::setWidth(double value) {
  if (storeWidth(value)) sizeSet();
}

void ViewControl::setHeight(double value) {
  if (storeHeight(value)) sizeSet();
}

void ViewControl::sizeSet() {
  // A new view starts at 0 x 0, so setWidth(200) alone requests nothing; the setHeight(100) that
  // follows does.
  if (_actualWidth > 0 && _actualHeight > 0) invalidate(INVALIDATE_FLAG_RESIZE);
}

void ViewControl::invalidate(int flag) {
  if (flag == INVALIDATE_FLAG_RESIZE) sizeChanged_ = true;
}

void ViewControl::advanceTime(platform::Event&) {
  if (!sizeChanged_) return;
  if (_actualWidth > 0 && _actualHeight > 0) {
    logger.debug("sizeChanged", alias(), _actualWidth, _actualHeight);
    updateSizeChanged();
  }
  // Cleared after the layout, so a size the view gives itself inside updateSizeChanged does not
  // request another pass. If that call throws, the flag stays set and the next frame tries again.
  // A request made before both sizes are known is dropped here, and setting the missing size
  // raises a new one.
  sizeChanged_ = false;
}

void ViewControl::updateSizeChanged() {
  updateLocation();
  updateDisplayList();
}

void ViewControl::updateDisplayList() {}

// On each axis the first setting found wins: the near distance, then the far distance, then the
// alignment. With none of them the coordinate stays as it was. In a parent 1000 wide, a view 200
// wide goes to x = 750 with right = 50, and to x = 400 with hAlign "center". Setting both left and
// right does not stretch the view; right is then ignored.
void ViewControl::updateLocation() {
  DisplayObjectContainer* p = parent();
  if (!p) return;
  logger.debug("updateLocation", alias());
  // NaN stands for "not set", since 0 is a valid distance.
  const Value nan(kNaN);
  double top = getConstraintValue("top", nan).toNumber();
  double bottom = getConstraintValue("bottom", nan).toNumber();
  double left = getConstraintValue("left", nan).toNumber();
  double right = getConstraintValue("right", nan).toNumber();
  Value h = getConstraintValue("hAlign", Value(nullptr));
  Value v = getConstraintValue("vAlign", Value(nullptr));
  std::string hAlign = h.isNullish() ? std::string() : h.toString();
  std::string vAlign = v.isNullish() ? std::string() : v.toString();
  double pw = p->width();
  double ph = p->height();

  if (!std::isnan(left)) setX(left);
  else if (!std::isnan(right)) setX(pw - right - width());
  else if (hAlign == "center") setX((pw - width()) * 0.5);
  else if (hAlign == "left") setX(0);
  else if (hAlign == "right") setX(pw - width());

  // The middle position is spelled "center" here, whereas VGroup's verticalAlign calls it
  // "middle".
  if (!std::isnan(top)) setY(top);
  else if (!std::isnan(bottom)) setY(ph - bottom - height());
  else if (vAlign == "center") setY((ph - height()) * 0.5);
  else if (vAlign == "top") setY(0);
  else if (vAlign == "bottom") setY(ph - height());
}

// ---------------------------------------------------------------- presence and touch

void ViewControl::setExists(bool value) {
  _exists = value;
  // A parent that is itself a ViewControl hears of the change only once this view is initialized.
  // The base invalidate ignores this flag, so a parent class that must react has to override it.
  if (isInitialized())
    if (auto* p = dynamic_cast<ViewControl*>(parent())) p->invalidate(INVALIDATE_FLAG_EXISTS);
}

platform::DisplayObject* ViewControl::hitTest(const platform::Point& localPoint, bool forTouch) {
  // Stops before the base search, so the children of a view that does not exist cannot be hit
  // either.
  if (!_exists) return nullptr;
  return View::hitTest(localPoint, forTouch);
}

bool ViewControl::hasVisibleArea() const { return _exists && View::hasVisibleArea(); }

// ---------------------------------------------------------------- settings by name

Value ViewControl::getConstraintValue(const std::string& name, const Value& defaultValue) const {
  // A property wins even when it was never set: "top" then yields NaN, and the caller's default is
  // not used. The default matters only for names that fall through to the styles.
  if (hasProperty(name)) return getProperty(name);
  return getStyle(name, defaultValue);
}

void ViewControl::setConstraintValue(const std::string& name, const Value& value) {
  // Follows the same choice as getConstraintValue, so a value is read back from the place it was
  // written to.
  if (hasProperty(name)) setProperty(name, value);
  else setStyle(name, value);
}

Value ViewControl::getStyle(const std::string& name, const Value& defaultValue) const {
  if (!_deferredSetStyles.isMap()) return defaultValue;
  const Value* v = _deferredSetStyles.members()->find(name);
  // A style stored as undefined counts as unset and gives the default, while a stored null is
  // returned as null.
  return v && !v->isUndefined() ? *v : defaultValue;
}

void ViewControl::setStyle(const std::string& name, const Value& value) {
  if (!_deferredSetStyles.isMap()) _deferredSetStyles = Value::map();
  _deferredSetStyles.set(name, value);
}

// ---------------------------------------------------------------- handlers

Value ViewControl::eventValue(platform::Event& e) {
  // The lock succeeds only for an event owned by a shared_ptr.
  if (auto shared = e.weak_from_this().lock()) return Value(shared);
  // An event on the stack: the handler gets a copy, its target and current target included.
  return Value(std::make_shared<platform::Event>(e));
}

void ViewControl::callWithEvent(platform::Event& e, const std::function<void(const Value&)>& handler) {
  Value arg = eventValue(e);
  auto copy = arg.as<platform::Event>();
  // The handler receives the event itself, so there is nothing to carry back.
  if (copy.get() == &e) return handler(arg);
  struct Settle {  // also when the handler throws
    platform::Event& source;
    platform::Event& copy;
    ~Settle() {
      if (copy.immediatePropagationStopped())
        source.stopImmediatePropagation();
      else if (copy.propagationStopped())
        source.stopPropagation();
      if (copy.isDefaultPrevented()) source.preventDefault();
      copy.reset(copy.type(), copy.bubbles(), copy.data());
    }
  } settle{e, *copy};
  // settle is destroyed before copy and arg, which were declared earlier, so its reference to the
  // copied event is still valid when it runs.
  handler(arg);
}

platform::Listener ViewControl::textListener(const std::string& text) {
  return platform::callable_fn(this, [this, text](platform::Event& e) {
    callWithEvent(e, [this, &text](const Value& event) {
      // For the text "onClick" this evaluates "onClick(arg0)" with arg0 bound to the event. The
      // context is read when the event fires, so one set after addEvent is the one used.
      ActionScriptEval::eval(text + "(arg0)", _context, Value::map({{"arg0", event}}));
    });
  });
}

void ViewControl::addEvent(const std::string& type, const Value& callback) {
  if (callback.isFunction()) {
    // One listener serves a function for all event types. The entry also stores the callback,
    // which keeps the function alive so that its address stays a valid key.
    auto& entry = functionListeners_[callback.functionData()];
    if (!entry.second) {
      Value fn = callback;
      entry = {callback, platform::makeListener([fn](platform::Event& e) {
                 callWithEvent(e, [&fn](const Value& event) { fn.call({event}); });
               })};
    }
    addEventListener(type, entry.second);
  } else if (callback.isString()) {
    // Keyed by type and text, so adding the same text again for a type passes the same listener
    // object. A callback that is neither a function nor a string is ignored.
    platform::Listener& listener = mEventListeners[type][callback.str()];
    if (!listener) listener = textListener(callback.str());
    addEventListener(type, listener);
  }
}

void ViewControl::removeEvent(const std::string& type, const Value& callback) {
  if (callback.isFunction()) {
    auto it = functionListeners_.find(callback.functionData());
    // The entry stays in the map, because the same function may still be subscribed for other
    // types.
    if (it != functionListeners_.end()) removeEventListener(type, it->second.second);
  } else if (callback.isString()) {
    auto byType = mEventListeners.find(type);
    if (byType == mEventListeners.end()) return;
    auto it = byType->second.find(callback.str());
    if (it == byType->second.end()) return;
    // Copied out first, since erasing the entry destroys the map's own listener before
    // removeEventListener needs it.
    platform::Listener listener = it->second;
    byType->second.erase(it);
    removeEventListener(type, listener);
  }
}

void ViewControl::removeEvents(const std::string& type) {
  // Only the text handlers are forgotten here; function entries are not keyed by type and stay
  // until dispose, ready for reuse by addEvent.
  if (!type.empty()) mEventListeners.erase(type);
  else mEventListeners.clear();
  removeEventListeners(type);
  // The view's own subscriptions (arrival, relayout) are not handlers.
  restoreInternalListeners(type);
}

void ViewControl::dispose() {
  mEventListeners.clear();
  // A stored function can itself hold this view, and dropping it breaks that ownership cycle.
  functionListeners_.clear();
  View::dispose();
}

}  // namespace tarvine
