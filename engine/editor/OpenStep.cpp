#include "engine/editor/OpenStep.h"

#include <cmath>
#include <exception>

#include "engine/assets/AssetManager.h"
#include "engine/assets/ResUtils.h"
#include "engine/editor/Editor.h"
#include "engine/editor/StepList.h"
#include "engine/foundation/MathUtil.h"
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
  static const char* digits = "0123456789abcdefghijklmnop";
  if (n <= 0) return "0";
  std::string out;
  for (; n > 0; n /= 26) out.insert(out.begin(), digits[n % 26]);
  return out;
}

}  // namespace

bool OpenStep::isOpenStep(int index) const {
  return stepOpen_ && index == editor_.mCurrentEditStep;
}

void OpenStep::resetStepStack() {
  editor_.mCurrentEditStep = editor_.stepTotal();
  stepOpen_ = false;
  editor_._execStackTem.clear();
  editor_._execStepItemInfoTem->status = StepItemInfo::STATUS_NORMAL;
  editor_._execStepItemSnapshotInfoTem->status = StepItemInfo::STATUS_NORMAL;
}

void OpenStep::readStep(int _p) {
  if (editor_.stepTotal() < 1) return;
  StepList film(*editor_._execStack, editor_._steps);
  // Records without an alias get their index as one first, so the open
  // record carries the alias confirm finds its step by.
  for (int i = 0; i < film.stepTotal(); ++i)
    if (auto r = film.record(i); r && !r->alias) r->alias = base26(i);
  editor_.resetStepStack();
  auto record = film.record(_p);
  if (!record) return;
  editor_.mCurrentEditStep = _p;
  stepOpen_ = true;
  editor_._execStepItemInfoTem->copyFrom(record);
  editor_.logger_.debug("readStep", JsonField::toValue(record->alias));
  const int last = film.stepTotal() - 1;
  if (_p == last) editor_._execStepItemSnapshotInfoTem->copyFrom(record);

  const Text sceneAlias = editor_.currentSceneAlias();
  auto snapScene = editor_._execStepItemInfoTem->getSnapshotSceneInfoByAlias(sceneAlias);
  auto startScene = editor_._execStepItemInfoTem->getSceneInfoByAlias(sceneAlias);
  const bool changed = _p == 0 || !snapScene || !startScene || snapScene->id != startScene->id;
  editor_.dispatchEditorNotify(Value::map({{"type", Value(Editor::NOTIFY_TYPE_STEP_SCENE_BACKGROUND_CHANGED)},
                                           {"changed", Value(changed)},
                                           {"index", Value(_p)}}));
  if (_p < last) {
    editor_._execStepItemSnapshotInfoTem->copyFrom(film.record(_p + 1));
    for (const auto& item : editor_.loadStepItems(_p)) editor_._execStackTem.appendItem(item->clone());
  }
  editor_.clearScene();
}

bool OpenStep::buffersMatchOpenStep() const {
  if (!stepOpen_) return false;
  auto record = StepList(*editor_._execStack, editor_._steps).record(editor_.mCurrentEditStep);
  return record && record->alias == editor_._execStepItemInfoTem->alias;
}

