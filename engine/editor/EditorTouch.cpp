// Editor: the film objects' event hooks, the scene's touch state machine,
// tap selection, and dragging and pinching the selected character with the
// finished move written into the open step.

#include <cmath>

#include "engine/editor/Editor.h"
#include "engine/foundation/EventType.h"
#include "engine/foundation/MathUtil.h"
#include "engine/rig/Background.h"
#include "engine/rig/Image.h"
#include "engine/rig/MxBundle.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"
#include "engine/rig/MxPart.h"
#include "engine/rig/MxScene.h"
#include "platform/scene/Stage.h"
#include "platform/scene/TouchEvent.h"

namespace tarvine {

using platform::Value;

// Shared by all gestures: filled when a drag or pinch starts, read through sx() and sy() on each
// movement, and reset to identity at the end. Using it for something else in mid-gesture would
// change how far the finger moves things.
platform::Matrix Editor::HELPER_MATRIX;
// Scratch matrix for one pinch step; unlike HELPER_MATRIX it carries nothing from one event to the
// next.
platform::Matrix Editor::HELPER_MATRIX2;
platform::Point Editor::HELPER_POINT;
platform::Point Editor::HELPER_RESULT_POINT;

namespace {

double W() { return MxGlobal::sceneWidth; }
double H() { return MxGlobal::sceneHeight; }
double D() { return MxGlobal::sceneDepth; }
double floor4(double v) { return MathUtil::floor(v, 10000); }
double round1(double v) { return MathUtil::round(v, 10); }

// The on-screen scale of the shared matrix; a degenerate axis counts as 1 so
// that a finger movement never turns a position into NaN or infinity.
double axisScale(double a, double b) {
  // Length of the transformed axis, which stays right under rotation: a quarter turn at double
  // size has a = 0 and b = 2 and still yields 2.
  double s = std::sqrt(a * a + b * b);
  return s > 0 && std::isfinite(s) ? s : 1;
}
double sx() { return axisScale(Editor::HELPER_MATRIX.a, Editor::HELPER_MATRIX.b); }
double sy() { return axisScale(Editor::HELPER_MATRIX.c, Editor::HELPER_MATRIX.d); }

// The perspective factor used to move the shift into the position; a
// character drawn with no usable factor is moved without it.
double perspective(const MxBundle& character) {
  double s = character.cameraScale();
  return s > 0 && std::isfinite(s) ? s : 1;
}

}  // namespace

// Builds a statement without arguments, used as the search pattern for queryItems.
PlayScriptItemRef Editor::statement(const Text& object, const Text& fun, const Text& property) {
  auto item = std::make_shared<PlayScriptItem>();
  item->object = object;
  item->fun = fun;
  item->property = property;
  return item;
}

// ---------------------------------------------------------------------------
// A. Hooks.

void Editor::onRuntimeRegister(platform::Event& e) {
  Value data = e.data();
  // The background test must come before the MxBundle test: a background can be a bundle as well,
  // and would otherwise get the character hooks instead of the camera one.
  if (auto background = data.as<Background>()) {
    background->addEvent(EventType::TYPE_ZOOM, platform::Listener(platform::callable_mp(this, &Editor::onHookedCameraZoom)));
  } else if (auto character = data.as<MxBundle>()) {
    character->addEvent(EventType::TYPE_FACING,
                        platform::Listener(platform::callable_mp(this, &Editor::onHookedBundleFacing)));
    character->addEvent(EventType::TYPE_ZOOM, platform::Listener(platform::callable_mp(this, &Editor::onHookedBundleZoom)));
    character->addEvent(EventType::TYPE_SCALE,
                        platform::Listener(platform::callable_mp(this, &Editor::onHookedBundleScale)));
  } else if (auto s = data.as<MxScene>()) {
    if (s->display()) {
      s->display()->addEventListener(platform::TouchEvent::TOUCH, platform::callable_mp(this, &Editor::onSceneTouch));
    }
    s->addEvent(EventType::TYPE_ZOOM, platform::Listener(platform::callable_mp(this, &Editor::onHookedCameraZoom)));
  }
}

void Editor::onHookedCameraZoom(platform::Event&) { onCameraMoved(); }

void Editor::onHookedBundleFacing(platform::Event& e) { onBundleFacing(e); }

void Editor::onHookedBundleZoom(platform::Event& e) {
  // A zoom event is recorded exactly like a finished drag, so onBundlePanEnd must also cope with a
  // character that is not selected yet.
  if (auto character = e.data().as<MxBundle>()) onBundlePanEnd(character);
}

void Editor::onHookedBundleScale(platform::Event& e) {
  if (auto character = e.data().as<MxBundle>()) onBundleScale(character);
}

// ---------------------------------------------------------------------------
// B. The touch state machine.

std::shared_ptr<MxBundle> Editor::hitBundle(const platform::TouchRef& touch) const {
  // Climbs from the touched image to its part and on to the part's parent. A miss at any step
  // gives null, which the touch code treats as a touch on the scene.
  if (!touch) return nullptr;
  auto image = std::dynamic_pointer_cast<Image>(touch->target());
  if (!image) return nullptr;
  auto part = std::dynamic_pointer_cast<MxPart>(image->owner());
  if (!part) return nullptr;
  return std::dynamic_pointer_cast<MxBundle>(part->parent());
}

// Turns raw touches into taps, drags and pinches. One finger runs the isPoint flags, two or more
// run the isMultitouch flags using the first two touches, and targetBundle decides whether the
// character or the camera receives the gesture. The Began, Changed and Ended handlers rely on
// being called in that order, since the first prepares the shared matrix and the last resets it.
void Editor::onSceneTouch(platform::Event& event) {
  auto* touchEvent = dynamic_cast<platform::TouchEvent*>(&event);
  auto s = scene();
  if (!touchEvent || !s || !s->display()) return;
  auto touches = touchEvent->getTouches(s->display().get());
  auto selectedNow = selected();
  if (touches.size() == 1) {
    isMultitouchBegan = false;
    const auto& touch = touches[0];
    logger_.debug("PointTouch", touch->phaseName());
    switch (touch->phase()) {
      case platform::TouchPhase::Began: {
        // The touch counts as a tap until it moves beyond the drag distance.
        isPointBegan = isPointRecognized = true;
        isPointMoved = false;
        targetBundle = nullptr;
        preTargetBundle = nullptr;
        beganGlobalX1 = touch->globalX();
        beganGlobalY1 = touch->globalY();
        auto hit = hitBundle(touch);
        if (hit && hit->exists() && !std::dynamic_pointer_cast<Background>(hit)) {
          // Any existing character under the finger can be selected by a tap, but only the one
          // already selected becomes the drag target. Dragging an unselected character therefore
          // moves the camera.
          preTargetBundle = hit;
          if (selectedNow == hit) targetBundle = hit;
        }
        break;
      }
      case platform::TouchPhase::Moved: {
        // Movement without a recorded start has no origin to measure from.
        if (!isPointBegan) break;
        if (isPointMoved) {
          isPointRecognized = false;
          if (targetBundle) {
            onBundlePanChanged(touch, targetBundle);
          } else {
            onSceneChanged(touch);
          }
        } else if (std::abs(touch->globalX() - beganGlobalX1) > _ignoreDragDist ||
                   std::abs(touch->globalY() - beganGlobalY1) > _ignoreDragDist) {
          isPointMoved = true;
          if (targetBundle) {
            onBundlePanBegan(touch, targetBundle);
          } else {
            onSceneBegan(touch);
          }
        }
        break;
      }
      case platform::TouchPhase::Ended: {
        if (!isPointBegan) break;
        if (isPointMoved) {
          if (targetBundle) {
            onBundlePanEnded(touch, targetBundle);
          } else {
            onSceneEnded(touch);
          }
        } else if (isPointRecognized) {
          // No drag started, so this is a tap on a character or on the scene.
          if (preTargetBundle) {
            targetBundle = preTargetBundle;
            onBundleRecognized(touch, targetBundle);
          } else {
            onSceneRecognized(touch);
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
  // With no touches on the scene there is nothing to do.
  if (touches.size() < 2) return;
  const auto& first = touches[0];
  const auto& second = touches[1];
  if (!first || !second) return;
  logger_.debug("Multitouch", first->phaseName(), second->phaseName());
  // A second finger ends any tap or drag reading of the first. isPointBegan is left set, so a
  // finger that remains after the pinch can start a drag once it passes the distance limit, but
  // lifting it does not count as a tap.
  isPointMoved = false;
  isPointRecognized = false;
  using platform::TouchPhase;
  bool ended = first->phase() == TouchPhase::Ended || second->phase() == TouchPhase::Ended;
  bool began = first->phase() == TouchPhase::Began || second->phase() == TouchPhase::Began;
  bool moved = first->phase() == TouchPhase::Moved || second->phase() == TouchPhase::Moved;
  // Lifting is tested before landing, so an event holding both closes the running pinch first.
  if (isMultitouchBegan && ended) {
    // Set only after a Began handler has run, so fingers that touched without pinching cause no
    // Ended call.
    if (isMultitouchMoved) {
      if (targetBundle) {
        onBundlePinchEnded(targetBundle);
      } else {
        onScenePinchEnded();
      }
    }
    isMultitouchBegan = isMultitouchMoved = false;
    const auto& lifted = first->phase() == TouchPhase::Ended ? first : second;
    // The target is kept only if the lifted finger was on it; otherwise a drag by the remaining
    // finger goes to the camera.
    if (hitBundle(lifted) != targetBundle) targetBundle = nullptr;
  } else if (began) {
    isMultitouchBegan = true;
    isMultitouchMoved = false;
    targetBundle = nullptr;
    // Starting distance between the fingers, the base for the first ratio.
    _d1X = first->globalX() - second->globalX();
    _d1Y = first->globalY() - second->globalY();
    beganGlobalX1 = first->globalX();
    beganGlobalY1 = first->globalY();
    beganGlobalX2 = second->globalX();
    beganGlobalY2 = second->globalY();
    auto hit1 = hitBundle(first);
    auto hit2 = hitBundle(second);
    // One finger on the selected character is enough to pinch it; otherwise the pinch works the
    // camera.
    if (hit1 && hit1 == selectedNow) {
      targetBundle = hit1;
    } else if (hit2 && hit2 == selectedNow) {
      targetBundle = hit2;
    }
  } else if (isMultitouchBegan && moved) {
    _d2X = first->globalX() - second->globalX();
    _d2Y = first->globalY() - second->globalY();
    // The base is replaced on each event, so the ratio covers one step and not the whole pinch:
    // distances 100, 110 and 121 give 1.1 twice.
    double before = std::sqrt(_d1X * _d1X + _d1Y * _d1Y);
    double now = std::sqrt(_d2X * _d2X + _d2Y * _d2Y);
    // Fingers that came down on one point have no distance to compare with.
    double ratio = before > 0 ? now / before : 1;
    _d1X = _d2X;
    _d1Y = _d2Y;
    double cx = (first->globalX() + second->globalX()) * 0.5;
    double cy = (first->globalY() + second->globalY()) * 0.5;
    if (!isMultitouchMoved) {
      // Small jitter does not start a pinch: from 200 to 200.3 is 1.0015 and is ignored, 200 to
      // 201 is 1.005 and starts it. Once started, movement of the midpoint is applied even if the
      // distance stays the same.
      if (ratio > 1.002 || ratio < 0.998) {
        isMultitouchMoved = true;
        if (targetBundle) {
          onBundlePinchBegan(targetBundle);
        } else {
          onScenePinchBegan();
        }
        // Storing the midpoint here makes the next event's offset cover just the movement since
        // the pinch started.
        _cx = cx;
        _cy = cy;
      }
    } else {
      _offset.x = cx - _cx;
      _offset.y = cy - _cy;
      _cx = cx;
      _cy = cy;
      if (!targetBundle) {
        onScenePinchChanged(ratio, _offset);
      } else {
        // The handler scales about a point in the character's own coordinates, so the midpoint is
        // converted; without a display it is used as it is.
        _localLocation = targetBundle->display() ? targetBundle->display()->globalToLocal(platform::Point(cx, cy))
                                                 : platform::Point(cx, cy);
        onBundlePinchChanged(targetBundle, _localLocation, ratio, _offset);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// C. Tap selection.

void Editor::onBundleRecognized(const platform::TouchRef& touch, const std::shared_ptr<MxBundle>& character) {
  // A second tap on a character selected by touch unselects it. If it was selected in another way,
  // the tap turns that into a touch selection instead.
  if (selected() == character && _selectedState == SELECTED_STATE_TOUCH) {
    setSelected(nullptr);
    dispatchEditorNotify(Value::map({{"type", Value(NOTIFY_TYPE_UNSELECTED_TOUCH)}, {"touch", Value(touch)}}));
  } else {
    setSelected(character);
    _selectedState = SELECTED_STATE_TOUCH;
    notifyEditor(NOTIFY_TYPE_SELECTED_TOUCH, Value(character));
  }
}

void Editor::onSceneRecognized(const platform::TouchRef& touch) {
  setSelected(nullptr);
  dispatchEditorNotify(Value::map({{"type", Value(NOTIFY_TYPE_UNSELECTED_TOUCH)}, {"touch", Value(touch)}}));
}

// ---------------------------------------------------------------------------
// D. Moving and scaling the selected character.

platform::Matrix& Editor::getTransformationMatrixToRoot(const platform::DisplayObject* object,
                                                        platform::Matrix& matrix, bool includeSelf) {
  matrix.identity();
  if (!object) return matrix;
  // Without the object's own matrix the result describes the space its x and y are measured in,
  // which is what a drag needs.
  if (includeSelf) matrix.concat(object->transformationMatrix());
  // Matrices are joined from the inside out and the stage is left out: parents scaled by 2 and 0.5
  // give 1 in total.
  for (auto* p = object->parent(); p && !dynamic_cast<const platform::Stage*>(p); p = p->parent()) {
    matrix.concat(p->transformationMatrix());
  }
  return matrix;
}

void Editor::onBundlePanBegan(const platform::TouchRef&, const std::shared_ptr<MxBundle>& character) {
  onBundlePinchBegan(character);
}

// Moves the perspective shift into the position so that finger steps can be added directly;
// endDrag takes it out again. With the center at 500, x at 300 and a factor of 0.5, x becomes 300
// + 200 * 0.5 = 400. Each start needs its matching end, or the shift stays in the position and
// isDragging stays set.
void Editor::onBundlePinchBegan(const std::shared_ptr<MxBundle>& character) {
  getTransformationMatrixToRoot(character->display().get(), HELPER_MATRIX, false);
  double s = perspective(*character);
  const MxPoint& center = _camera->center();
  character->setX(character->x() + (center.x - character->x()) * (1 - s));
  character->setY(character->y() + (center.y - character->y()) * (1 - s));
  character->isDragging = true;
}

void Editor::onBundlePanChanged(const platform::TouchRef& touch, const std::shared_ptr<MxBundle>& character) {
  // Finger movement is divided by the on-screen scale: 20 across at scale 2 moves the character by
  // 10.
  character->setX(character->x() + (touch->globalX() - touch->previousGlobalX()) / sx());
  character->setY(character->y() + (touch->globalY() - touch->previousGlobalY()) / sy());
}

void Editor::onBundlePinchChanged(const std::shared_ptr<MxBundle>& character, const platform::Point& l, double r,
                                  const platform::Point& o) {
  // Builds a scaling by r about l, taking a point p to l + (p - l) * r. With l at 10 and r at 1.1,
  // 0 goes to -1. The transformed point is added to the position below, on top of the movement of
  // the midpoint.
  HELPER_MATRIX2.identity();
  HELPER_MATRIX2.translate(-l.x, -l.y);
  HELPER_MATRIX2.scale(r, r);
  HELPER_MATRIX2.translate(l.x, l.y);
  HELPER_RESULT_POINT = HELPER_MATRIX2.transformPoint(HELPER_POINT);
  character->setX(character->x() + o.x / sx());
  character->setY(character->y() + o.y / sy());
  character->setX(character->x() + HELPER_RESULT_POINT.x);
  character->setY(character->y() + HELPER_RESULT_POINT.y);
  // Because r covers one event, multiplying the current scale each time adds up to the whole
  // pinch.
  character->scaleTo(character->scale() * r, 0, 0);
}

// Takes the perspective shift back out of the position (the inverse of the start).
static void endDrag(const MxCamera& camera, MxBundle& character) {
  Editor::HELPER_MATRIX.identity();
  double s = perspective(character);
  const MxPoint& center = camera.center();
  // Continuing the example of the start, x 400 with center 500 and factor 0.5 gives 400 - (100 /
  // 0.5 - 100) = 300. This undoes the start exactly only while the center and the factor are the
  // same as they were then.
  character.setX(character.x() - ((center.x - character.x()) / s - (center.x - character.x())));
  character.setY(character.y() - ((center.y - character.y()) / s - (center.y - character.y())));
  character.isDragging = false;
}

void Editor::onBundlePanEnded(const platform::TouchRef&, const std::shared_ptr<MxBundle>& character) {
  endDrag(*_camera, *character);
  // Hides a clone that belongs to another character. A dragged clone is not its own owner, so it
  // is hidden here too; its position can still be read below.
  if (_selectedClone && _selectedClone->exists() &&
      _selectedClone->getConstraintValue("cloneOwner").as<MxBundle>() != character) {
    _selectedClone->setExists(false);
  }
  // Equal id and alias mark a clone, whose drop moves its owner's start; for other characters the
  // drop itself is recorded.
  if (character->id() && character->id() == character->alias()) {
    onBundleClonePanEnd(character);
  } else {
    onBundlePanEnd(character);
  }
}

// The shift must be out of the position before anything is recorded. The scale is handled before
// the move because onBundlePanEnd may set the character back to the scale of its start record.
void Editor::onBundlePinchEnded(const std::shared_ptr<MxBundle>& character) {
  endDrag(*_camera, *character);
  onBundleScale(character);
  onBundlePanEnd(character);
}

// ---------------------------------------------------------------------------
// E. Writing a finished move into the open step.

void Editor::onBundlePanEnd(const std::shared_ptr<MxBundle>& character) {
  if (!character) return;
  // The zoom hook can bring a character here that was not selected by touch, so the selection is
  // brought in line first.
  if (selected() != character || _selectedState != SELECTED_STATE_TOUCH) {
    setSelected(character);
    _selectedState = SELECTED_STATE_TOUCH;
    notifyEditor(NOTIFY_TYPE_SELECTED_TOUCH, Value(character));
  }
  Text alias = character->alias();
  auto pattern = statement(alias, std::string("play"));
  auto plays = _execStackTem.queryItems(pattern.get());
  PlayScriptItemRef play;
  AnimInfoRef action;
  // Searches from the back for the latest play with a final action. Unlike the search for the
  // clone, it accepts actions that do not move the character.
  for (auto it = plays->rbegin(); it != plays->rend(); ++it) {
    auto a = mAssetManager->getAnimInfo((*it)->arg().at(0).toString());
    if (a && a->finality) {
      play = *it;
      action = a;
      break;
    }
  }
  auto r = _execStepItemInfoTem->getBundleInfoByAlias(currentSceneAlias(), alias);
  // Without a final action, or without a start record to write the move
  // against, the drop is the character's new place (written when it has a record).
  if (!play || !r) {
    onBundleMoved(character);
    return;
  }
  Value args = play->arg();
  // For a movable action the drop is where the walk ends: the target is rewritten and the start
  // record keeps its place.
  if (action->isMovable()) {
    Value target = args.at(2);
    if (!target.isMap()) {
      target = Value::map();
      while (args.length() < 3) args.push(Value(nullptr));
      args.setAt(2, target);
    }
    target.set("x", Value(floor4(character->x() / W())));
    target.set("y", Value(floor4(character->y() / H())));
    target.set("z", Value(floor4(character->z() / D())));
    play->delay = 0.1;
    // The snapshot must be taken while the character still stands at the drop, since the next
    // lines put it back at its start for the replay.
    updateBundleSnapshot(character);
    character->setX(round1(r->x * W()));
    character->setY(round1(r->y * H()));
    character->setZ(round1(r->z * D()));
    character->setScale(r->scale);
    // A following camera ends the step shifted by the whole walk, so its snapshot is worked out
    // from start and target as in moveBundleA.
    if (_camera->target() == character) {
      putCameraBack();
      double dx = round1((target.get("x").toNumber() - r->x) * W());
      double dy = round1((target.get("y").toNumber() - r->y) * H());
      double dz = round1((target.get("z").toNumber() - r->z) * D());
      auto& snap = *_execStepItemSnapshotInfoTem->snapshotCamera;
      snap.alias = _camera->alias();
      snap.x = floor4((_camera->x() + dx) / W());
      snap.y = floor4((_camera->y() + dy) / H());
      snap.z = floor4((_camera->z() - dz) / D());
      snap.focal = _camera->focal();
      snap.speed = _camera->speed();
      _execStepItemSnapshotInfoTem->status = StepItemInfo::STATUS_UPDATED;
    }
  } else {
    // An action that stays in place has no target, so the drop changes the start itself. The
    // snapshot again comes first, before the position is corrected.
    updateBundleSnapshot(character);
    if (!action->looped) {
      // An action that does not loop may end away from where it began, so its offset is taken off
      // to find the start: a drop at 400 with an offset of 50 starts at 350.
      MxPoint offset = character->calcAnimOffset(action);
      character->setX(character->x() - offset.x);
      character->setY(character->y() - offset.y);
    }
    r->x = floor4(character->x() / W());
    r->y = floor4(character->y() / H());
    r->z = floor4(character->z() / D());
  }
  Value target = args.at(2).isUndefined() ? Value(nullptr) : args.at(2);
  Value holds = args.at(3).isArray() ? args.at(3) : Value(nullptr);
  // The delay returned by the replay is stored in the statement, replacing any earlier value.
  play->delay = character->play(args.at(0).toString(), args.at(1).toInt32(), target, std::nullopt, holds, 0.1);
  Value recorded = args;
  // If another action follows, the snapshot records that one with no target, while the play
  // statement keeps its own action.
  if (action->next && !action->next->empty() && action->next != action->id) {
    recorded = Value::array({Value(*action->next), args.at(1), Value(nullptr), args.at(3)});
  }
  updateBundleSnapshotAnim(character, recorded, action->finality);
  _execStepItemInfoTem->status = StepItemInfo::STATUS_UPDATED;
  edited();
  // The clone is hidden, not removed, so showCloneBundle can find it by alias and use it again.
  if (action->isMovable() && character->id()) {
    if (auto clone = sceneBundle(Text(*character->id() + "_clone"))) clone->setExists(false);
  }
}

}  // namespace tarvine
