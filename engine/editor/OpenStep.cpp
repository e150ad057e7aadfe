/*
 * Keeps the edit buffers of the one film step being edited: a start record, an end record and the
 * stack of statements between them. readStep fills the buffers with copies from the film, the
 * stage handlers change them, and confirm hands them back to the film according to the start
 * record's status. The end record of a step before the last is a copy of the next step's record.
 * Handlers reach the snapshot operations through the host instead of calling them directly, so the
 * host decides which implementation runs. Records hold positions as factors of the stage size,
 * while live objects hold stage units.
 */
#include "engine/editor/OpenStep.h"

#include <cmath>
#include <exception>

#include "engine/assets/AssetManager.h"
#include "engine/assets/ResUtils.h"
#include "engine/editor/Editor.h"
#include "engine/editor/StepList.h"
#include "engine/foundation/MxPoint.h"
#include "engine/model/AnimInfo.h"
#include "engine/player/AliasType.h"
#include "engine/player/PlayScriptWriter.h"
#include "engine/player/PlayerResult.h"
#include "engine/rig/Background.h"
#include "engine/rig/MxBundle.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"
#include "engine/rig/MxScene.h"
#include "engine/rig/StagePosition.h"

namespace tarvine {

using platform::Value;

namespace {

// A step index written in base 26 (digits 0-9, then a-p).
std::string base26(int n) {
  // The least significant digit comes first, so each one is inserted at the front: 25 gives "p",
  // 26 gives "10" and 27 gives "11". Zero needs the early return, because the loop would leave the
  // text empty.
  static const char* digits = "0123456789abcdefghijklmnop";
  if (n <= 0) return "0";
  std::string out;
  for (; n > 0; n /= 26) out.insert(out.begin(), digits[n % 26]);
  return out;
}

}  // namespace

// The closing statement is built once with delay 0 and kept, since confirm passes this same item
// along each time it appends a step.
OpenStep::OpenStep(OpenStepHost& host) : host_(host) {
  _finalityItem = std::make_shared<PlayScriptItem>();
  _finalityItem->fun = "finality";
  _finalityItem->delay = 0;
}

PlayScriptItemRef OpenStep::statement(const Text& object, const Text& fun, const Text& property) {
  auto item = std::make_shared<PlayScriptItem>();
  item->object = object;
  item->fun = fun;
  item->property = property;
  return item;
}

void OpenStep::clear() {
  _execStackTem.clear();
  _execStepItemInfoTem->clear();
  _execStepItemSnapshotInfoTem->clear();
  host_.resetStepStack();
  // Set after the host's reset, because resetStepStack in this class moves the index to the film's
  // step count.
  mCurrentEditStep = 0;
}

// A match in the stack is overwritten where it stands, so its place among the statements stays the
// same. Without a match a clone is appended, and the caller's item stays its own.
void OpenStep::putStatement(const PlayScriptItem& item) {
  if (auto existing = _execStackTem.getItem(&item))
    existing->copyItem(item);
  else
    _execStackTem.appendItem(item.clone());
}

// The pattern serves for matching and the item found is the one deleted, so callers may pass a
// partly filled statement. False means nothing matched and the stack is unchanged.
bool OpenStep::removeStatement(const PlayScriptItemRef& pattern) {
  auto found = _execStackTem.getItem(pattern.get());
  if (!found) return false;
  _execStackTem.deleteItem(found);
  return true;
}

std::shared_ptr<StepBundleInfo> OpenStep::startRecordOf(const Text& alias) const {
  return _execStepItemInfoTem->getBundleInfoByAlias(host_.currentSceneAlias(), alias);
}

// The flag is needed as well as the index: after a reset the index still holds a number although
// no step is open.
bool OpenStep::isOpenStep(int index) const {
  return stepOpen_ && index == mCurrentEditStep;
}

// Leaves the index one past the last step (5 for a film of 5) and marks the step closed. The
// records keep their contents and just return to normal status; clear is what empties them.
void OpenStep::resetStepStack() {
  mCurrentEditStep = host_.filmSteps().stepTotal();
  stepOpen_ = false;
  _execStackTem.clear();
  _execStepItemInfoTem->status = StepItemInfo::STATUS_NORMAL;
  _execStepItemSnapshotInfoTem->status = StepItemInfo::STATUS_NORMAL;
}

// An empty film returns before the reset and leaves the buffers alone. An index without a record
// returns after it, so the old statements are gone and no step is open.
void OpenStep::readStep(int _p) {
  if (host_.filmSteps().stepTotal() < 1) return;
  StepList film = host_.filmSteps();
  // Records without an alias get their index as one first, so the open
  // record carries the alias confirm finds its step by.
  for (int i = 0; i < film.stepTotal(); ++i)
    if (auto r = film.record(i); r && !r->alias) r->alias = base26(i);
  host_.resetStepStack();
  auto record = film.record(_p);
  if (!record) return;
  mCurrentEditStep = _p;
  stepOpen_ = true;
  _execStepItemInfoTem->copyFrom(record);
  logger_.debug("readStep", JsonField::toValue(record->alias));
  const int last = film.stepTotal() - 1;
  // The last step has no following record to end at, so it ends as it starts until an edit changes
  // the end record.
  if (_p == last) _execStepItemSnapshotInfoTem->copyFrom(record);

  const Text sceneAlias = host_.currentSceneAlias();
  auto snapScene = _execStepItemInfoTem->getSnapshotSceneInfoByAlias(sceneAlias);
  auto startScene = _execStepItemInfoTem->getSceneInfoByAlias(sceneAlias);
  // The background counts as changed on step 0, when either scene is missing, or when the scene
  // the step inherits has another id than the one it starts with.
  const bool changed = _p == 0 || !snapScene || !startScene || snapScene->id != startScene->id;
  host_.dispatchEditorNotify(Value::map({{"type", Value(Editor::NOTIFY_TYPE_STEP_SCENE_BACKGROUND_CHANGED)},
                                         {"changed", Value(changed)},
                                         {"index", Value(_p)}}));
  if (_p < last) {
    // The next step's record serves as this step's end. Statements are cloned so that edits stay
    // in the buffers until confirm and do not alter the film's own items.
    _execStepItemSnapshotInfoTem->copyFrom(film.record(_p + 1));
    for (const auto& item : host_.stepStatementsOf(_p)) _execStackTem.appendItem(item->clone());
  }
  host_.clearStage();
}

// The alias identifies the step, not its index alone: if steps were removed or inserted, the same
// index can name another record, and confirm must not write these buffers over it.
bool OpenStep::buffersMatchOpenStep() const {
  if (!stepOpen_) return false;
  auto record = host_.filmSteps().record(mCurrentEditStep);
  return record && record->alias == _execStepItemInfoTem->alias;
}

// Turns the start record's status into one operation on the film: updated buffers are written
// back, a pre-delete status deletes the step, and other statuses change nothing. An abnormal
// status stops before the clone is hidden or the operation flag is set.
void OpenStep::confirm() {
  if (_execStepItemInfoTem->status == StepItemInfo::STATUS_ABNORMAL) {
    logger_.error(-9002, "步状态异常!");
    return;
  }
  host_.hideClone();
  const int cur = mCurrentEditStep;
  const int n = host_.filmSteps().stepTotal();
  int flag = Editor::OPERATION_FLAG_NONE;
  switch (_execStepItemInfoTem->status) {
    case StepItemInfo::STATUS_UPDATED:
      // With 5 steps, index 3 gives UPDATE_LAST, 0 to 2 give UPDATE and 4 gives APPEND. The order
      // of the tests matters, since n - 2 is also below n - 1. A film of one step falls through to
      // APPEND.
      flag = cur == n - 2  ? Editor::OPERATION_FLAG_UPDATE_LAST
             : cur < n - 1 ? Editor::OPERATION_FLAG_UPDATE
                           : Editor::OPERATION_FLAG_APPEND;
      break;
    case StepItemInfo::STATUS_PREDELETE:
      flag = Editor::OPERATION_FLAG_DELETE;
      break;
    default:
      break;
  }
  // Checked for deletion too, so a stale index cannot remove a different step. The flag drops to
  // NONE and the switch below then does nothing.
  if (flag != Editor::OPERATION_FLAG_NONE && !buffersMatchOpenStep()) {
    logger_.error(-9002, "confirm: the edit buffers belong to no step of the film");
    flag = Editor::OPERATION_FLAG_NONE;
  }
  _operationFlag = flag;
  StepList film = host_.filmSteps();
  const PlayScriptItemList& statements = *_execStackTem.items;
  switch (flag) {
    case Editor::OPERATION_FLAG_APPEND:
      film.confirmAppend(*_execStepItemInfoTem, statements, *_execStepItemSnapshotInfoTem, _finalityItem);
      host_.dispatchEditorNotify(Value::map(
          {{"type", Value(Editor::NOTIFY_TYPE_STEP_APPEND)}, {"data", Value::map({{"status", Value(0)}})}}));
      break;
    case Editor::OPERATION_FLAG_UPDATE:
      film.confirmUpdate(cur, *_execStepItemInfoTem, statements, *_execStepItemSnapshotInfoTem);
      break;
    case Editor::OPERATION_FLAG_UPDATE_LAST:
      film.confirmUpdateLast(cur, *_execStepItemInfoTem, statements, *_execStepItemSnapshotInfoTem);
      break;
    case Editor::OPERATION_FLAG_DELETE:
      host_.deleteStep(cur);
      break;
    default:
      break;
  }
}

double OpenStep::currentStepTemDealy() const {
  return StepList::largestDelay(*_execStackTem.items);
}

// Walks the matching play statements backwards, so the one latest in the stack comes first. Each
// contributes its first argument, the animation id, and those without arguments are skipped.
Value OpenStep::getCurStepActionsByAlias(const std::string& alias) const {
  Value out = Value::array();
  auto found = _execStackTem.queryItems(statement(alias, "play").get());
  for (auto it = found->rbegin(); it != found->rend(); ++it)
    if ((*it)->arg().length() > 0) out.push((*it)->arg().at(0));
  return out;
}

// The first argument of the playSound statement names the sound, which is turned into its full dub
// name for the asset lookup. Null is returned when the character has no such statement or it has
// no arguments.
platform::ByteArrayRef OpenStep::getCurStepSoundByAlias(const std::string& alias) const {
  auto item = _execStackTem.getItem(statement(alias, "playSound").get());
  if (!item || item->arg().length() < 1) return nullptr;
  return host_.editAssets()->getSoundByteArray(ResUtils::getDubFullName(item->arg().at(0).toString()));
}

// Statements that set up the stage from the start record come first, followed by the edited ones,
// so playing begins from the right state. The list is new but shares the edited items with the
// stack.
std::shared_ptr<ScriptItems> OpenStep::getStepStack() const {
  auto list = std::make_shared<PlayScriptItemList>(
      host_.stageStatementsOf(StepList::stepStatement(_execStepItemInfoTem)));
  list->insert(list->end(), _execStackTem.items->begin(), _execStackTem.items->end());
  return std::make_shared<ScriptItems>(list);
}

// Builds a record from the live bundle, converting its position to stage factors. Animation
// arguments are not filled in here, and the owner is set just for scene backgrounds and scene
// items.
std::shared_ptr<StepBundleInfo> OpenStep::makeBundleRecord(const std::shared_ptr<MxBundle>& bundle) const {
  auto r = std::make_shared<StepBundleInfo>();
  r->alias = bundle->alias();
  r->id = bundle->id();
  r->x = StagePosition::toFactor(bundle->x(), MxGlobal::sceneWidth);
  r->y = StagePosition::toFactor(bundle->y(), MxGlobal::sceneHeight);
  r->z = StagePosition::toFactor(bundle->z(), MxGlobal::sceneDepth);
  r->facing = static_cast<int>(bundle->f());
  r->scale = bundle->scale();
  const std::string kind = AliasType::getType(bundle->alias().value_or(""));
  if (kind == AliasType::SCENE_MAIN || kind == AliasType::SCENE_ITEM)
    if (auto background = std::dynamic_pointer_cast<Background>(bundle)) r->owner = background->sceneId();
  return r;
}

std::shared_ptr<StepBundleInfo> OpenStep::bundleRecord(const std::shared_ptr<MxBundle>& bundle) const {
  return _execStepItemSnapshotInfoTem->getSnapshotBundleInfoByAlias(host_.currentSceneAlias(),
                                                                    bundle->alias());
}

// Adds a record without looking for one with the same alias, so it is meant for a bundle that the
// end scene does not hold yet; updateBundleSnapshot handles one that it does.
void OpenStep::appendBundleSnapshot(const std::shared_ptr<MxBundle>& bundle) {
  markEndUpdated();
  if (auto s = _execStepItemSnapshotInfoTem->getSnapshotSceneInfoByAlias(host_.currentSceneAlias()))
    s->bundles.push_back(makeBundleRecord(bundle));
}

void OpenStep::deleteBundleSnapshot(const std::shared_ptr<MxBundle>& bundle) {
  auto s = _execStepItemSnapshotInfoTem->getSnapshotSceneInfoByAlias(host_.currentSceneAlias());
  if (!s) return;
  s->delBundleInfoByAlias(bundle->alias());
  markEndUpdated();
}

// Copies field by field instead of replacing the record, because the fresh record carries no
// animation arguments and the stored ones must survive. The stored owner likewise stays when the
// live bundle gives none.
void OpenStep::updateBundleSnapshot(const std::shared_ptr<MxBundle>& bundle) {
  markEndUpdated();
  auto r = bundleRecord(bundle);
  if (!r) return;
  auto live = makeBundleRecord(bundle);
  r->alias = live->alias;
  r->id = live->id;
  r->x = live->x;
  r->y = live->y;
  r->z = live->z;
  r->facing = live->facing;
  r->scale = live->scale;
  if (live->owner) r->owner = live->owner;
}

// The point must already be in stage factors: it is stored as given, unlike the live positions
// that makeBundleRecord converts.
void OpenStep::updateBundleSnapshotPoint(const std::shared_ptr<MxBundle>& bundle, const MxPoint& point) {
  markEndUpdated();
  if (auto r = bundleRecord(bundle)) {
    r->x = point.x;
    r->y = point.y;
    r->z = point.z;
  }
}

void OpenStep::updateBundleSnapshotAnim(const std::shared_ptr<MxBundle>& bundle, const Value& animArg,
                                        bool isMain) {
  markEndUpdated();
  auto r = bundleRecord(bundle);
  if (!r) return;
  if (isMain) {
    // A new main animation also clears the second one, so a caller that sets both must set the
    // main one first, as resetBundle does.
    r->setMainAnimArg(animArg);
    r->setSecondAnimArg(Value::array());
  } else {
    r->setSecondAnimArg(animArg);
  }
}

void OpenStep::updateSceneSnapshot(const std::shared_ptr<MxScene>& s) {
  markEndUpdated();
  if (!s) return;
  if (auto info = _execStepItemSnapshotInfoTem->getSnapshotSceneInfoByAlias(s->alias())) {
    info->color = s->backgroundColor();
    info->id = s->id();
  }
}

void OpenStep::updateCameraSnapshot(const std::shared_ptr<MxCamera>& camera) {
  markEndUpdated();
  if (!camera) return;
  auto& c = *_execStepItemSnapshotInfoTem->snapshotCamera;
  c.alias = camera->alias();
  c.x = StagePosition::toFactor(camera->x(), MxGlobal::sceneWidth);
  c.y = StagePosition::toFactor(camera->y(), MxGlobal::sceneHeight);
  c.z = StagePosition::toFactor(camera->z(), MxGlobal::sceneDepth);
  c.focal = camera->focal();
  c.speed = camera->speed();
}

// The edit is announced even when the step has no start record for the bundle, whereas
// onBundleMoved then returns without a word.
void OpenStep::onBundleScale(const std::shared_ptr<MxBundle>& b) {
  if (auto r = startRecordOf(b->alias())) {
    r->scale = b->scale();
    markUpdated();
    host_.updateBundleSnapshot(b);
  }
  host_.edited();
}

void OpenStep::onBundleMoved(const std::shared_ptr<MxBundle>& b) {
  auto r = startRecordOf(b->alias());
  if (!r) return;
  r->x = StagePosition::toFactor(b->x(), MxGlobal::sceneWidth);
  r->y = StagePosition::toFactor(b->y(), MxGlobal::sceneHeight);
  r->z = StagePosition::toFactor(b->z(), MxGlobal::sceneDepth);
  markUpdated();
  host_.updateBundleSnapshot(b);
  host_.edited();
}

void OpenStep::onCameraMoved() {
  const std::shared_ptr<MxCamera> camera = host_.editCamera();
  host_.updateCameraSnapshot(camera);
  auto move = std::make_shared<PlayScriptItem>();
  move->object = Editor::OBJECT_NAME_CAMERA;
  move->fun = "moveTo";
  // Coordinates are stored as fractions of the stage: x 250 on a scene width of 1000 becomes 0.25.
  // The camera's speed is both the fourth argument and the statement's delay.
  move->setArg(
      Value::array({Value(camera->x() / MxGlobal::sceneWidth), Value(camera->y() / MxGlobal::sceneHeight),
                    Value(camera->z() / MxGlobal::sceneDepth), Value(camera->speed())}));
  move->delay = camera->speed();
  putStatement(*move);
  // A camera moved by hand no longer follows a character, so the live target and the follow
  // statement are dropped together; keeping either would work against the new moveTo.
  if (auto follow = _execStackTem.getItem(statement(Editor::OBJECT_NAME_CAMERA, "follow").get())) {
    camera->follow(nullptr);
    _execStackTem.deleteItem(follow);
  }
  markUpdated();
  host_.edited();
}

// Prefers the step's own moveTo, if it has at least x, y and z, and otherwise uses the camera of
// the start record. The final 0 is the speed. Callers that record the result must update the
// camera snapshot afterwards.
void OpenStep::putCameraBack() {
  const std::shared_ptr<MxCamera> camera = host_.editCamera();
  if (!camera) return;
  if (auto move = _execStackTem.getItem(statement(Editor::OBJECT_NAME_CAMERA, "moveTo").get());
      move && move->arg().length() >= 3) {
    camera->moveTo(move->arg().at(0).toNumber(), move->arg().at(1).toNumber(), move->arg().at(2).toNumber(),
                   0);
    return;
  }
  const auto& c = *_execStepItemInfoTem->camera;
  camera->moveTo(c.x, c.y, c.z, 0);
}

// A follow statement names its target in braces, so alias "hero" is looked up as "{hero}". The
// first match is deleted and the walk ends there.
void OpenStep::removeFollowOf(const Text& alias) {
  const std::string named = "{" + alias.value_or("") + "}";
  // The list is held for the walk: the loop must not run over a temporary's contents.
  const PlayScriptItemListRef follows =
      _execStackTem.queryItems(statement(Editor::OBJECT_NAME_CAMERA, "follow").get());
  for (const auto& item : *follows) {
    if (item->arg().length() > 0 && item->arg().at(0).isString() && item->arg().at(0).str() == named) {
      _execStackTem.deleteItem(item);
      return;
    }
  }
}

void OpenStep::onBundleFacing(platform::Event& e) {
  const std::shared_ptr<MxCamera> camera = host_.editCamera();
  auto character = e.data().as<MxBundle>();
  if (!character) return;
  host_.hideClone();
  const Text sceneAlias = host_.currentSceneAlias();
  if (auto r = _execStepItemInfoTem->getBundleInfoByAlias(sceneAlias, character->alias())) {
    r->facing = static_cast<int>(character->f());
    host_.updateBundleSnapshot(character);
  }
  // The play statements were made for the old facing, so all of them go; the initial animation is
  // requested again at the end, once the edit has been announced.
  _execStackTem.deleteItems(statement(character->alias(), "play").get());
  if (camera && camera->target() == character) {
    // The camera goes back first, so that the snapshot records its restored place and not where
    // following had taken it.
    putCameraBack();
    camera->follow(nullptr);
    host_.updateCameraSnapshot(camera);
  }
  removeFollowOf(character->alias());
  markUpdated();
  host_.edited();
  if (auto initial = character->initAnimId())
    host_.addMaterial(*initial, Value::map({{"objectId", JsonField::toValue(character->id())},
                                            {"alias", JsonField::toValue(character->alias())}}));
}

// Takes the bundle out of the live scene, both records and the statement stack, and frees the
// camera if it was following. The selection is cleared last, before the edit is announced.
void OpenStep::dropBundle(const std::shared_ptr<MxBundle>& bundle) {
  const std::shared_ptr<MxCamera> camera = host_.editCamera();
  if (!bundle) return;
  host_.hideClone();
  bundle->setExists(false);
  if (auto s = _execStepItemInfoTem->getSceneInfoByAlias(host_.currentSceneAlias()))
    s->delBundleInfoByAlias(bundle->alias());
  host_.deleteBundleSnapshot(bundle);
  auto mine = std::make_shared<PlayScriptItem>();
  mine->object = bundle->alias();
  // Without an alias the pattern would have no field set and name no character, so the deletion is
  // skipped.
  if (mine->object && !mine->object->empty()) _execStackTem.deleteItems(mine.get());
  if (camera && camera->target() == bundle) {
    putCameraBack();
    camera->follow(nullptr);
    host_.updateCameraSnapshot(camera);
    removeFollowOf(bundle->alias());
  }
  markUpdated();
  host_.clearSelection();
  host_.dispatchEditorNotify(Value::map({{"type", Value(Editor::NOTIFY_TYPE_UNSELECTED_AUTO)}}));
  host_.edited();
}

// Returns a bundle to the state the step inherited, then works out its end again from the actions
// it still has. The inherited scene and the start scene must both hold the bundle and have the
// same id; otherwise nothing but hiding the clone happens.
void OpenStep::resetBundle(const std::shared_ptr<MxBundle>& bundle) {
  const std::shared_ptr<MxCamera> camera = host_.editCamera();
  if (!bundle) return;
  host_.hideClone();
  const Text sceneAlias = host_.currentSceneAlias();
  auto snap = _execStepItemInfoTem->getSnapshotSceneInfoByAlias(sceneAlias);
  auto start = _execStepItemInfoTem->getSceneInfoByAlias(sceneAlias);
  auto snapRecord = snap ? snap->getBundleInfoByAlias(bundle->alias()) : nullptr;
  auto startRecord = start ? start->getBundleInfoByAlias(bundle->alias()) : nullptr;
  if (!snapRecord || !startRecord || snap->id != start->id) return;
  host_.hideClone();
  startRecord->id = snapRecord->id;
  startRecord->x = snapRecord->x;
  startRecord->y = snapRecord->y;
  startRecord->z = snapRecord->z;
  startRecord->scale = snapRecord->scale;
  startRecord->owner = snapRecord->owner;
  const MxPoint place = StagePosition(startRecord->x, startRecord->y, startRecord->z).pixels();
  bundle->setX(place.x);
  bundle->setY(place.y);
  bundle->setZ(place.z);
  bundle->setScale(startRecord->scale);
  bundle->setCameraScale(1);
  // The end is first set equal to the restored start; the loop over the actions then corrects it.
  host_.updateBundleSnapshot(bundle);

  auto plays = _execStackTem.queryItems(statement(bundle->alias(), "play").get());
  PlayScriptItemRef lastWalk;
  for (const auto& item : *plays) {
    const Value args = item->arg();
    const std::string id = args.at(0).toString();
    const int speed = args.at(1).toInt32();
    const Value target = args.length() > 2 ? args.at(2) : Value(nullptr);
    const Value holds = args.length() > 3 ? args.at(3) : Value(nullptr);
    auto anim = host_.editAssets()->getAnimInfo(id);
    if (anim && anim->finality) {
      if (anim->isMovable() && target.truthy()) {
        // A walk with a target decides the end place by that target, so the last one is remembered
        // and applied after the loop. A non-looping action instead shifts the end by its own
        // offset, and a looping one leaves it where it is.
        lastWalk = item;
      } else if (!anim->looped) {
        MxPoint offset = bundle->calcAnimOffset(anim);
        host_.updateBundleSnapshotPoint(
            bundle, MxPoint(StagePosition::toFactor(bundle->x() + offset.x, MxGlobal::sceneWidth),
                            StagePosition::toFactor(bundle->y() + offset.y, MxGlobal::sceneHeight),
                            StagePosition::toFactor(bundle->z() + offset.z, MxGlobal::sceneDepth)));
      }
      // An action that leads into a different animation ends the step in that one, so it becomes
      // the end record's main animation with the same speed and holds.
      if (anim->next && anim->next != anim->id)
        host_.updateBundleSnapshotAnim(
            bundle, Value::array({Value(*anim->next), Value(speed), Value(nullptr), holds}), true);
    }
    bundle->play(id, speed, target, std::nullopt, holds, 0);
  }
  const Text initial = bundle->initAnimId();
  // With no action, or just the initial animation, nothing chosen for this step remains: the
  // statements are dropped, and facing and both animations return to the inherited ones. Any other
  // action keeps the current facing.
  if (plays->empty() ||
      (plays->size() == 1 && plays->front()->arg().at(0).toString() == initial.value_or(""))) {
    for (const auto& item : *plays) _execStackTem.deleteItem(item);
    startRecord->facing = snapRecord->facing;
    startRecord->setMainAnimArg(snapRecord->mainAnimArg());
    startRecord->setSecondAnimArg(snapRecord->secondAnimArg());
    bundle->facing(startRecord->facing);
    host_.updateBundleSnapshot(bundle);
    const Value main = startRecord->mainAnimArg();
    const Value second = startRecord->secondAnimArg();
    if (main.length() > 3)
      bundle->playLast(JsonField::text(main.at(0)), main.at(1).toInt32(), main.at(2), main.at(3));
    if (second.length() > 3)
      bundle->playLast(JsonField::text(second.at(0)), second.at(1).toInt32(), Value(nullptr), second.at(3));
    host_.updateBundleSnapshotAnim(bundle, main, true);
    host_.updateBundleSnapshotAnim(bundle, second, false);
  }
  if (lastWalk) {
    const Value target = lastWalk->arg().at(2);
    const double tx = target.get("x").toNumber(), ty = target.get("y").toNumber(),
                 tz = target.get("z").toNumber();
    // Applied after the loop and the branch above, since both can write the end place and the
    // walk's target has to win.
    host_.updateBundleSnapshotPoint(bundle, MxPoint(tx, ty, tz));
    if (camera && camera->target() == bundle) {
      putCameraBack();
      auto& c = *_execStepItemSnapshotInfoTem->snapshotCamera;
      c.alias = camera->alias();
      // A following camera shifts by the length of the walk. With a width of 1000, a walk from 0.2
      // to 0.5 and the camera at 100, the end is (300 + 100) / 1000 = 0.4. Depth is subtracted
      // instead, so the camera's z falls as the character's z grows.
      c.x = ((tx - startRecord->x) * MxGlobal::sceneWidth + camera->x()) / MxGlobal::sceneWidth;
      c.y = ((ty - startRecord->y) * MxGlobal::sceneHeight + camera->y()) / MxGlobal::sceneHeight;
      c.z = (camera->z() - (tz - startRecord->z) * MxGlobal::sceneDepth) / MxGlobal::sceneDepth;
      c.focal = camera->focal();
      c.speed = camera->speed();
      markEndUpdated();
    }
  }
  markUpdated();
  if (host_.selectedClone() &&
      host_.selectedClone()->getConstraintValue("cloneOwner").as<MxBundle>() == bundle)
    host_.hideClone();
  host_.edited();
}

// A trial run: every statement and both records go through the script writer and the results are
// thrown away. An exception from the writer is logged and turned into false, so the caller learns
// of it before saving.
bool OpenStep::openStepWritable() const {
  try {
    for (const auto& item : *_execStackTem.items) PlayScriptWriter::writeItem(*item);
    PlayScriptWriter::writeItem(*StepList::stepStatement(_execStepItemInfoTem));
    PlayScriptWriter::writeItem(*StepList::stepStatement(_execStepItemSnapshotInfoTem));
  } catch (const std::exception& e) {
    logger_.error(PlayerResult::UPLOAD_SCRIPT_ERROR, "save: the open step cannot be written", e.what());
    return false;
  }
  return true;
}

}  // namespace tarvine
