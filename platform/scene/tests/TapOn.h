#pragma once
// A finger tapping a display object on a scene graph, the way a screen test
// presses a button: down at the object's centre (or a given point of it) (in the native stage's
// pixels, through the graph's viewport), a one-pixel move, up where it went
// down, the run loop's manual clock advancing between them. Whatever listens
// hears it through the gesture layer, as it would a person's touch.

#include "platform/core/RunLoop.h"
#include "platform/scene/DisplayObject.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/TouchPhase.h"

namespace platform::test {

// Where a point of the graph's stage is on the native stage.
inline Point nativePointOf(SceneGraph& graph, const Point& stagePoint) {
  const Rectangle& port = graph.viewPort();
  double sx = port.width > 0 && graph.stage()->stageWidth() > 0 ? port.width / graph.stage()->stageWidth() : 1;
  double sy = port.height > 0 && graph.stage()->stageHeight() > 0 ? port.height / graph.stage()->stageHeight() : 1;
  return Point(port.x + stagePoint.x * sx, port.y + stagePoint.y * sy);
}

// A tap at a point of the graph's stage.
inline void tapAt(SceneGraph& graph, const Point& stagePoint, double stepMs = 16, int id = 1) {
  Point at = nativePointOf(graph, stagePoint);
  graph.injectTouches({{id, TouchPhase::Began, at.x, at.y}});
  RunLoop::main().advance(stepMs);
  graph.injectTouches({{id, TouchPhase::Moved, at.x + 1, at.y}});
  RunLoop::main().advance(stepMs);
  graph.injectTouches({{id, TouchPhase::Ended, at.x + 1, at.y}});
  RunLoop::main().advance(stepMs);
}

// A tap at the point of target given as fractions of its bounds on the
// stage (0.5, 0.5 is its centre).
inline void tapOn(SceneGraph& graph, const DisplayObject& target, double fx, double fy, double stepMs = 16,
                  int id = 1) {
  Rectangle r = target.getBounds(graph.stage().get());
  tapAt(graph, Point(r.x + r.width * fx, r.y + r.height * fy), stepMs, id);
}

inline void tapOn(SceneGraph& graph, const DisplayObject& target, double stepMs = 16, int id = 1) {
  tapOn(graph, target, 0.5, 0.5, stepMs, id);
}

}  // namespace platform::test
