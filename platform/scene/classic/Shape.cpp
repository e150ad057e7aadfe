/*
 * Registers Shape beneath DisplayObject, adding no properties of its own to the description.
 */
#include "platform/scene/classic/Shape.h"

namespace platform::classic {

const ClassInfo& Shape::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<Shape>("Shape", &DisplayObject::staticClassInfo()).build();
  return info;
}

}  // namespace platform::classic
