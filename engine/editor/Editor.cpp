#include "engine/editor/Editor.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/assets/AssetManager.h"
#include "engine/assets/AudioPlayer.h"
#include "engine/assets/ResUtils.h"
#include "engine/editor/FilmScriptWriter.h"
#include "engine/editor/StepList.h"
#include "engine/foundation/MathUtil.h"
#include "engine/foundation/MxPoint.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/Ticker.h"
#include "engine/model/AnimInfo.h"
#include "engine/model/ConfigInfo.h"
#include "engine/player/AliasType.h"
#include "engine/player/EditBgMusicOperation.h"
#include "engine/player/LocalScriptServer.h"
#include "engine/player/Movie.h"
#include "engine/player/MxSubtitle.h"
#include "engine/player/PlayScriptWriter.h"
#include "engine/player/PlayerResult.h"
#include "engine/rig/Background.h"
#include "engine/rig/MxBundle.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"
#include "engine/rig/MxScene.h"
#include "platform/core/RunLoop.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& Editor::staticClassInfo() {
  static const auto info = platform::ClassBuilder<Editor>("Editor", &Player::staticClassInfo()).build();
  return info;
}

namespace {

double fraction(double value, double unit) {
  return MathUtil::floor(value / unit, 10000);
}

PlayScriptItemRef pattern(const Text& object, const char* fun) {
  auto p = std::make_shared<PlayScriptItem>();
  p->object = object;
  p->fun = fun;
  return p;
}

// A step index written in base 26 (digits 0-9, then a-p).
std::string base26(int n) {
  static const char* digits = "0123456789abcdefghijklmnop";
  if (n <= 0) return "0";
  std::string out;
  for (; n > 0; n /= 26) out.insert(out.begin(), digits[n % 26]);
  return out;
}

}  // namespace

Editor::Editor() {
  imagePixel = std::numeric_limits<double>::quiet_NaN();
  // The asset manager keeps pixel data: characters are picked by their pixels.
  mAssetManager->setUsePixelHitTest(true);
  _finalityItem = std::make_shared<PlayScriptItem>();
  _finalityItem->fun = "finality";
  _finalityItem->delay = 0;
  addOwnListener("runtimeRegister", &Editor::onRuntimeRegister);
  imagePixel = ConfigInfo::instance()->imagePixel;
}

Editor::~Editor() = default;

// ---- Construction and teardown ---------------------------------------------

void Editor::initialize() {
  Player::initialize();
}

void Editor::dispose() {
  clear();
  Player::dispose();
}

void Editor::clear() {
  // A pending "load.complete" or draft completion belongs to the film dropped here.
  ++loadSerial_;
  loading_ = false;
  // Material loads still running end now, each with its complete event, before
  // the player cancels the asset queue under them.
  cancelMaterialLoads();
  if (_movie) setSelected(nullptr);
  Player::clear();
  sb2->clear();
  _execStackTem.clear();
  _execStepItemInfoTem->clear();
  _execStepItemSnapshotInfoTem->clear();
  _cacheScriptItems.clear();
  mTempDub.reset();
  resetStepStack();
  mCurrentEditStep = 0;
}

// ---- Loading ----------------------------------------------------------------

bool Editor::checkLocal() const {
  return LocalScriptServer::instance().checkScript(ConfigInfo::instance()->currentUser);
}

void Editor::loadNew(const Value& header) {
  ++loadSerial_;
  loading_ = false;
  if (mScreenplay) mScreenplay->dispose();
  _requestHeaders = header;
  mScreenplay = std::make_shared<Screenplay>(std::nullopt, std::nullopt, _requestHeaders, mAssetManager);
  dispatchEventWith(EVENT_TYPE_LOAD_BEGIN);
  _scriptId = mScreenplay->id();
  _scriptUrl = mScreenplay->url();
  createScript();
}

void Editor::createScript() {
  mScreenplay->create();
  _scriptStageWidth = mScreenplay->stageWidth();
  _scriptStageHeight = mScreenplay->stageHeight();
  _scriptImagePixel = mScreenplay->stagePixel();
  _playScript = std::make_shared<PlayScript>();
  eval(_playScript);
  initMovie();

  const std::string alias = "S" + StringUtil::generateUniqueName();
  auto scene = _movie->addScene(alias, NEW_SCENE_COLOR, std::nullopt);
  Value ctx = context();
  ctx.set(alias, Value(scene));
  dispatchEventWith("runtimeRegister", false, Value(scene));
  _movie->switchScene(scene);

  auto first = generateStepInfo();
  _steps.push_back(_execStack->length());
  _execStack->appendItem(first);

  if (_subtitle) _subtitle->play("");
  auto setting = std::make_shared<PlayScriptItem>();
  setting->object = OBJECT_NAME_SUBTITLE;
  setting->fun = "setting";
  setting->setArg(Value::array({Value("simhei"), Value(30), Value(16777215), Value(80)}));
  _execStack->appendItem(setting);
  auto finality = std::make_shared<PlayScriptItem>();
  finality->fun = "finality";
  _execStack->appendItem(finality);
  scheduleLoadComplete();
}

