/*
 * Follows one or two fingers across touch events, sorts them into taps, drags and pinches, and
 * carries out the tap selection and the camera movement. A gesture with a target character is
 * reported to the host for that character, one without a target for the scene. Scene gestures
 * share one matrix: beginning fills it, each change divides by its scale, and ending resets it, so
 * the three must run in that order.
 */
#include "engine/editor/TouchEditing.h"

#include <cmath>

#include "engine/editor/Editor.h"
#include "engine/rig/Background.h"
#include "engine/rig/Image.h"
#include "engine/rig/MxBundle.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxPart.h"
#include "engine/rig/MxScene.h"
#include "platform/scene/TouchEvent.h"

namespace tarvine {

using platform::Value;

namespace {

// The on-screen scale of the shared matrix; a degenerate axis counts as 1 so
// that a finger movement never turns a position into NaN or infinity.
double axisScale(double a, double b) {
  // This is the length of one matrix axis: 3 and 4 give 5, so 10 pixels of finger movement become
  // 2 units.
  double s = std::sqrt(a * a + b * b);
  return s > 0 && std::isfinite(s) ? s : 1;
}

// The camera's z changes by this much per pinch event, however large the ratio is.
constexpr double kZoomStep = 0.4;

}  // namespace

// ---------------------------------------------------------------------------
// A. The touch state machine.

std::shared_ptr<MxBundle> TouchEditing::hitBundle(const platform::TouchRef& touch) const {
  // A hit needs the whole chain from touched image to owning part to bundle; a break anywhere
  // gives null.
  if (!touch) return nullptr;
  auto image = std::dynamic_pointer_cast<Image>(touch->target());
  if (!image) return nullptr;
  auto part = std::dynamic_pointer_cast<MxPart>(image->owner());
  if (!part) return nullptr;
  return std::dynamic_pointer_cast<MxBundle>(part->parent());
}

void TouchEditing::onSceneTouch(platform::Event& event) {
  auto* touchEvent = dynamic_cast<platform::TouchEvent*>(&event);
  auto s = host_.editScene();
  if (!touchEvent || !s || !s->display()) return;
  auto touches = touchEvent->getTouches(s->display().get());
  auto selectedNow = host_.currentSelection();
  if (touches.size() == 1) {
    isMultitouchBegan = false;
    const auto& touch = touches[0];
    logger_.debug("PointTouch", touch->phaseName());
    switch (touch->phase()) {
      case platform::TouchPhase::Began: {
        isPointBegan = isPointRecognized = true;
        isPointMoved = false;
        targetBundle = nullptr;
        preTargetBundle = nullptr;
        beganGlobalX1 = touch->globalX();
        beganGlobalY1 = touch->globalY();
        auto hit = hitBundle(touch);
        // A tap and a drag have separate targets. Any character hit, backgrounds excepted, can be
        // selected by a tap, but only the one already selected can be dragged; a drag that starts
        // on another character moves the scene.
        if (hit && hit->exists() && !std::dynamic_pointer_cast<Background>(hit)) {
          preTargetBundle = hit;
          if (selectedNow == hit) targetBundle = hit;
        }
        break;
      }
      case platform::TouchPhase::Moved: {
        if (!isPointBegan) break;
        // Movement within _ignoreDragDist on both axes still counts as a tap. The event that
        // crosses it only announces the beginning, and changes follow from the next event on.
        if (isPointMoved) {
          isPointRecognized = false;
          if (targetBundle) {
            host_.onBundlePanChanged(touch, targetBundle);
          } else {
            host_.onSceneChanged(touch);
          }
        } else if (std::abs(touch->globalX() - beganGlobalX1) > _ignoreDragDist ||
                   std::abs(touch->globalY() - beganGlobalY1) > _ignoreDragDist) {
          isPointMoved = true;
          if (targetBundle) {
            host_.onBundlePanBegan(touch, targetBundle);
          } else {
            host_.onSceneBegan(touch);
          }
        }
        break;
      }
      case platform::TouchPhase::Ended: {
        if (!isPointBegan) break;
        if (isPointMoved) {
          if (targetBundle) {
            host_.onBundlePanEnded(touch, targetBundle);
          } else {
            host_.onSceneEnded(touch);
          }
        } else if (isPointRecognized) {
          if (preTargetBundle) {
            targetBundle = preTargetBundle;
            host_.onBundleRecognized(touch, targetBundle);
          } else {
            host_.onSceneRecognized(touch);
          }
        }
        isPointBegan = isPointMoved = isPointRecognized = false;
        targetBundle = nullptr;
        preTargetBundle = nullptr;
        break;
      }
      default:
        break;
    }
    return;
  }
  if (touches.size() < 2) return;
  const auto& first = touches[0];
  const auto& second = touches[1];
  if (!first || !second) return;
  logger_.debug("Multitouch", first->phaseName(), second->phaseName());
  // A second finger rules out a tap, so lifting the finger left over after a pinch selects
  // nothing.
  isPointMoved = false;
  isPointRecognized = false;
  using platform::TouchPhase;
  bool ended = first->phase() == TouchPhase::Ended || second->phase() == TouchPhase::Ended;
  bool began = first->phase() == TouchPhase::Began || second->phase() == TouchPhase::Began;
  bool moved = first->phase() == TouchPhase::Moved || second->phase() == TouchPhase::Moved;
  if (isMultitouchBegan && ended) {
    if (isMultitouchMoved) {
      if (targetBundle) {
        host_.onBundlePinchEnded(targetBundle);
      } else {
        host_.onScenePinchEnded();
      }
    }
    isMultitouchBegan = isMultitouchMoved = false;
    const auto& lifted = first->phase() == TouchPhase::Ended ? first : second;
    // The target outlives the pinch only if the lifted finger was on it; otherwise further
    // movement of the remaining finger goes to the scene. If both lift at once, the first one is
    // tested.
    if (hitBundle(lifted) != targetBundle) targetBundle = nullptr;
  } else if (began) {
    isMultitouchBegan = true;
    isMultitouchMoved = false;
    targetBundle = nullptr;
    _d1X = first->globalX() - second->globalX();
    _d1Y = first->globalY() - second->globalY();
    beganGlobalX1 = first->globalX();
    beganGlobalY1 = first->globalY();
    beganGlobalX2 = second->globalX();
    beganGlobalY2 = second->globalY();
    auto hit1 = hitBundle(first);
    auto hit2 = hitBundle(second);
    // The null test keeps a finger that hit nothing from matching an empty selection. If neither
    // finger is on the selected character, the pinch belongs to the scene.
    if (hit1 && hit1 == selectedNow) {
      targetBundle = hit1;
    } else if (hit2 && hit2 == selectedNow) {
      targetBundle = hit2;
    }
  } else if (isMultitouchBegan && moved) {
    _d2X = first->globalX() - second->globalX();
    _d2Y = first->globalY() - second->globalY();
    double before = std::sqrt(_d1X * _d1X + _d1Y * _d1Y);
    double now = std::sqrt(_d2X * _d2X + _d2Y * _d2Y);
    // Fingers that came down on one point have no distance to compare with.
    double ratio = before > 0 ? now / before : 1;
    // The stored distance is replaced at every event, so the ratio compares with the previous
    // event, not with the start: 100 to 103 gives 1.03, and holding at 103 then gives 1. A spread
    // that stays within 0.2 percent per event does not start a pinch.
    _d1X = _d2X;
    _d1Y = _d2Y;
    double cx = (first->globalX() + second->globalX()) * 0.5;
    double cy = (first->globalY() + second->globalY()) * 0.5;
    if (!isMultitouchMoved) {
      if (ratio > 1.002 || ratio < 0.998) {
        isMultitouchMoved = true;
        if (targetBundle) {
          host_.onBundlePinchBegan(targetBundle);
        } else {
          host_.onScenePinchBegan();
        }
        // Storing the centre now makes the first change measure its offset from here, not from
        // where the fingers came down.
        _cx = cx;
        _cy = cy;
      }
    } else {
      _offset.x = cx - _cx;
      _offset.y = cy - _cy;
      _cx = cx;
      _cy = cy;
      if (!targetBundle) {
        host_.onScenePinchChanged(ratio, _offset);
      } else {
        _localLocation = targetBundle->display()
                             ? targetBundle->display()->globalToLocal(platform::Point(cx, cy))
                             : platform::Point(cx, cy);
        host_.onBundlePinchChanged(targetBundle, _localLocation, ratio, _offset);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// B. Tap selection.

void TouchEditing::onBundleRecognized(const platform::TouchRef& touch,
                                      const std::shared_ptr<MxBundle>& character) {
  // A second tap unselects only a character that was selected by touch; one selected in another
  // way is selected again and marked as touched.
  if (host_.currentSelection() == character && host_.selectedState() == Editor::SELECTED_STATE_TOUCH) {
    host_.select(nullptr);
    host_.dispatchEditorNotify(
        Value::map({{"type", Value(Editor::NOTIFY_TYPE_UNSELECTED_TOUCH)}, {"touch", Value(touch)}}));
  } else {
    host_.select(character);
    host_.setSelectedState(Editor::SELECTED_STATE_TOUCH);
    host_.notifyEditor(Editor::NOTIFY_TYPE_SELECTED_TOUCH, Value(character));
  }
}

void TouchEditing::onSceneRecognized(const platform::TouchRef& touch) {
  host_.select(nullptr);
  host_.dispatchEditorNotify(
      Value::map({{"type", Value(Editor::NOTIFY_TYPE_UNSELECTED_TOUCH)}, {"touch", Value(touch)}}));
}

// ---------------------------------------------------------------------------
// C. Dragging and pinching the scene: the camera.

void TouchEditing::onSceneBegan(const platform::TouchRef&) {
  // A one-finger drag needs the same matrix as a pinch, so both begin alike.
  host_.onScenePinchBegan();
}

void TouchEditing::onScenePinchBegan() {
  // With no scene or no sprite the matrix stays identity, and one pixel moves the camera one unit.
  // Otherwise the sprite nearest the camera sets the scale.
  Editor::HELPER_MATRIX.identity();
  auto s = host_.editScene();
  if (!s) return;
  if (auto nearest = s->getClosestSpriteToCamera()) {
    host_.getTransformationMatrixToRoot(nearest->display().get(), Editor::HELPER_MATRIX, false);
  }
}

void TouchEditing::onSceneChanged(const platform::TouchRef& touch) {
  const std::shared_ptr<MxCamera> camera = host_.editCamera();
  double sx = axisScale(Editor::HELPER_MATRIX.a, Editor::HELPER_MATRIX.b),
         sy = axisScale(Editor::HELPER_MATRIX.c, Editor::HELPER_MATRIX.d);
  // The camera moves against the finger, so the stage appears to follow it. At scale 2, moving 10
  // to the right takes 5 off x.
  camera->setX(camera->x() - (touch->globalX() - touch->previousGlobalX()) / sx);
  camera->setY(camera->y() - (touch->globalY() - touch->previousGlobalY()) / sy);
}

void TouchEditing::onScenePinchChanged(double ratio, const platform::Point& offset) {
  const std::shared_ptr<MxCamera> camera = host_.editCamera();
  double sx = axisScale(Editor::HELPER_MATRIX.a, Editor::HELPER_MATRIX.b),
         sy = axisScale(Editor::HELPER_MATRIX.c, Editor::HELPER_MATRIX.d);
  camera->setX(camera->x() - offset.x / sx);
  camera->setY(camera->y() - offset.y / sy);
  // Spreading the fingers lowers z and closing them raises it. Between 0.998 and 1.002 z is left
  // alone, so two fingers moving in parallel only pan.
  if (ratio > 1.002) {
    camera->setZ(camera->z() - kZoomStep);
  } else if (ratio < 0.998) {
    camera->setZ(camera->z() + kZoomStep);
  }
}

void TouchEditing::onSceneEnded(const platform::TouchRef&) {
  host_.onScenePinchEnded();
}

void TouchEditing::onScenePinchEnded() {
  Editor::HELPER_MATRIX.identity();
  // The change handlers only move the camera; the move is reported here, once for a whole drag or
  // pinch.
  host_.onCameraMoved();
}

}  // namespace tarvine
