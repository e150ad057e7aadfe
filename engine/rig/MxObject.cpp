/*
 * Gives a scene object its reflected properties, its style table and its registry of
 * script-callable methods. The constraint accessors ask the class info built here for a property
 * first and fall back to the styles, so a property added under some name takes that name away from
 * the styles. Both tables stay null until something is stored in them. Each preUpdate hands the
 * elapsed time to updateAnimation, which subclasses override.
 */
#include "engine/rig/MxObject.h"

#include "engine/rig/AnimFrameTween.h"
#include "platform/core/Callable.h"
#include "platform/core/MethodBind.h"

namespace tarvine {

using platform::Value;
using platform::ValueList;

namespace {

using O = MxObject;

// Calls made through these member pointers still dispatch virtually, so the single "width" entry
// registered for MxObject runs MxImage::setWidth when the object is an MxImage.
template <class B>
B& number(B& b, const char* key, double (O::*get)() const, void (O::*set)(double)) {
  return b.custom(
      key, [get](const O& o) { return Value((o.*get)()); },
      [set](O& o, const Value& v) { (o.*set)(v.toNumber()); });
}

template <class B>
B& text(B& b, const char* key, const Text& (O::*get)() const, void (O::*set)(const Text&)) {
  return b.custom(
      key, [get](const O& o) { return JsonField::toValue((o.*get)()); },
      [set](O& o, const Value& v) { (o.*set)(JsonField::text(v)); });
}

platform::ClassInfo buildInfo() {
  platform::ClassBuilder<O> b("MxObject", &MxBasic::staticClassInfo());
  text(b, "id", &O::id, &O::setId);
  text(b, "alias", &O::alias, &O::setAlias);
  number(b, "x", &O::x, &O::setX);
  number(b, "y", &O::y, &O::setY);
  number(b, "z", &O::z, &O::setZ);
  number(b, "width", &O::width, &O::setWidth);
  number(b, "height", &O::height, &O::setHeight);
  number(b, "percentWidth", &O::percentWidth, &O::setPercentWidth);
  number(b, "percentHeight", &O::percentHeight, &O::setPercentHeight);
  number(b, "stageX", &O::stageX, &O::setStageX);
  number(b, "stageY", &O::stageY, &O::setStageY);
  number(b, "originalWidth", &O::originalWidth, &O::setOriginalWidth);
  number(b, "originalHeight", &O::originalHeight, &O::setOriginalHeight);
  b.custom(
      "visible", [](const O& o) { return Value(o.visible()); },
      [](O& o, const Value& v) { o.setVisible(v.truthy()); });
  // Registered without a setter, and the map is built afresh on each read, so changing its x does
  // not move the object.
  b.custom("point", [](const O& o) {
    const MxPoint& p = o.point();
    return Value::map({{"x", p.x}, {"y", p.y}, {"z", p.z}});
  });
  b.custom(
      "context", [](const O& o) { return o.context(); }, [](O& o, const Value& v) { o.setContext(v); });
  b.field("dirty", &O::dirty);
  b.method("getInterface", platform::bindMethod(&O::getInterface, std::string()));
  return b.build();
}

}  // namespace

const platform::ClassInfo& MxObject::staticClassInfo() {
  static const platform::ClassInfo info = buildInfo();
  return info;
}

MxObject::MxObject(Key key) : MxBasic(key) {
  _originalWidth = _width;
  _originalHeight = _height;
}

MxObject::~MxObject() = default;

void MxObject::reset() {
  MxBasic::reset();
  // Position and the pose flag are what this step puts back; size, alias, styles and registry are
  // not touched here.
  _x = _y = _stageX = _stageY = _z = 0;
  _point.make(0, 0, 0);
  dirty = false;
}

void MxObject::destroy(bool flag) {
  deferredSetStyles = Value(nullptr);
  MxBasic::destroy(flag);
}

void MxObject::preUpdate(double passedTime) {
  MxBasic::preUpdate(passedTime);
  updateAnimation(passedTime);
}

void MxObject::setVisible(bool value) {
  if (_visible != value) _visible = value;
}

void MxObject::registerInterface(const std::string& name, const Value& func, const std::string& type) {
  if (!mInterfaces.isMap()) mInterfaces = Value::map();
  mInterfaces.set(name, Value::map({{"type", type}, {"func", func}}));
}

Value MxObject::getInterface(const std::string& name) {
  // The defaults are expected to call registerInterface, which creates the map. A class that
  // registers nothing leaves it null, so the lookup answers null and the defaults are tried again
  // next time.
  if (!mInterfaces.isMap()) registerInterfaceDefaults();
  if (!mInterfaces.isMap()) return Value(nullptr);
  const Value* entry = mInterfaces.members()->find(name);
  return entry ? *entry : Value(nullptr);
}

Value MxObject::getConstraintValue(const std::string& name, const Value& defaultValue) const {
  if (hasProperty(name)) return getProperty(name);
  return getStyle(name, defaultValue);
}

void MxObject::setConstraintValue(const std::string& name, const Value& value) {
  if (hasProperty(name))
    setProperty(name, value);
  else
    setStyle(name, value);
}

Value MxObject::getStyle(const std::string& name, const Value& defaultValue) const {
  if (!deferredSetStyles.isMap()) return defaultValue;
  const Value* v = deferredSetStyles.members()->find(name);
  // A style stored as null is returned as null; an undefined one gives way to the default.
  return v && !v->isUndefined() ? *v : defaultValue;
}

void MxObject::setStyle(const std::string& name, const Value& value) {
  if (!deferredSetStyles.isMap()) deferredSetStyles = Value::map();
  deferredSetStyles.set(name, value);
}

Value MxObject::bindMethod(std::function<Value(const ValueList&)> fn, const std::string& name) {
  // The callable is tied to this object, so a script may keep the function value longer than the
  // object lives.
  auto call = platform::callable_fn<Value(const ValueList&)>(this, std::move(fn));
  return Value::function([call](const ValueList& args) { return call(args); }, name);
}

}  // namespace tarvine