void Editor::loadLocal(const Value& header) {
  ++loadSerial_;
  if (mScreenplay) mScreenplay->dispose();
  _requestHeaders = header;
  mScreenplay = std::make_shared<Screenplay>(std::nullopt, std::nullopt, _requestHeaders, mAssetManager);
  loading_ = true;
  const uint64_t serial = loadSerial_;
  mScreenplay->loadLocalData(platform::callable_fn<void(int)>(this, [this, serial](int result) {
    if (serial != loadSerial_) return;  // cleared or reloaded since
    onLoadLocalComplete(result);
  }));
}

void Editor::onLoadLocalComplete(int result) {
  loading_ = false;
  if (result != PlayerResult::OK || !mScreenplay) {
    dispatchEventWith(EVENT_TYPE_LOAD_ERROR);
    return;
  }
  _scriptId = mScreenplay->id();
  _scriptStageWidth = mScreenplay->stageWidth();
  _scriptStageHeight = mScreenplay->stageHeight();
  _scriptImagePixel = mScreenplay->stagePixel();
  mTotalTime = mScreenplay->totalTime();
  initMovie();
  _playScript = std::make_shared<PlayScript>(mScreenplay->content().value_or(""));
  if (!_playScript->parseError().empty()) {
    // A draft that cannot be read is not edited (a save would replace it by the part that was read).
    logger_.error(0, "loadLocal", _playScript->parseError());
    loading_ = true;
    dispatchEventWith(EVENT_TYPE_LOAD_ERROR);
    return;
  }
  eval(_playScript);
  resetStepStack();
  scheduleLoadComplete();
}

void Editor::scheduleLoadComplete() {
  const uint64_t serial = loadSerial_;
  Ticker::doOnce(100, platform::callable_fn<void(const platform::ValueList&)>(
                          this, [this, serial](const platform::ValueList&) {
                            if (serial != loadSerial_ || isDispose()) return;
                            dispatchEventWith(EVENT_TYPE_LOAD_COMPLETE);
                          }));
}

void Editor::abandon() {
  LocalScriptServer::instance().abandon(ConfigInfo::instance()->currentUser);
}

// ---- Edit state -------------------------------------------------------------

void Editor::edited() {
  if (mScreenplay) mScreenplay->edited();
  mTotalTime = calcStepFireTime(stepTotal());
  mOnEditListener.trigger();
}

bool Editor::hasEdited() const {
  return mScreenplay && mScreenplay->isEdited();
}

bool Editor::isChanged() const {
  const int status = _execStepItemInfoTem->status;
  if (status != StepItemInfo::STATUS_NONE && status != StepItemInfo::STATUS_NORMAL) return true;
  return isDubChanging();
}

double Editor::scriptLength() {
  return calcStepFireTime(stepTotal());
}

void Editor::dispatchEditorNotify(const Value& data) {
  dispatchEventWith("notify", false, data);
}

void Editor::hideClone() {
  if (_selectedClone) _selectedClone->setExists(false);
}

// ---- Steps ------------------------------------------------------------------

bool Editor::isOpenStep(int index) const {
  return stepOpen_ && index == mCurrentEditStep;
}

void Editor::resetStepStack() {
  mCurrentEditStep = stepTotal();
  stepOpen_ = false;
  _execStackTem.clear();
  _execStepItemInfoTem->status = StepItemInfo::STATUS_NORMAL;
  _execStepItemSnapshotInfoTem->status = StepItemInfo::STATUS_NORMAL;
}

