/*
 * Exposes a touch's fields as named properties and answers questions about it relative to a
 * display object. Positions are kept in stage coordinates and converted on each call, so results
 * follow the object's transform at the time of asking.
 */
#include "platform/scene/Touch.h"

#include "platform/scene/DisplayObject.h"
#include "platform/scene/DisplayObjectContainer.h"

namespace platform {

const ClassInfo& Touch::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<Touch>("Touch", &Object::staticClassInfo())
                                    .prop("id", &Touch::id)
                                    .prop("globalX", &Touch::globalX)
                                    .prop("globalY", &Touch::globalY)
                                    .prop("previousGlobalX", &Touch::previousGlobalX)
                                    .prop("previousGlobalY", &Touch::previousGlobalY)
                                    .prop("timestamp", &Touch::timestamp)
                                    .custom("phase", [](const Touch& t) { return Value(t.phaseName()); })
                                    .custom("target", [](const Touch& t) { return Value(t.target()); })
                                    .build();
  return info;
}

Point Touch::getLocation(const DisplayObject* space) const {
  return space ? space->globalToLocal({globalX_, globalY_}) : Point{globalX_, globalY_};
}

Point Touch::getPreviousLocation(const DisplayObject* space) const {
  return space ? space->globalToLocal({previousGlobalX_, previousGlobalY_})
               : Point{previousGlobalX_, previousGlobalY_};
}

// Both points pass through the same conversion, so the offset of the space cancels and its scale
// and rotation remain.
Point Touch::getMovement(const DisplayObject* space) const {
  return getLocation(space) - getPreviousLocation(space);
}

bool Touch::isTouching(const DisplayObject* obj) const {
  // Locking keeps the target alive during the walk up its parents; a touch without a living target
  // touches nothing, and neither does a null obj match.
  auto target = target_.lock();
  if (!obj || !target) return false;
  if (target.get() == obj) return true;
  for (const DisplayObject* cur = target->parent(); cur; cur = cur->parent())
    if (cur == obj) return true;
  return false;
}

}  // namespace platform