void OpenStep::confirm() {
  if (editor_._execStepItemInfoTem->status == StepItemInfo::STATUS_ABNORMAL) {
    editor_.logger_.error(-9002, "步状态异常!");
    return;
  }
  editor_.hideClone();
  const int cur = editor_.mCurrentEditStep;
  const int n = editor_.stepTotal();
  int flag = Editor::OPERATION_FLAG_NONE;
  switch (editor_._execStepItemInfoTem->status) {
    case StepItemInfo::STATUS_UPDATED:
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
  if (flag != Editor::OPERATION_FLAG_NONE && !buffersMatchOpenStep()) {
    editor_.logger_.error(-9002, "confirm: the edit buffers belong to no step of the film");
    flag = Editor::OPERATION_FLAG_NONE;
  }
  editor_._operationFlag.flag = flag;
  StepList film(*editor_._execStack, editor_._steps);
  const PlayScriptItemList& statements = *editor_._execStackTem.items;
  switch (flag) {
    case Editor::OPERATION_FLAG_APPEND:
      film.confirmAppend(*editor_._execStepItemInfoTem, statements, *editor_._execStepItemSnapshotInfoTem,
                         editor_._finalityItem);
      editor_.dispatchEditorNotify(Value::map(
          {{"type", Value(Editor::NOTIFY_TYPE_STEP_APPEND)}, {"data", Value::map({{"status", Value(0)}})}}));
      break;
    case Editor::OPERATION_FLAG_UPDATE:
      film.confirmUpdate(cur, *editor_._execStepItemInfoTem, statements,
                         *editor_._execStepItemSnapshotInfoTem);
      break;
    case Editor::OPERATION_FLAG_UPDATE_LAST:
      film.confirmUpdateLast(cur, *editor_._execStepItemInfoTem, statements,
                             *editor_._execStepItemSnapshotInfoTem);
      break;
    case Editor::OPERATION_FLAG_DELETE:
      editor_.deleteStep(cur);
      break;
    default:
      break;
  }
}

double OpenStep::currentStepTemDealy() const {
  return StepList::largestDelay(*editor_._execStackTem.items);
}

Value OpenStep::getCurStepActionsByAlias(const std::string& alias) const {
  Value out = Value::array();
  auto found = editor_._execStackTem.queryItems(Editor::statement(alias, "play").get());
  for (auto it = found->rbegin(); it != found->rend(); ++it)
    if ((*it)->arg().length() > 0) out.push((*it)->arg().at(0));
  return out;
}

platform::ByteArrayRef OpenStep::getCurStepSoundByAlias(const std::string& alias) const {
  auto item = editor_._execStackTem.getItem(Editor::statement(alias, "playSound").get());
  if (!item || item->arg().length() < 1) return nullptr;
  return editor_.mAssetManager->getSoundByteArray(ResUtils::getDubFullName(item->arg().at(0).toString()));
}

std::shared_ptr<ScriptItems> OpenStep::getStepStack() const {
  auto list = std::make_shared<PlayScriptItemList>(
      editor_.parseStepInfo(StepList::stepStatement(editor_._execStepItemInfoTem), true));
  list->insert(list->end(), editor_._execStackTem.items->begin(), editor_._execStackTem.items->end());
  return std::make_shared<ScriptItems>(list);
}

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
  return editor_._execStepItemSnapshotInfoTem->getSnapshotBundleInfoByAlias(editor_.currentSceneAlias(),
                                                                            bundle->alias());
}

void OpenStep::appendBundleSnapshot(const std::shared_ptr<MxBundle>& bundle) {
  editor_._execStepItemSnapshotInfoTem->status = StepItemInfo::STATUS_UPDATED;
  if (auto s = editor_._execStepItemSnapshotInfoTem->getSnapshotSceneInfoByAlias(editor_.currentSceneAlias()))
    s->bundles.push_back(makeBundleRecord(bundle));
}

void OpenStep::deleteBundleSnapshot(const std::shared_ptr<MxBundle>& bundle) {
  auto s = editor_._execStepItemSnapshotInfoTem->getSnapshotSceneInfoByAlias(editor_.currentSceneAlias());
  if (!s) return;
  s->delBundleInfoByAlias(bundle->alias());
  editor_._execStepItemSnapshotInfoTem->status = StepItemInfo::STATUS_UPDATED;
}