void Editor::readStep(int _p) {
  if (stepTotal() < 1) return;
  StepList film(*_execStack, _steps);
  // Records without an alias get their index as one first, so the open
  // record carries the alias confirm finds its step by.
  for (int i = 0; i < film.stepTotal(); ++i)
    if (auto r = film.record(i); r && !r->alias) r->alias = base26(i);
  resetStepStack();
  auto record = film.record(_p);
  if (!record) return;
  mCurrentEditStep = _p;
  stepOpen_ = true;
  _execStepItemInfoTem->copyFrom(record);
  logger_.debug("readStep", JsonField::toValue(record->alias));
  const int last = film.stepTotal() - 1;
  if (_p == last) _execStepItemSnapshotInfoTem->copyFrom(record);

  const Text sceneAlias = currentSceneAlias();
  auto snapScene = _execStepItemInfoTem->getSnapshotSceneInfoByAlias(sceneAlias);
  auto startScene = _execStepItemInfoTem->getSceneInfoByAlias(sceneAlias);
  const bool changed = _p == 0 || !snapScene || !startScene || snapScene->id != startScene->id;
  dispatchEditorNotify(Value::map({{"type", Value(NOTIFY_TYPE_STEP_SCENE_BACKGROUND_CHANGED)},
                                   {"changed", Value(changed)},
                                   {"index", Value(_p)}}));
  if (_p < last) {
    _execStepItemSnapshotInfoTem->copyFrom(film.record(_p + 1));
    for (const auto& item : loadStepItems(_p)) _execStackTem.appendItem(item->clone());
  }
  clearScene();
}

bool Editor::buffersMatchOpenStep() const {
  if (!stepOpen_) return false;
  auto record = StepList(*_execStack, const_cast<std::vector<int>&>(_steps)).record(mCurrentEditStep);
  return record && record->alias == _execStepItemInfoTem->alias;
}

void Editor::confirm() {
  if (_execStepItemInfoTem->status == StepItemInfo::STATUS_ABNORMAL) {
    logger_.error(-9002, "步状态异常!");
    return;
  }
  hideClone();
  const int cur = mCurrentEditStep;
  const int n = stepTotal();
  int flag = OPERATION_FLAG_NONE;
  switch (_execStepItemInfoTem->status) {
    case StepItemInfo::STATUS_UPDATED:
      flag = cur == n - 2 ? OPERATION_FLAG_UPDATE_LAST : cur < n - 1 ? OPERATION_FLAG_UPDATE : OPERATION_FLAG_APPEND;
      break;
    case StepItemInfo::STATUS_PREDELETE:
      flag = OPERATION_FLAG_DELETE;
      break;
    default:
      break;
  }
  if (flag != OPERATION_FLAG_NONE && !buffersMatchOpenStep()) {
    logger_.error(-9002, "confirm: the edit buffers belong to no step of the film");
    flag = OPERATION_FLAG_NONE;
  }
  _operationFlag.flag = flag;
  StepList film(*_execStack, _steps);
  const PlayScriptItemList& statements = *_execStackTem.items;
  switch (flag) {
    case OPERATION_FLAG_APPEND:
      film.confirmAppend(*_execStepItemInfoTem, statements, *_execStepItemSnapshotInfoTem, _finalityItem);
      dispatchEditorNotify(Value::map(
          {{"type", Value(NOTIFY_TYPE_STEP_APPEND)}, {"data", Value::map({{"status", Value(0)}})}}));
      break;
    case OPERATION_FLAG_UPDATE:
      film.confirmUpdate(cur, *_execStepItemInfoTem, statements, *_execStepItemSnapshotInfoTem);
      break;
    case OPERATION_FLAG_UPDATE_LAST:
      film.confirmUpdateLast(cur, *_execStepItemInfoTem, statements, *_execStepItemSnapshotInfoTem);
      break;
    case OPERATION_FLAG_DELETE:
      deleteStep(cur);
      break;
    default:
      break;
  }
}

PlayScriptItemRef Editor::generateStepInfo() {
  auto record = std::make_shared<StepItemInfo>();
  record->alias = StringUtil::generateUniqueName();
  record->status = StepItemInfo::STATUS_NONE;
  record->camera->alias = OBJECT_NAME_CAMERA;
  if (_camera) {
    record->camera->x = fraction(_camera->x(), MxGlobal::sceneWidth);
    record->camera->y = fraction(_camera->y(), MxGlobal::sceneHeight);
    record->camera->z = fraction(_camera->z(), MxGlobal::sceneDepth);
    record->camera->focal = _camera->focal();
  }
  record->camera->speed = 0;
  if (auto s = scene()) {
    auto info = std::make_shared<StepSceneInfo>();
    info->alias = s->alias();
    info->color = s->backgroundColor();
    info->id = s->id();
    record->scenes.push_back(info);
  }
  record->snapshotScenesCopyFrom(record->scenes);
  record->snapshotCameraCopyFrom(record->camera);
  return StepList::stepStatement(record);
}

int Editor::insertStep(int start) {
  return StepList(*_execStack, _steps).insertStep(start);
}

int Editor::deleteStep(int index) {
  StepList(*_execStack, _steps).deleteStep(index);
  readStep(currentStep());
  edited();
  return index;
}

int Editor::copyStep(int index) {
  StepList film(*_execStack, _steps);
  tmpPlayScriptItem = film.stepItem(index);
  return film.copyStep(index, _cacheScriptItems);
}

