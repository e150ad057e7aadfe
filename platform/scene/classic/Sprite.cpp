/*
 * Registers Sprite beneath DisplayObjectContainer, adding no properties of its own to the
 * description.
 */
#include "platform/scene/classic/Sprite.h"

namespace platform::classic {

const ClassInfo& Sprite::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<Sprite>("Sprite", &DisplayObjectContainer::staticClassInfo()).build();
  return info;
}

}  // namespace platform::classic