void OpenStep::updateBundleSnapshot(const std::shared_ptr<MxBundle>& bundle) {
  editor_._execStepItemSnapshotInfoTem->status = StepItemInfo::STATUS_UPDATED;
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

void OpenStep::updateBundleSnapshotPoint(const std::shared_ptr<MxBundle>& bundle, const MxPoint& point) {
  editor_._execStepItemSnapshotInfoTem->status = StepItemInfo::STATUS_UPDATED;
  if (auto r = bundleRecord(bundle)) {
    r->x = point.x;
    r->y = point.y;
    r->z = point.z;
  }
}

void OpenStep::updateBundleSnapshotAnim(const std::shared_ptr<MxBundle>& bundle, const Value& animArg,
                                        bool isMain) {
  editor_._execStepItemSnapshotInfoTem->status = StepItemInfo::STATUS_UPDATED;
  auto r = bundleRecord(bundle);
  if (!r) return;
  if (isMain) {
    r->setMainAnimArg(animArg);
    r->setSecondAnimArg(Value::array());
  } else {
    r->setSecondAnimArg(animArg);
  }
}

void OpenStep::updateSceneSnapshot(const std::shared_ptr<MxScene>& s) {
  editor_._execStepItemSnapshotInfoTem->status = StepItemInfo::STATUS_UPDATED;
  if (!s) return;
  if (auto info = editor_._execStepItemSnapshotInfoTem->getSnapshotSceneInfoByAlias(s->alias())) {
    info->color = s->backgroundColor();
    info->id = s->id();
  }
}

void OpenStep::updateCameraSnapshot(const std::shared_ptr<MxCamera>& camera) {
  editor_._execStepItemSnapshotInfoTem->status = StepItemInfo::STATUS_UPDATED;
  if (!camera) return;
  auto& c = *editor_._execStepItemSnapshotInfoTem->snapshotCamera;
  c.alias = camera->alias();
  c.x = StagePosition::toFactor(camera->x(), MxGlobal::sceneWidth);
  c.y = StagePosition::toFactor(camera->y(), MxGlobal::sceneHeight);
  c.z = StagePosition::toFactor(camera->z(), MxGlobal::sceneDepth);
  c.focal = camera->focal();
  c.speed = camera->speed();
}

void OpenStep::onBundleScale(const std::shared_ptr<MxBundle>& b) {
  if (auto r = editor_._execStepItemInfoTem->getBundleInfoByAlias(editor_.currentSceneAlias(), b->alias())) {
    r->scale = b->scale();
    editor_._execStepItemInfoTem->status = StepItemInfo::STATUS_UPDATED;
    editor_.updateBundleSnapshot(b);
  }
  editor_.edited();
}

void OpenStep::onBundleMoved(const std::shared_ptr<MxBundle>& b) {
  auto r = editor_._execStepItemInfoTem->getBundleInfoByAlias(editor_.currentSceneAlias(), b->alias());
  if (!r) return;
  r->x = StagePosition::toFactor(b->x(), MxGlobal::sceneWidth);
  r->y = StagePosition::toFactor(b->y(), MxGlobal::sceneHeight);
  r->z = StagePosition::toFactor(b->z(), MxGlobal::sceneDepth);
  editor_._execStepItemInfoTem->status = StepItemInfo::STATUS_UPDATED;
  editor_.updateBundleSnapshot(b);
  editor_.edited();
}

void OpenStep::onCameraMoved() {
  editor_.updateCameraSnapshot(editor_._camera);
  auto move = std::make_shared<PlayScriptItem>();
  move->object = Editor::OBJECT_NAME_CAMERA;
  move->fun = "moveTo";
  move->setArg(
      Value::array({Value(editor_._camera->x() / MxGlobal::sceneWidth),
                    Value(editor_._camera->y() / MxGlobal::sceneHeight),
                    Value(editor_._camera->z() / MxGlobal::sceneDepth), Value(editor_._camera->speed())}));
  move->delay = editor_._camera->speed();
  if (auto existing = editor_._execStackTem.getItem(move.get()))
    existing->copyItem(*move);
  else
    editor_._execStackTem.appendItem(move->clone());
  if (auto follow = editor_._execStackTem.getItem(Editor::statement(Editor::OBJECT_NAME_CAMERA, "follow").get())) {
    editor_._camera->follow(nullptr);
    editor_._execStackTem.deleteItem(follow);
  }
  editor_._execStepItemInfoTem->status = StepItemInfo::STATUS_UPDATED;
  editor_.edited();
}

void OpenStep::putCameraBack() {
  if (!editor_._camera) return;
  if (auto move = editor_._execStackTem.getItem(Editor::statement(Editor::OBJECT_NAME_CAMERA, "moveTo").get());
      move && move->arg().length() >= 3) {
    editor_._camera->moveTo(move->arg().at(0).toNumber(), move->arg().at(1).toNumber(),
                            move->arg().at(2).toNumber(), 0);
    return;
  }
  const auto& c = *editor_._execStepItemInfoTem->camera;
  editor_._camera->moveTo(c.x, c.y, c.z, 0);
}

void OpenStep::removeFollowOf(const Text& alias) {
  const std::string named = "{" + alias.value_or("") + "}";
  // The list is held for the walk: the loop must not run over a temporary's contents.
  const PlayScriptItemListRef follows =
      editor_._execStackTem.queryItems(Editor::statement(Editor::OBJECT_NAME_CAMERA, "follow").get());
  for (const auto& item : *follows) {
    if (item->arg().length() > 0 && item->arg().at(0).isString() && item->arg().at(0).str() == named) {
      editor_._execStackTem.deleteItem(item);
      return;
    }
  }
}

void OpenStep::onBundleFacing(platform::Event& e) {
  auto character = e.data().as<MxBundle>();
  if (!character) return;
  editor_.hideClone();
  const Text sceneAlias = editor_.currentSceneAlias();
  if (auto r = editor_._execStepItemInfoTem->getBundleInfoByAlias(sceneAlias, character->alias())) {
    r->facing = static_cast<int>(character->f());
    editor_.updateBundleSnapshot(character);
  }
  editor_._execStackTem.deleteItems(Editor::statement(character->alias(), "play").get());
  if (editor_._camera && editor_._camera->target() == character) {
    putCameraBack();
    editor_._camera->follow(nullptr);
    editor_.updateCameraSnapshot(editor_._camera);
  }
  removeFollowOf(character->alias());
  editor_._execStepItemInfoTem->status = StepItemInfo::STATUS_UPDATED;
  editor_.edited();
  if (auto initial = character->initAnimId())
    editor_.addMaterial(*initial, Value::map({{"objectId", JsonField::toValue(character->id())},
                                              {"alias", JsonField::toValue(character->alias())}}));
}

void OpenStep::dropBundle(const std::shared_ptr<MxBundle>& bundle) {
  if (!bundle) return;
  editor_.hideClone();
  bundle->setExists(false);
  if (auto s = editor_._execStepItemInfoTem->getSceneInfoByAlias(editor_.currentSceneAlias()))
    s->delBundleInfoByAlias(bundle->alias());
  editor_.deleteBundleSnapshot(bundle);
  auto mine = std::make_shared<PlayScriptItem>();
  mine->object = bundle->alias();
  if (mine->object && !mine->object->empty()) editor_._execStackTem.deleteItems(mine.get());
  if (editor_._camera && editor_._camera->target() == bundle) {
    putCameraBack();
    editor_._camera->follow(nullptr);
    editor_.updateCameraSnapshot(editor_._camera);
    removeFollowOf(bundle->alias());
  }
  editor_._execStepItemInfoTem->status = StepItemInfo::STATUS_UPDATED;
  editor_.setSelected(nullptr);
  editor_.dispatchEditorNotify(Value::map({{"type", Value(Editor::NOTIFY_TYPE_UNSELECTED_AUTO)}}));
  editor_.edited();
}

void OpenStep::resetBundle(const std::shared_ptr<MxBundle>& bundle) {
  if (!bundle) return;
  editor_.hideClone();
  const Text sceneAlias = editor_.currentSceneAlias();
  auto snap = editor_._execStepItemInfoTem->getSnapshotSceneInfoByAlias(sceneAlias);
  auto start = editor_._execStepItemInfoTem->getSceneInfoByAlias(sceneAlias);
  auto snapRecord = snap ? snap->getBundleInfoByAlias(bundle->alias()) : nullptr;
  auto startRecord = start ? start->getBundleInfoByAlias(bundle->alias()) : nullptr;
  if (!snapRecord || !startRecord || snap->id != start->id) return;
  editor_.hideClone();
  startRecord->id = snapRecord->id;
  startRecord->x = snapRecord->x;
  startRecord->y = snapRecord->y;
  startRecord->z = snapRecord->z;
  startRecord->scale = snapRecord->scale;
  startRecord->owner = snapRecord->owner;
  bundle->setX(MathUtil::round(startRecord->x * MxGlobal::sceneWidth, 10));
  bundle->setY(MathUtil::round(startRecord->y * MxGlobal::sceneHeight, 10));
  bundle->setZ(MathUtil::round(startRecord->z * MxGlobal::sceneDepth, 10));
  bundle->setScale(startRecord->scale);
  bundle->setCameraScale(1);
  editor_.updateBundleSnapshot(bundle);

  auto plays = editor_._execStackTem.queryItems(Editor::statement(bundle->alias(), "play").get());
  PlayScriptItemRef lastWalk;
  for (const auto& item : *plays) {
    const Value args = item->arg();
    const std::string id = args.at(0).toString();
    const int speed = args.at(1).toInt32();
    const Value target = args.length() > 2 ? args.at(2) : Value(nullptr);
    const Value holds = args.length() > 3 ? args.at(3) : Value(nullptr);
    auto anim = editor_.mAssetManager->getAnimInfo(id);
    if (anim && anim->finality) {
      if (anim->isMovable() && target.truthy()) {
        lastWalk = item;
      } else if (!anim->looped) {
        MxPoint offset = bundle->calcAnimOffset(anim);
        editor_.updateBundleSnapshotPoint(bundle,
                                          MxPoint(StagePosition::toFactor(bundle->x() + offset.x, MxGlobal::sceneWidth),
                                                  StagePosition::toFactor(bundle->y() + offset.y, MxGlobal::sceneHeight),
                                                  StagePosition::toFactor(bundle->z() + offset.z, MxGlobal::sceneDepth)));
      }
      if (anim->next && anim->next != anim->id)
        editor_.updateBundleSnapshotAnim(
            bundle, Value::array({Value(*anim->next), Value(speed), Value(nullptr), holds}), true);
    }
    bundle->play(id, speed, target, std::nullopt, holds, 0);
  }
  const Text initial = bundle->initAnimId();
  if (plays->empty() ||
      (plays->size() == 1 && plays->front()->arg().at(0).toString() == initial.value_or(""))) {
    for (const auto& item : *plays) editor_._execStackTem.deleteItem(item);
    startRecord->facing = snapRecord->facing;
    startRecord->setMainAnimArg(snapRecord->mainAnimArg());
    startRecord->setSecondAnimArg(snapRecord->secondAnimArg());
    bundle->facing(startRecord->facing);
    editor_.updateBundleSnapshot(bundle);
    const Value main = startRecord->mainAnimArg();
    const Value second = startRecord->secondAnimArg();
    if (main.length() > 3)
      bundle->playLast(JsonField::text(main.at(0)), main.at(1).toInt32(), main.at(2), main.at(3));
    if (second.length() > 3)
      bundle->playLast(JsonField::text(second.at(0)), second.at(1).toInt32(), Value(nullptr), second.at(3));
    editor_.updateBundleSnapshotAnim(bundle, main, true);
    editor_.updateBundleSnapshotAnim(bundle, second, false);
  }
  if (lastWalk) {
    const Value target = lastWalk->arg().at(2);
    const double tx = target.get("x").toNumber(), ty = target.get("y").toNumber(),
                 tz = target.get("z").toNumber();
    editor_.updateBundleSnapshotPoint(bundle, MxPoint(tx, ty, tz));
    if (editor_._camera && editor_._camera->target() == bundle) {
      putCameraBack();
      auto& c = *editor_._execStepItemSnapshotInfoTem->snapshotCamera;
      c.alias = editor_._camera->alias();
      c.x = ((tx - startRecord->x) * MxGlobal::sceneWidth + editor_._camera->x()) / MxGlobal::sceneWidth;
      c.y = ((ty - startRecord->y) * MxGlobal::sceneHeight + editor_._camera->y()) / MxGlobal::sceneHeight;
      c.z = (editor_._camera->z() - (tz - startRecord->z) * MxGlobal::sceneDepth) / MxGlobal::sceneDepth;
      c.focal = editor_._camera->focal();
      c.speed = editor_._camera->speed();
      editor_._execStepItemSnapshotInfoTem->status = StepItemInfo::STATUS_UPDATED;
    }
  }
  editor_._execStepItemInfoTem->status = StepItemInfo::STATUS_UPDATED;
  if (editor_._selectedClone &&
      editor_._selectedClone->getConstraintValue("cloneOwner").as<MxBundle>() == bundle)
    editor_.hideClone();
  editor_.edited();
}

bool OpenStep::openStepWritable() const {
  try {
    for (const auto& item : *editor_._execStackTem.items) PlayScriptWriter::writeItem(*item);
    PlayScriptWriter::writeItem(*StepList::stepStatement(editor_._execStepItemInfoTem));
    PlayScriptWriter::writeItem(*StepList::stepStatement(editor_._execStepItemSnapshotInfoTem));
  } catch (const std::exception& e) {
    editor_.logger_.error(PlayerResult::UPLOAD_SCRIPT_ERROR, "save: the open step cannot be written",
                          e.what());
    return false;
  }
  return true;
}

}  // namespace tarvine