int Editor::pasteStep(int start) {
  const int result = StepList(*_execStack, _steps).pasteStep(start, _cacheScriptItems);
  if (result >= 0) edited();
  return result;
}

int Editor::pasteAfterStep() {
  return StepList(*_execStack, _steps).pasteAfterStep(currentStep(), _cacheScriptItems, _finalityItem);
}

void Editor::playSection(int from, int to) {
  setCurrentStep(from);
  setTargetStep(to);
  mIsPreview = true;
  doPlay();
}

void Editor::preview() {
  Player::gotoStep(currentStep());
}

double Editor::currentStepTemDealy() const {
  return StepList::largestDelay(*_execStackTem.items);
}

Value Editor::getCurStepActionsByAlias(const std::string& alias) const {
  Value out = Value::array();
  auto found = _execStackTem.queryItems(pattern(alias, "play").get());
  for (auto it = found->rbegin(); it != found->rend(); ++it)
    if ((*it)->arg().length() > 0) out.push((*it)->arg().at(0));
  return out;
}

platform::ByteArrayRef Editor::getCurStepSoundByAlias(const std::string& alias) const {
  auto item = _execStackTem.getItem(pattern(alias, "playSound").get());
  if (!item || item->arg().length() < 1) return nullptr;
  return mAssetManager->getSoundByteArray(ResUtils::getDubFullName(item->arg().at(0).toString()));
}

// ---- Player operations replaced ---------------------------------------------

double Editor::getStepTimeLength(int index) {
  if (isOpenStep(index)) return currentStepTemDealy();
  return Player::getStepTimeLength(index);
}

std::shared_ptr<ScriptItems> Editor::getStepStack(int index) {
  if (!isOpenStep(index)) return Player::getStepStack(index);
  auto list = std::make_shared<PlayScriptItemList>(parseStepInfo(StepList::stepStatement(_execStepItemInfoTem), true));
  list->insert(list->end(), _execStackTem.items->begin(), _execStackTem.items->end());
  return std::make_shared<ScriptItems>(list);
}

void Editor::gotoAndStop(int p) {
  if (!isOpenStep(currentStep())) {
    Player::gotoAndStop(p);
    return;
  }
  clearScene();
  doStop();
  setCurrentStep(p);
  auto list = std::make_shared<PlayScriptItemList>(parseStepInfo(StepList::stepStatement(_execStepItemInfoTem), true));
  fireScriptItem(std::make_shared<ScriptItems>(list));
}

void Editor::gotoStep(int p) {
  Player::gotoAndStop(p);
  readStep(p);
  Player::gotoStep(p);
}

void Editor::play() {
  resetStepStack();
  Player::play();
}

void Editor::gotoAndPlay(int index) {
  resetStepStack();
  Player::gotoAndPlay(index);
}

// ---- Snapshots ----------------------------------------------------------------

Text Editor::currentSceneAlias() const {
  auto s = scene();
  return s ? s->alias() : std::nullopt;
}

std::shared_ptr<StepBundleInfo> Editor::makeBundleRecord(const std::shared_ptr<MxBundle>& bundle) const {
  auto r = std::make_shared<StepBundleInfo>();
  r->alias = bundle->alias();
  r->id = bundle->id();
  r->x = fraction(bundle->x(), MxGlobal::sceneWidth);
  r->y = fraction(bundle->y(), MxGlobal::sceneHeight);
  r->z = fraction(bundle->z(), MxGlobal::sceneDepth);
  r->facing = static_cast<int>(bundle->f());
  r->scale = bundle->scale();
  const std::string kind = AliasType::getType(bundle->alias().value_or(""));
  if (kind == AliasType::SCENE_MAIN || kind == AliasType::SCENE_ITEM)
    if (auto background = std::dynamic_pointer_cast<Background>(bundle)) r->owner = background->sceneId();
  return r;
}

std::shared_ptr<StepBundleInfo> Editor::bundleRecord(const std::shared_ptr<MxBundle>& bundle) const {
  return _execStepItemSnapshotInfoTem->getSnapshotBundleInfoByAlias(currentSceneAlias(), bundle->alias());
}

void Editor::appendBundleSnapshot(const std::shared_ptr<MxBundle>& bundle) {
  _execStepItemSnapshotInfoTem->status = StepItemInfo::STATUS_UPDATED;
  if (auto s = _execStepItemSnapshotInfoTem->getSnapshotSceneInfoByAlias(currentSceneAlias()))
    s->bundles.push_back(makeBundleRecord(bundle));
}

void Editor::deleteBundleSnapshot(const std::shared_ptr<MxBundle>& bundle) {
  auto s = _execStepItemSnapshotInfoTem->getSnapshotSceneInfoByAlias(currentSceneAlias());
  if (!s) return;
  s->delBundleInfoByAlias(bundle->alias());
  _execStepItemSnapshotInfoTem->status = StepItemInfo::STATUS_UPDATED;
}

