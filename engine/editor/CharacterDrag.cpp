#include "engine/editor/CharacterDrag.h"

#include <cmath>

#include "engine/assets/AssetManager.h"
#include "engine/editor/Editor.h"
#include "engine/editor/OpenStep.h"
#include "engine/foundation/EventType.h"
#include "engine/foundation/MxPoint.h"
#include "engine/model/AnimInfo.h"
#include "engine/rig/MxBundle.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"
#include "engine/rig/MxScene.h"
#include "engine/rig/StagePosition.h"

namespace tarvine {

using platform::Value;

namespace {

constexpr const char* kCloneOwner = "cloneOwner";
constexpr const char* kCloneSuffix = "_clone";
constexpr double kCloneAlpha = 0.7;

constexpr auto W = &StagePosition::width;
constexpr auto H = &StagePosition::height;
constexpr auto D = &StagePosition::depth;

// The on-screen scale of the shared matrix; a degenerate axis counts as 1 so
// that a finger movement never turns a position into NaN or infinity.
double axisScale(double a, double b) {
  double s = std::sqrt(a * a + b * b);
  return s > 0 && std::isfinite(s) ? s : 1;
}
double sx() {
  return axisScale(Editor::HELPER_MATRIX.a, Editor::HELPER_MATRIX.b);
}
double sy() {
  return axisScale(Editor::HELPER_MATRIX.c, Editor::HELPER_MATRIX.d);
}

// The perspective factor used to move the shift into the position; a
// character drawn with no usable factor is moved without it.
double perspective(const MxBundle& character) {
  double s = character.cameraScale();
  return s > 0 && std::isfinite(s) ? s : 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// A. Dragging and pinching the selected character.

void CharacterDrag::onBundlePanBegan(const platform::TouchRef&, const std::shared_ptr<MxBundle>& character) {
  host_.onBundlePinchBegan(character);
}

void CharacterDrag::onBundlePinchBegan(const std::shared_ptr<MxBundle>& character) {
  const std::shared_ptr<MxCamera> camera = host_.editCamera();
  host_.getTransformationMatrixToRoot(character->display().get(), Editor::HELPER_MATRIX, false);
  double s = perspective(*character);
  const MxPoint& center = camera->center();
  character->setX(character->x() + (center.x - character->x()) * (1 - s));
  character->setY(character->y() + (center.y - character->y()) * (1 - s));
  character->isDragging = true;
}

void CharacterDrag::onBundlePanChanged(const platform::TouchRef& touch,
                                       const std::shared_ptr<MxBundle>& character) {
  character->setX(character->x() + (touch->globalX() - touch->previousGlobalX()) / sx());
  character->setY(character->y() + (touch->globalY() - touch->previousGlobalY()) / sy());
}

void CharacterDrag::onBundlePinchChanged(const std::shared_ptr<MxBundle>& character, const platform::Point& l,
                                         double r, const platform::Point& o) {
  Editor::HELPER_MATRIX2.identity();
  Editor::HELPER_MATRIX2.translate(-l.x, -l.y);
  Editor::HELPER_MATRIX2.scale(r, r);
  Editor::HELPER_MATRIX2.translate(l.x, l.y);
  Editor::HELPER_RESULT_POINT = Editor::HELPER_MATRIX2.transformPoint(Editor::HELPER_POINT);
  character->setX(character->x() + o.x / sx());
  character->setY(character->y() + o.y / sy());
  character->setX(character->x() + Editor::HELPER_RESULT_POINT.x);
  character->setY(character->y() + Editor::HELPER_RESULT_POINT.y);
  character->scaleTo(character->scale() * r, 0, 0);
}

// Takes the perspective shift back out of the position (the inverse of the start).
static void endDrag(const MxCamera& camera, MxBundle& character) {
  Editor::HELPER_MATRIX.identity();
  double s = perspective(character);
  const MxPoint& center = camera.center();
  character.setX(character.x() - ((center.x - character.x()) / s - (center.x - character.x())));
  character.setY(character.y() - ((center.y - character.y()) / s - (center.y - character.y())));
  character.isDragging = false;
}

void CharacterDrag::onBundlePanEnded(const platform::TouchRef&, const std::shared_ptr<MxBundle>& character) {
  endDrag(*host_.editCamera(), *character);
  if (host_.selectedClone() && host_.selectedClone()->exists() &&
      host_.selectedClone()->getConstraintValue("cloneOwner").as<MxBundle>() != character) {
    host_.selectedClone()->setExists(false);
  }
  if (character->id() && character->id() == character->alias()) {
    host_.onBundleClonePanEnd(character);
  } else {
    host_.onBundlePanEnd(character);
  }
}

void CharacterDrag::onBundlePinchEnded(const std::shared_ptr<MxBundle>& character) {
  endDrag(*host_.editCamera(), *character);
  host_.onBundleScale(character);
  host_.onBundlePanEnd(character);
}

// ---------------------------------------------------------------------------
// B. Writing a finished move into the open step.

void CharacterDrag::onBundlePanEnd(const std::shared_ptr<MxBundle>& character) {
  const std::shared_ptr<MxCamera> camera = host_.editCamera();
  if (!character) return;
  if (host_.currentSelection() != character || host_.selectedState() != Editor::SELECTED_STATE_TOUCH) {
    host_.select(character);
    host_.setSelectedState(Editor::SELECTED_STATE_TOUCH);
    host_.notifyEditor(Editor::NOTIFY_TYPE_SELECTED_TOUCH, Value(character));
  }
  Text alias = character->alias();
  auto pattern = OpenStep::statement(alias, std::string("play"));
  auto plays = openStep_.statements().queryItems(pattern.get());
  PlayScriptItemRef play;
  AnimInfoRef action;
  for (auto it = plays->rbegin(); it != plays->rend(); ++it) {
    auto a = host_.editAssets()->getAnimInfo((*it)->arg().at(0).toString());
    if (a && a->finality) {
      play = *it;
      action = a;
      break;
    }
  }
  auto r = openStep_.startRecordOf(alias);
  // Without a final action, or without a start record to write the move
  // against, the drop is the character's new place (written when it has a record).
  if (!play || !r) {
    host_.onBundleMoved(character);
    return;
  }
  Value args = play->arg();
  if (action->isMovable()) {
    Value target = args.at(2);
    if (!target.isMap()) {
      target = Value::map();
      while (args.length() < 3) args.push(Value(nullptr));
      args.setAt(2, target);
    }
    target.set("x", Value(StagePosition::toFactor(character->x(), W())));
    target.set("y", Value(StagePosition::toFactor(character->y(), H())));
    target.set("z", Value(StagePosition::toFactor(character->z(), D())));
    play->delay = 0.1;
    host_.updateBundleSnapshot(character);
    character->setX(StagePosition::toPixels(r->x, W()));
    character->setY(StagePosition::toPixels(r->y, H()));
    character->setZ(StagePosition::toPixels(r->z, D()));
    character->setScale(r->scale);
    if (camera->target() == character) cameraFollowsWalk(target, *r);
  } else {
    host_.updateBundleSnapshot(character);
    if (!action->looped) {
      MxPoint offset = character->calcAnimOffset(action);
      character->setX(character->x() - offset.x);
      character->setY(character->y() - offset.y);
    }
    r->x = StagePosition::toFactor(character->x(), W());
    r->y = StagePosition::toFactor(character->y(), H());
    r->z = StagePosition::toFactor(character->z(), D());
  }
  Value target = args.at(2).isUndefined() ? Value(nullptr) : args.at(2);
  Value holds = args.at(3).isArray() ? args.at(3) : Value(nullptr);
  play->delay =
      character->play(args.at(0).toString(), args.at(1).toInt32(), target, std::nullopt, holds, 0.1);
  Value recorded = args;
  if (action->next && !action->next->empty() && action->next != action->id) {
    recorded = Value::array({Value(*action->next), args.at(1), Value(nullptr), args.at(3)});
  }
  host_.updateBundleSnapshotAnim(character, recorded, action->finality);
  openStep_.markUpdated();
  host_.edited();
  if (action->isMovable() && character->id()) {
    if (auto clone = host_.sceneBundle(Text(*character->id() + "_clone"))) clone->setExists(false);
  }
}

// ---------------------------------------------------------------------------
// C. The drag clone.

// The last "play" statement of the alias in the open step whose action is
// movable (and, when asked, has a target).
static PlayScriptItemRef lastMovablePlay(const ScriptItems& items, const AssetManager& assets,
                                         const PlayScriptItemRef& pattern, bool withTarget,
                                         AnimInfoRef& action) {
  auto plays = items.queryItems(pattern.get());
  for (auto it = plays->rbegin(); it != plays->rend(); ++it) {
    auto a = assets.getAnimInfo((*it)->arg().at(0).toString());
    if (!a || !a->isMovable()) continue;
    if (withTarget && (*it)->arg().at(2).isNullish()) continue;
    action = a;
    return *it;
  }
  return nullptr;
}

// The camera follows the walking character: it goes back to where the step
// starts it, and the step's camera snapshot is where it ends up once the walk
// from the record's start (r) reaches its target.
void CharacterDrag::cameraFollowsWalk(const Value& target, const StepBundleInfo& r) {
  const std::shared_ptr<MxCamera> camera = host_.editCamera();
  openStep_.putCameraBack();
  double dx = StagePosition::toPixels(target.get("x").toNumber() - r.x, W());
  double dy = StagePosition::toPixels(target.get("y").toNumber() - r.y, H());
  double dz = StagePosition::toPixels(target.get("z").toNumber() - r.z, D());
  auto& snap = *openStep_.endRecord()->snapshotCamera;
  snap.alias = camera->alias();
  snap.x = StagePosition::toFactor(camera->x() + dx, W());
  snap.y = StagePosition::toFactor(camera->y() + dy, H());
  snap.z = StagePosition::toFactor(camera->z() - dz, D());
  snap.focal = camera->focal();
  snap.speed = camera->speed();
  openStep_.markEndUpdated();
}

void CharacterDrag::showCloneBundle(const std::shared_ptr<MxBundle>& character) {
  auto s = host_.editScene();
  if (!character || !s || !character->id()) return;
  std::string cloneAlias = *character->id() + kCloneSuffix;
  auto clone = host_.sceneBundle(Text(cloneAlias));
  if (clone && clone->exists()) return;
  AnimInfoRef action;
  auto play = lastMovablePlay(openStep_.statements(), *host_.editAssets(),
                              OpenStep::statement(character->alias(), std::string("play")), false, action);
  if (!play) return;
  Value args = play->arg();
  if (args.at(2).isNullish()) {
    host_.notifyEditor(Editor::NOTIFY_TYPE_CLONE_SELECTED, Value(character));
    return;
  }
  if (auto r = openStep_.startRecordOf(character->alias())) {
    double x0 = StagePosition::toPixels(r->x, W()), y0 = StagePosition::toPixels(r->y, H()),
           z0 = StagePosition::toPixels(r->z, D());
    if (std::abs(z0 - character->z()) > 0.0001) z0 += 0.001;
    if (clone) {
      clone->setX(x0);
      clone->setY(y0);
      clone->setZ(z0);
      clone->setScale(character->scale());
      clone->setExists(true);
      clone->setCameraScale(1);
      clone->setConstraintValue(kCloneOwner, Value(character));
    } else {
      clone = s->addBundle(Value(*character->id()), StagePosition::toFactor(x0, W()),
                           StagePosition::toFactor(y0, H()), StagePosition::toFactor(z0, D()),
                           character->scale());
      if (clone) {
        clone->setCameraScale(1);
        clone->setAlias(cloneAlias);
        // The id names the clone without rebuilding it from a record (there is none).
        clone->MxObject::setId(Text(cloneAlias));
        clone->setAlpha(kCloneAlpha);
        clone->setConstraintValue(kCloneOwner, Value(character));
        clone->addEvent(EventType::TYPE_ZOOM, host_.cloneZoomHook());
      }
    }
    if (clone) {
      clone->facing(static_cast<int>(character->f()));
      host_.setSelectedClone(clone);
    }
  }
  character->play(args.at(0).toString(), args.at(1).toInt32(), Value(nullptr), std::nullopt, args.at(3), 0);
  host_.notifyEditor(Editor::NOTIFY_TYPE_CLONE_SELECTED, Value(character));
}

void CharacterDrag::onBundleClonePanEnd(const std::shared_ptr<MxBundle>& clone) {
  if (!clone) return;
  MxPoint point(clone->x(), clone->y(), clone->z());
  if (auto owner = clone->getConstraintValue(kCloneOwner).as<MxBundle>()) {
    clone->setExists(false);
    host_.moveBundleA(owner, point);
  }
}

void CharacterDrag::moveBundleA(const std::shared_ptr<MxBundle>& character, const MxPoint& point) {
  const std::shared_ptr<MxCamera> camera = host_.editCamera();
  if (!character) return;
  AnimInfoRef action;
  auto play = lastMovablePlay(openStep_.statements(), *host_.editAssets(),
                              OpenStep::statement(character->alias(), std::string("play")), true, action);
  if (!play) return;
  auto r = openStep_.startRecordOf(character->alias());
  if (!r) return;
  r->x = StagePosition::toFactor(point.x, W());
  r->y = StagePosition::toFactor(point.y, H());
  r->z = StagePosition::toFactor(point.z, D());
  character->setX(point.x);
  character->setY(point.y);
  character->setZ(point.z);
  character->setCameraScale(1);
  Value args = play->arg();
  Value target = args.at(2);
  if (camera->target() == character) cameraFollowsWalk(target, *r);
  play->delay =
      character->play(args.at(0).toString(), args.at(1).toInt32(), target, std::nullopt, args.at(3), 0);
  if (action->next && !action->next->empty() && action->next != action->id) {
    host_.updateBundleSnapshotAnim(
        character, Value::array({Value(*action->next), args.at(1), Value(nullptr), args.at(3)}),
        action->finality);
  }
  openStep_.markUpdated();
  host_.edited();
}

}  // namespace tarvine
