/*
 * Puts a platform text field behind a sprite and publishes its properties by name in the class
 * info table. The constructor hands the new field to MxSprite as the display object and keeps a
 * typed pointer to it, so sprite code and text accessors work on one object. Attaching adds a
 * touch listener, which turns presses into the sprite's own tap event.
 */
#include "engine/rig/MxTextField.h"

#include "engine/foundation/EventType.h"
#include "platform/scene/TouchEvent.h"

namespace tarvine {

using platform::Value;

namespace {

using T = MxTextField;

// A null or undefined value is written as the empty string, so clearing a property from a script
// doesn't store the value's text form.
template <class B>
B& textProp(B& b, const char* key, const std::string& (T::*get)() const, void (T::*set)(const std::string&)) {
  return b.custom(
      key, [get](const T& t) { return Value((t.*get)()); },
      [set](T& t, const Value& v) { (t.*set)(v.isNullish() ? std::string() : v.toString()); });
}

// Values of other types are accepted and reduced to their truthiness.
template <class B>
B& flagProp(B& b, const char* key, bool (T::*get)() const, void (T::*set)(bool)) {
  return b.custom(
      key, [get](const T& t) { return Value((t.*get)()); },
      [set](T& t, const Value& v) { (t.*set)(v.truthy()); });
}

platform::ClassInfo buildInfo() {
  platform::ClassBuilder<T> b("MxTextField", &MxSprite::staticClassInfo());
  textProp(b, "text", &T::text, &T::setText);
  textProp(b, "fontName", &T::fontName, &T::setFontName);
  textProp(b, "hAlign", &T::hAlign, &T::setHAlign);
  textProp(b, "vAlign", &T::vAlign, &T::setVAlign);
  textProp(b, "autoSize", &T::autoSize, &T::setAutoSize);
  b.custom(
      "fontSize", [](const T& t) { return Value(t.fontSize()); },
      [](T& t, const Value& v) { t.setFontSize(v.toNumber()); });
  b.custom(
      "color", [](const T& t) { return Value(t.color()); },
      [](T& t, const Value& v) { t.setColor(v.toUint32()); });
  flagProp(b, "border", &T::border, &T::setBorder);
  flagProp(b, "bold", &T::bold, &T::setBold);
  flagProp(b, "italic", &T::italic, &T::setItalic);
  flagProp(b, "underline", &T::underline, &T::setUnderline);
  flagProp(b, "kerning", &T::kerning, &T::setKerning);
  flagProp(b, "autoScale", &T::autoScale, &T::setAutoScale);
  flagProp(b, "batchable", &T::batchable, &T::setBatchable);
  return b.build();
}

}  // namespace

const platform::ClassInfo& MxTextField::staticClassInfo() {
  // Built on the first call and kept, so later callers get a reference to the same table.
  static const platform::ClassInfo info = buildInfo();
  return info;
}

MxTextField::MxTextField(Key key, const std::string& fontName, double fontSize, uint32_t color, bool bold)
    : MxSprite(key, std::make_shared<platform::TextField>(100, 100, "", fontName, fontSize, color, bold)) {
  // The unchecked cast holds because the initializer above passed a TextField as the display.
  _tf = std::static_pointer_cast<platform::TextField>(_display);
}

MxTextField::~MxTextField() = default;

void MxTextField::attach() {
  MxSprite::attach();
  _tf->addEventListener(platform::TouchEvent::TOUCH,
                        platform::callable_fn<void(platform::Event&)>(this, [this](platform::Event& e) {
                          auto* touch = dynamic_cast<platform::TouchEvent*>(&e);
                          // Only the Began phase counts, so moving or lifting the finger
                          // dispatches no further tap.
                          if (touch && touch->getTouch(_tf.get(), platform::TouchPhase::Began))
                            onMouseDown(e);
                        }));
}

void MxTextField::onMouseDown(platform::Event&) {
  dispatchEventWith(EventType::TYPE_TAP, false);
}

double MxTextField::width() const {
  return _tf->width();
}
double MxTextField::height() const {
  return _tf->height();
}

void MxTextField::setWidth(double value) {
  // The comparison uses the held size, not the field's: on a new sprite setWidth(100) goes
  // through, while setWidth(0) returns early and the field stays 100 wide.
  if (value == _width) return;
  _width = value;
  _tf->setWidth(value);
}

void MxTextField::setHeight(double value) {
  if (value == _height) return;
  _height = value;
  _tf->setHeight(value);
}

}  // namespace tarvine
