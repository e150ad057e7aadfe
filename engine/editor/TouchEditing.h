#pragma once
// The editor's touch editing: the scene's raw touches read as taps, drags
// and pinches.
//
// Contract:
//   - one finger: a touch that ends without moving farther than the drag
//     distance is a tap (selects the character under it, a second tap on the
//     selected character or a tap on empty ground unselects, with "notify"
//     "selected.touch" / "unselected.touch"); a farther move drags the
//     selected character when the touch began on it, or else pans the camera;
//   - two fingers: a change of their distance starts a pinch of the selected
//     character when a finger is on it, or else zooms and pans the camera;
//   - a finished camera gesture is written into the open step as a camera
//     move; character gestures go to the editor's (overridable) drag
//     operations, which the character drag serves.
//
// Owned by its Editor, which forwards the scene's touch events here; what it
// needs of the editor goes through a TouchEditingHost, which outlives it. It
// hands out no callbacks.

#include <limits>
#include <memory>

#include "engine/editor/TouchEditingHost.h"
#include "engine/foundation/Logger.h"
#include "platform/runtime/Point.h"
#include "platform/scene/Touch.h"

namespace platform {
class Event;
}

namespace tarvine {

class MxBundle;

class TouchEditing {
 public:
  explicit TouchEditing(TouchEditingHost& host) : host_(host) {}
  TouchEditing(const TouchEditing&) = delete;
  TouchEditing& operator=(const TouchEditing&) = delete;

  void onSceneTouch(platform::Event& event);
  void onBundleRecognized(const platform::TouchRef& touch, const std::shared_ptr<MxBundle>& character);
  void onSceneRecognized(const platform::TouchRef& touch);
  void onSceneBegan(const platform::TouchRef& touch);
  void onSceneChanged(const platform::TouchRef& touch);
  void onSceneEnded(const platform::TouchRef& touch);
  void onScenePinchBegan();
  void onScenePinchChanged(double ratio, const platform::Point& offset);
  void onScenePinchEnded();

  // The character the gesture under way acts on, or null.
  const std::shared_ptr<MxBundle>& touchTarget() const { return targetBundle; }
  bool isPinching() const { return isMultitouchMoved; }
  bool isDraggingTouch() const { return isPointMoved; }

 private:
  // The character a touch hit: the owner of the part whose picture it touched.
  std::shared_ptr<MxBundle> hitBundle(const platform::TouchRef& touch) const;

  TouchEditingHost& host_;
  Logger logger_ = Logger::getLogger("Editor");
  bool isPointBegan = false;
  bool isPointMoved = false;
  bool isPointRecognized = false;
  bool isMultitouchBegan = false;
  bool isMultitouchMoved = false;
  std::shared_ptr<MxBundle> preTargetBundle;
  std::shared_ptr<MxBundle> targetBundle;
  double beganGlobalX1 = 0;
  double beganGlobalY1 = 0;
  double beganGlobalX2 = 0;
  double beganGlobalY2 = 0;
  double _cx = 0;
  double _cy = 0;
  platform::Point _offset;
  platform::Point _localLocation;
  double _d1X = std::numeric_limits<double>::quiet_NaN();
  double _d1Y = std::numeric_limits<double>::quiet_NaN();
  double _d2X = std::numeric_limits<double>::quiet_NaN();
  double _d2Y = std::numeric_limits<double>::quiet_NaN();
  double _ignoreDragDist = 40.0;
};

}  // namespace tarvine