void Editor::updateBundleSnapshot(const std::shared_ptr<MxBundle>& bundle) {
  _execStepItemSnapshotInfoTem->status = StepItemInfo::STATUS_UPDATED;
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

void Editor::updateBundleSnapshotPoint(const std::shared_ptr<MxBundle>& bundle, const MxPoint& point) {
  _execStepItemSnapshotInfoTem->status = StepItemInfo::STATUS_UPDATED;
  if (auto r = bundleRecord(bundle)) {
    r->x = point.x;
    r->y = point.y;
    r->z = point.z;
  }
}

void Editor::updateBundleSnapshotAnim(const std::shared_ptr<MxBundle>& bundle, const Value& animArg, bool isMain) {
  _execStepItemSnapshotInfoTem->status = StepItemInfo::STATUS_UPDATED;
  auto r = bundleRecord(bundle);
  if (!r) return;
  if (isMain) {
    r->setMainAnimArg(animArg);
    r->setSecondAnimArg(Value::array());
  } else {
    r->setSecondAnimArg(animArg);
  }
}

void Editor::updateSceneSnapshot(const std::shared_ptr<MxScene>& s) {
  _execStepItemSnapshotInfoTem->status = StepItemInfo::STATUS_UPDATED;
  if (!s) return;
  if (auto info = _execStepItemSnapshotInfoTem->getSnapshotSceneInfoByAlias(s->alias())) {
    info->color = s->backgroundColor();
    info->id = s->id();
  }
}

void Editor::updateCameraSnapshot(const std::shared_ptr<MxCamera>& camera) {
  _execStepItemSnapshotInfoTem->status = StepItemInfo::STATUS_UPDATED;
  if (!camera) return;
  auto& c = *_execStepItemSnapshotInfoTem->snapshotCamera;
  c.alias = camera->alias();
  c.x = fraction(camera->x(), MxGlobal::sceneWidth);
  c.y = fraction(camera->y(), MxGlobal::sceneHeight);
  c.z = fraction(camera->z(), MxGlobal::sceneDepth);
  c.focal = camera->focal();
  c.speed = camera->speed();
}

StepBundleList Editor::loadStepBundleInfosBySteps(const Text& sceneAlias, const Text& bundleId, const Text& owner,
                                                  int p, const Value& excludes) const {
  StepBundleList list;
  StepList film(*_execStack, const_cast<std::vector<int>&>(_steps));
  if (p < 0 || p >= film.stepTotal()) return list;
  auto search = [&](int i) {
    list.clear();
    auto r = film.record(i);
    if (!r) return false;
    r->loadBundleInfoByIdAndOwner(sceneAlias, bundleId, owner, list);
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::shared_ptr<StepBundleInfo>& b) {
                                for (size_t k = 0; k < excludes.length(); ++k)
                                  if (JsonField::toValue(b->alias) == excludes.at(k)) return true;
                                return false;
                              }),
               list.end());
    return !list.empty();
  };
  for (int i = p - 1; i >= 0; --i)
    if (search(i)) return list;
  for (int i = p + 1; i < film.stepTotal(); ++i)
    if (search(i)) return list;
  list.clear();
  return list;
}

// ---- Stage events -------------------------------------------------------------

void Editor::onBundleScale(const std::shared_ptr<MxBundle>& b) {
  if (auto r = _execStepItemInfoTem->getBundleInfoByAlias(currentSceneAlias(), b->alias())) {
    r->scale = b->scale();
    _execStepItemInfoTem->status = StepItemInfo::STATUS_UPDATED;
    updateBundleSnapshot(b);
  }
  edited();
}

void Editor::onBundleMoved(const std::shared_ptr<MxBundle>& b) {
  auto r = _execStepItemInfoTem->getBundleInfoByAlias(currentSceneAlias(), b->alias());
  if (!r) return;
  r->x = fraction(b->x(), MxGlobal::sceneWidth);
  r->y = fraction(b->y(), MxGlobal::sceneHeight);
  r->z = fraction(b->z(), MxGlobal::sceneDepth);
  _execStepItemInfoTem->status = StepItemInfo::STATUS_UPDATED;
  updateBundleSnapshot(b);
  edited();
}

