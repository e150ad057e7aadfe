/*
 * Copies statements so that two items do not share an argument array. Both clone and copyItem go
 * through setArg, which decides per element how deep the copy goes.
 */
#include "engine/player/PlayScriptItem.h"

#include <stdexcept>

#include "engine/foundation/StringUtil.h"
#include "engine/player/StepItemInfo.h"

namespace tarvine {

using platform::Value;

void PlayScriptItem::reset() {
  delay = 0;
  variable.reset();
  object.reset();
  fun.reset();
  property.reset();
  _arg.list()->clear();
}

PlayScriptItemRef PlayScriptItem::clone() const {
  // Makes a plain PlayScriptItem, so a subclass with more fields has to override this.
  auto copy = std::make_shared<PlayScriptItem>();
  copy->copyItem(*this);
  return copy;
}

PlayScriptItem& PlayScriptItem::copyItem(const PlayScriptItem& other) {
  if (&other == this) return *this;  // emptying first would lose the own arguments
  delay = other.delay;
  variable = other.variable;
  object = other.object;
  fun = other.fun;
  property = other.property;
  _arg.list()->clear();
  setArg(other._arg);
  return *this;
}

void PlayScriptItem::setArg(const Value& values) {
  if (values.isNullish() || values.sameReference(_arg)) return;
  if (!values.isArray()) throw std::invalid_argument("PlayScriptItem: the arguments must be an array");
  // The copies are built aside and moved in at the end, so a failure while cloning leaves the
  // array as it was on entry.
  platform::ValueList copies;
  copies.reserve(values.length());
  for (const auto& v : *values.list()) {
    if (v.isUndefined()) {
      copies.emplace_back(nullptr);
    } else if (v.isMap() || v.isArray()) {
      // Maps, arrays and step records are held by reference; pushing them as they are would let an
      // edit through one item show in the other.
      copies.push_back(StringUtil::cloneObject(v));
    } else if (auto step = v.as<StepItemInfo>()) {
      copies.emplace_back(step->clone());
    } else {
      copies.push_back(v);
    }
  }
  *_arg.list() = std::move(copies);
}

}  // namespace tarvine
