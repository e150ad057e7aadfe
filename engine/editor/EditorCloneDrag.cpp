// Editor: the drag clone, a half-transparent copy of a character standing at
// its start placement in the open step; dragging it sets where the character
// starts the walk it plays in the step.

#include <cmath>

#include "engine/assets/AssetManager.h"
#include "engine/editor/Editor.h"
#include "engine/foundation/EventType.h"
#include "engine/foundation/MathUtil.h"
#include "engine/rig/MxBundle.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"
#include "engine/rig/MxScene.h"

namespace tarvine {

using platform::Value;

namespace {

constexpr const char* kCloneOwner = "cloneOwner";
// Added to the character's id to form the clone's alias; onBundlePanEnd in EditorTouch.cpp repeats
// this literal to find the clone and hide it.
constexpr const char* kCloneSuffix = "_clone";
constexpr double kCloneAlpha = 0.7;

double W() { return MxGlobal::sceneWidth; }
double H() { return MxGlobal::sceneHeight; }
double D() { return MxGlobal::sceneDepth; }
// Applied to fractions of the scene size before they go into a record, while round1 is applied to
// positions and distances in scene units.
double floor4(double v) { return MathUtil::floor(v, 10000); }
double round1(double v) { return MathUtil::round(v, 10); }

}  // namespace

// The last "play" statement of the alias in the open step whose action is
// movable (and, when asked, has a target).
static PlayScriptItemRef lastMovablePlay(const ScriptItems& items, const AssetManager& assets,
                                         const PlayScriptItemRef& pattern, bool withTarget, AnimInfoRef& action) {
  // The plays are walked from the back, so the first one that passes the tests is the latest in
  // the step. The action is written only on a match; on a null return the caller's reference is as
  // it was.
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

void Editor::showCloneBundle(const std::shared_ptr<MxBundle>& character) {
  auto s = scene();
  if (!character || !s || !character->id()) return;
  std::string cloneAlias = *character->id() + kCloneSuffix;
  auto clone = sceneBundle(Text(cloneAlias));
  // A clone that is already showing keeps its place, so a repeated call does not undo a drag in
  // progress.
  if (clone && clone->exists()) return;
  AnimInfoRef action;
  auto play = lastMovablePlay(_execStackTem, *mAssetManager, statement(character->alias(), std::string("play")),
                              false, action);
  if (!play) return;
  Value args = play->arg();
  // A play with no target has no walk whose start could be moved, so the character is announced
  // without a clone.
  if (args.at(2).isNullish()) {
    notifyEditor(NOTIFY_TYPE_CLONE_SELECTED, Value(character));
    return;
  }
  if (auto r = _execStepItemInfoTem->getBundleInfoByAlias(currentSceneAlias(), character->alias())) {
    // The record holds fractions of the scene size and the clone needs scene units: x 0.25 in a
    // scene 1000 wide gives 250.
    double x0 = round1(r->x * W()), y0 = round1(r->y * H()), z0 = round1(r->z * D());
    // Depth is shifted a little only when the start differs from where the character stands now:
    // start 200 with the character at 300 gives 200.001, while equal depths stay equal.
    if (std::abs(z0 - character->z()) > 0.0001) z0 += 0.001;
    // A hidden clone from an earlier call is reused. Its alias, alpha and zoom listener were set
    // when it was created, so just the placement, scale, visibility and owner are renewed.
    if (clone) {
      clone->setX(x0);
      clone->setY(y0);
      clone->setZ(z0);
      clone->setScale(character->scale());
      clone->setExists(true);
      clone->setCameraScale(1);
      clone->setConstraintValue(kCloneOwner, Value(character));
    } else {
      // Unlike setX, setY and setZ above, addBundle is given fractions of the scene size, hence
      // the division.
      clone = s->addBundle(Value(*character->id()), floor4(x0 / W()), floor4(y0 / H()), floor4(z0 / D()),
                           character->scale());
      if (clone) {
        clone->setCameraScale(1);
        // Alias and id end up as the same text, and that equality is how onBundlePanEnded tells a
        // clone from an ordinary character.
        clone->setAlias(cloneAlias);
        // The id names the clone without rebuilding it from a record (there is none).
        clone->MxObject::setId(Text(cloneAlias));
        clone->setAlpha(kCloneAlpha);
        clone->setConstraintValue(kCloneOwner, Value(character));
        clone->addEvent(EventType::TYPE_ZOOM, platform::Listener(platform::callable_mp(this, &Editor::onHookedCloneZoom)));
      }
    }
    if (clone) {
      clone->facing(static_cast<int>(character->f()));
      // Remembered so that the end of a drag on some other character can hide this clone.
      _selectedClone = clone;
    }
  }
  character->play(args.at(0).toString(), args.at(1).toInt32(), Value(nullptr), std::nullopt, args.at(3), 0);
  notifyEditor(NOTIFY_TYPE_CLONE_SELECTED, Value(character));
}

void Editor::onHookedCloneZoom(platform::Event& e) {
  if (auto clone = e.data().as<MxBundle>()) onBundleClonePanEnd(clone);
}

// Both a finished drag and the clone's zoom event end here. The clone's position becomes the
// owner's new start through moveBundleA; a clone without an owner is left showing and nothing is
// recorded.
void Editor::onBundleClonePanEnd(const std::shared_ptr<MxBundle>& clone) {
  if (!clone) return;
  MxPoint point(clone->x(), clone->y(), clone->z());
  if (auto owner = clone->getConstraintValue(kCloneOwner).as<MxBundle>()) {
    clone->setExists(false);
    moveBundleA(owner, point);
  }
}

// Takes the new start in scene units, writes it to the start record and replays the walk to its
// unchanged target. The play and the record are both looked up before the first write, so an early
// return leaves character and step as they were.
void Editor::moveBundleA(const std::shared_ptr<MxBundle>& character, const MxPoint& point) {
  if (!character) return;
  AnimInfoRef action;
  auto play = lastMovablePlay(_execStackTem, *mAssetManager, statement(character->alias(), std::string("play")),
                              true, action);
  if (!play) return;
  auto r = _execStepItemInfoTem->getBundleInfoByAlias(currentSceneAlias(), character->alias());
  if (!r) return;
  r->x = floor4(point.x / W());
  r->y = floor4(point.y / H());
  r->z = floor4(point.z / D());
  character->setX(point.x);
  character->setY(point.y);
  character->setZ(point.z);
  character->setCameraScale(1);
  Value args = play->arg();
  Value target = args.at(2);
  // When the camera follows the character, its snapshot must lie one walk further on. With start
  // 0.2, target 0.5 and width 1000, dx is 300, so a camera at x 500 is recorded at 0.8.
  // putCameraBack comes first because the camera position read below is the base of that sum;
  // depth is subtracted, not added.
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
  play->delay = character->play(args.at(0).toString(), args.at(1).toInt32(), target, std::nullopt, args.at(3), 0);
  // A different follow-up action is what the snapshot should show after the walk, so it is
  // recorded with a null target; an action that names itself as next needs no such change.
  if (action->next && !action->next->empty() && action->next != action->id) {
    updateBundleSnapshotAnim(character, Value::array({Value(*action->next), args.at(1), Value(nullptr), args.at(3)}),
                             action->finality);
  }
  _execStepItemInfoTem->status = StepItemInfo::STATUS_UPDATED;
  edited();
}

}  // namespace tarvine