void Editor::onCameraMoved() {
  updateCameraSnapshot(_camera);
  auto move = std::make_shared<PlayScriptItem>();
  move->object = OBJECT_NAME_CAMERA;
  move->fun = "moveTo";
  move->setArg(Value::array({Value(_camera->x() / MxGlobal::sceneWidth), Value(_camera->y() / MxGlobal::sceneHeight),
                             Value(_camera->z() / MxGlobal::sceneDepth), Value(_camera->speed())}));
  move->delay = _camera->speed();
  if (auto existing = _execStackTem.getItem(move.get()))
    existing->copyItem(*move);
  else
    _execStackTem.appendItem(move->clone());
  if (auto follow = _execStackTem.getItem(pattern(OBJECT_NAME_CAMERA, "follow").get())) {
    _camera->follow(nullptr);
    _execStackTem.deleteItem(follow);
  }
  _execStepItemInfoTem->status = StepItemInfo::STATUS_UPDATED;
  edited();
}

void Editor::putCameraBack() {
  if (!_camera) return;
  if (auto move = _execStackTem.getItem(pattern(OBJECT_NAME_CAMERA, "moveTo").get());
      move && move->arg().length() >= 3) {
    _camera->moveTo(move->arg().at(0).toNumber(), move->arg().at(1).toNumber(), move->arg().at(2).toNumber(), 0);
    return;
  }
  const auto& c = *_execStepItemInfoTem->camera;
  _camera->moveTo(c.x, c.y, c.z, 0);
}

void Editor::removeFollowOf(const Text& alias) {
  const std::string named = "{" + alias.value_or("") + "}";
  for (const auto& item : *_execStackTem.queryItems(pattern(OBJECT_NAME_CAMERA, "follow").get())) {
    if (item->arg().length() > 0 && item->arg().at(0).isString() && item->arg().at(0).str() == named) {
      _execStackTem.deleteItem(item);
      return;
    }
  }
}

void Editor::onBundleFacing(platform::Event& e) {
  auto character = e.data().as<MxBundle>();
  if (!character) return;
  hideClone();
  const Text sceneAlias = currentSceneAlias();
  if (auto r = _execStepItemInfoTem->getBundleInfoByAlias(sceneAlias, character->alias())) {
    r->facing = static_cast<int>(character->f());
    updateBundleSnapshot(character);
  }
  _execStackTem.deleteItems(pattern(character->alias(), "play").get());
  if (_camera && _camera->target() == character) {
    putCameraBack();
    _camera->follow(nullptr);
    updateCameraSnapshot(_camera);
  }
  removeFollowOf(character->alias());
  _execStepItemInfoTem->status = StepItemInfo::STATUS_UPDATED;
  edited();
  if (auto initial = character->initAnimId())
    addMaterial(*initial, Value::map({{"objectId", JsonField::toValue(character->id())},
                                      {"alias", JsonField::toValue(character->alias())}}));
}

void Editor::dropBundle(const std::shared_ptr<MxBundle>& bundle) {
  if (!bundle) return;
  hideClone();
  bundle->setExists(false);
  if (auto s = _execStepItemInfoTem->getSceneInfoByAlias(currentSceneAlias())) s->delBundleInfoByAlias(bundle->alias());
  deleteBundleSnapshot(bundle);
  auto mine = std::make_shared<PlayScriptItem>();
  mine->object = bundle->alias();
  if (mine->object && !mine->object->empty()) _execStackTem.deleteItems(mine.get());
  if (_camera && _camera->target() == bundle) {
    putCameraBack();
    _camera->follow(nullptr);
    updateCameraSnapshot(_camera);
    removeFollowOf(bundle->alias());
  }
  _execStepItemInfoTem->status = StepItemInfo::STATUS_UPDATED;
  setSelected(nullptr);
  dispatchEditorNotify(Value::map({{"type", Value(NOTIFY_TYPE_UNSELECTED_AUTO)}}));
  edited();
}

void Editor::resetBundle(const std::shared_ptr<MxBundle>& bundle) {
  if (!bundle) return;
  hideClone();
  const Text sceneAlias = currentSceneAlias();
  auto snap = _execStepItemInfoTem->getSnapshotSceneInfoByAlias(sceneAlias);
  auto start = _execStepItemInfoTem->getSceneInfoByAlias(sceneAlias);
  auto snapRecord = snap ? snap->getBundleInfoByAlias(bundle->alias()) : nullptr;
  auto startRecord = start ? start->getBundleInfoByAlias(bundle->alias()) : nullptr;
  if (!snapRecord || !startRecord || snap->id != start->id) return;
  hideClone();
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
  updateBundleSnapshot(bundle);

  auto plays = _execStackTem.queryItems(pattern(bundle->alias(), "play").get());
  PlayScriptItemRef lastWalk;
  for (const auto& item : *plays) {
    const Value args = item->arg();
    const std::string id = args.at(0).toString();
    const int speed = args.at(1).toInt32();
    const Value target = args.length() > 2 ? args.at(2) : Value(nullptr);
    const Value holds = args.length() > 3 ? args.at(3) : Value(nullptr);
    auto anim = mAssetManager->getAnimInfo(id);
    if (anim && anim->finality) {
      if (anim->isMovable() && target.truthy()) {
        lastWalk = item;
      } else if (!anim->looped) {
        MxPoint offset = bundle->calcAnimOffset(anim);
        updateBundleSnapshotPoint(bundle, MxPoint(fraction(bundle->x() + offset.x, MxGlobal::sceneWidth),
                                                  fraction(bundle->y() + offset.y, MxGlobal::sceneHeight),
                                                  fraction(bundle->z() + offset.z, MxGlobal::sceneDepth)));
      }
      if (anim->next && anim->next != anim->id)
        updateBundleSnapshotAnim(bundle, Value::array({Value(*anim->next), Value(speed), Value(nullptr), holds}), true);
    }
    bundle->play(id, speed, target, std::nullopt, holds, 0);
  }
  const Text initial = bundle->initAnimId();
  if (plays->empty() || (plays->size() == 1 && plays->front()->arg().at(0).toString() == initial.value_or(""))) {
    for (const auto& item : *plays) _execStackTem.deleteItem(item);
    startRecord->facing = snapRecord->facing;
    startRecord->setMainAnimArg(snapRecord->mainAnimArg());
    startRecord->setSecondAnimArg(snapRecord->secondAnimArg());
    bundle->facing(startRecord->facing);
    updateBundleSnapshot(bundle);
    const Value main = startRecord->mainAnimArg();
    const Value second = startRecord->secondAnimArg();
    if (main.length() > 3)
      bundle->playLast(JsonField::text(main.at(0)), main.at(1).toInt32(), main.at(2), main.at(3));
    if (second.length() > 3)
      bundle->playLast(JsonField::text(second.at(0)), second.at(1).toInt32(), Value(nullptr), second.at(3));
    updateBundleSnapshotAnim(bundle, main, true);
    updateBundleSnapshotAnim(bundle, second, false);
  }
  if (lastWalk) {
    const Value target = lastWalk->arg().at(2);
    const double tx = target.get("x").toNumber(), ty = target.get("y").toNumber(), tz = target.get("z").toNumber();
    updateBundleSnapshotPoint(bundle, MxPoint(tx, ty, tz));
    if (_camera && _camera->target() == bundle) {
      putCameraBack();
      auto& c = *_execStepItemSnapshotInfoTem->snapshotCamera;
      c.alias = _camera->alias();
      c.x = ((tx - startRecord->x) * MxGlobal::sceneWidth + _camera->x()) / MxGlobal::sceneWidth;
      c.y = ((ty - startRecord->y) * MxGlobal::sceneHeight + _camera->y()) / MxGlobal::sceneHeight;
      c.z = (_camera->z() - (tz - startRecord->z) * MxGlobal::sceneDepth) / MxGlobal::sceneDepth;
      c.focal = _camera->focal();
      c.speed = _camera->speed();
      _execStepItemSnapshotInfoTem->status = StepItemInfo::STATUS_UPDATED;
    }
  }
  _execStepItemInfoTem->status = StepItemInfo::STATUS_UPDATED;
  if (_selectedClone && _selectedClone->getConstraintValue("cloneOwner").as<MxBundle>() == bundle) hideClone();
  edited();
}

// ---- Saving -------------------------------------------------------------------

bool Editor::openStepWritable() const {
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

bool Editor::save() {
  if (saving_ || loading_ || !mScreenplay || !_movie) {
    logger_.warn("save refused:", saving_ ? "a save runs" : loading_ ? "a film is loading" : "no film");
    return false;
  }
  saving_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{saving_};

  // 1. Nothing is closed unless the open step can be written.
  const bool changing = _execStepItemInfoTem->status == StepItemInfo::STATUS_UPDATED ||
                        _execStepItemInfoTem->status == StepItemInfo::STATUS_PREDELETE;
  if (changing && buffersMatchOpenStep() && !openStepWritable()) return false;
  confirm();
  // The open step is in the film now: a retry must not close it again.
  const Text pendingDub = isDubChanging() ? mTempDub : std::nullopt;
  resetStepStack();

  // 2. The text and the material list, built before anything is handed over.
  FilmScriptWriter::Written written;
  try {
    written = FilmScriptWriter::write(*_execStack->items, _playScript ? _playScript->actionScript().toString() : "",
                                      mAssetManager.get());
  } catch (const std::exception& e) {
    logger_.error(PlayerResult::UPLOAD_SCRIPT_ERROR, "save: the film cannot be written", e.what());
    return false;
  }
  const double total = std::floor(calcStepFireTime(stepTotal()) * 1000) / 1000;

  // 3. Text, voice-over, length, materials and the draft together.
  const std::string previousText = sb2->toString();
  const Text previousDub = mScreenplay->dub();
  const double previousTotal = mScreenplay->totalTime();
  SourceList previousSources = *mScreenplay->sourceList();
  if (pendingDub) updateDub(pendingDub);
  const Text dub = getDub();
  sb2->clear();
  sb2->append(written.text);
  mScreenplay->setScript(sb2);
  mScreenplay->setMp3s(dub && !dub->empty() ? std::vector<std::string>{*dub} : std::vector<std::string>{});
  mScreenplay->changeTotalTime(total);
  *mScreenplay->sourceList() = std::move(written.sources);
  try {
    mScreenplay->save2Local();
  } catch (const std::exception& e) {
    logger_.error(PlayerResult::UPLOAD_SCRIPT_ERROR, "save: the draft cannot be stored", e.what());
    sb2->clear();
    sb2->append(previousText);
    mScreenplay->changeDub(previousDub);
    mScreenplay->changeTotalTime(previousTotal);
    *mScreenplay->sourceList() = std::move(previousSources);
    return false;
  }
  if (pendingDub) mTempDub = "";
  edited();
  return true;
}

void Editor::upload(Screenplay::ResultFn onResult) {
  if (!save()) {
    // Reported on a later turn, as every upload result is.
    platform::RunLoop::main().post(platform::callable_fn<void()>(
        this, [onResult] { onResult(PlayerResult::UPLOAD_SCRIPT_ERROR); }));
    return;
  }
  mScreenplay->upload(std::move(onResult));
}

bool Editor::savepreview(const platform::ByteArrayRef& data) {
  auto copy = platform::ByteArray::create();
  if (data) copy->writeBytes(*data);
  LocalScriptServer::instance().savePreview(ConfigInfo::instance()->currentUser, copy);
  return true;
}

void Editor::updateDub(const Text& value) {
  if (mScreenplay) mScreenplay->changeDub(value);
}

// ---- Voice-over, music, subtitle ----------------------------------------------

void Editor::changeDub(const Text& value) {
  mTempDub = value;
  updateAudio(value);
  edited();
}

bool Editor::isDubChanging() const {
  return mTempDub && !mTempDub->empty();
}

void Editor::saveAudioRecord() {
  if (isDubChanging()) updateDub(mTempDub);
}

void Editor::cancelAudioRecord() {
  updateAudio(getDub());
  mTempDub = "";
  edited();
}

void Editor::changeBgMusic(const Text& id) {
  if (!mScreenplay) return;
  std::make_shared<EditBgMusicOperation>(id.value_or(""))->run(*mScreenplay);
  updateBgMusic(getBGMusic());
  // The music is part of the film: the change is an edit like any other.
  edited();
}

void Editor::previewBGMusic(const Text& id) {
  doStop();
  if (mAudioPlayer) mAudioPlayer->playBgMusic(id.value_or(""), 0, true);
}

void Editor::pauseBGMusic() {
  if (mAudioPlayer) mAudioPlayer->stop();
}

void Editor::changeSubtitle(const std::string& text, bool autoSave) {
  if (_subtitle) _subtitle->play(text);
  auto line = std::make_shared<PlayScriptItem>();
  line->object = OBJECT_NAME_SUBTITLE;
  line->fun = "play";
  line->setArg(Value::array({Value(_subtitle ? _subtitle->text() : text)}));
  line->delay = 0;
  auto search = pattern(OBJECT_NAME_SUBTITLE, "play");
  if (!autoSave) {
    if (auto existing = _execStackTem.findItem(search.get()))
      existing->copyItem(*line);
    else
      _execStackTem.appendItem(line->clone());
    _execStepItemInfoTem->status = StepItemInfo::STATUS_UPDATED;
    edited();
    return;
  }
  StepList film(*_execStack, _steps);
  const int cur = currentStep();
  if (cur < 0 || cur >= film.stepTotal()) return;
  const int first = _steps[cur] + 1;
  int end = cur + 1 < film.stepTotal() ? _steps[cur + 1] : _execStack->length();
  if (auto existing = _execStack->findItem(search.get(), first, end)) {
    existing->copyItem(*line);
  } else {
    // On the last step the line goes before the closing "finality".
    if (cur + 1 >= film.stepTotal()) {
      auto last = _execStack->getlastItem();
      if (last && last->fun == "finality" && end - 1 >= first) end = end - 1;
    }
    if (end < _execStack->length())
      _execStack->insertItem(end, line->clone());
    else
      _execStack->appendItem(line->clone());
  }
  freshSteps(cur);
}

}  // namespace tarvine
