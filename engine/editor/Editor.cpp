#include "engine/editor/Editor.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/assets/AssetManager.h"
#include "engine/assets/AudioPlayer.h"
#include "engine/assets/ResUtils.h"
#include "engine/editor/CharacterDrag.h"
#include "engine/editor/FilmScriptWriter.h"
#include "engine/editor/MaterialLoads.h"
#include "engine/editor/OpenStep.h"
#include "engine/editor/StepList.h"
#include "engine/editor/TouchEditing.h"
#include "engine/foundation/EventType.h"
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
#include "engine/rig/StagePosition.h"
#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"
#include "platform/scene/Stage.h"
#include "platform/scene/TouchEvent.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& Editor::staticClassInfo() {
  static const auto info = platform::ClassBuilder<Editor>("Editor", &Player::staticClassInfo()).build();
  return info;
}

Editor::Editor()
    : openStep_(std::make_unique<OpenStep>(static_cast<OpenStepHost&>(*this))),
      materialLoads_(std::make_unique<MaterialLoads>(static_cast<MaterialLoadsHost&>(*this), *openStep_)),
      characterDrag_(std::make_unique<CharacterDrag>(static_cast<CharacterDragHost&>(*this), *openStep_)),
      touchEditing_(std::make_unique<TouchEditing>(static_cast<TouchEditingHost&>(*this))) {
  imagePixel = std::numeric_limits<double>::quiet_NaN();
  // The asset manager keeps pixel data: characters are picked by their pixels.
  mAssetManager->setUsePixelHitTest(true);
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
  loads_.drop();
  loading_ = false;
  // Material loads still running end now, each with its complete event, before
  // the player cancels the asset queue under them.
  materialLoads_->cancelMaterialLoads();
  if (_movie) setSelected(nullptr);
  Player::clear();
  sb2->clear();
  _cacheScriptItems.clear();
  mTempDub.reset();
  openStep_->clear();
}

// ---- Loading ----------------------------------------------------------------

bool Editor::checkLocal() const {
  return LocalScriptServer::instance().checkScript(ConfigInfo::instance()->currentUser);
}

void Editor::loadNew(const Value& header) {
  loads_.drop();
  filmClosed();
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
  loads_.drop();
  filmClosed();
  if (mScreenplay) mScreenplay->dispose();
  _requestHeaders = header;
  mScreenplay = std::make_shared<Screenplay>(std::nullopt, std::nullopt, _requestHeaders, mAssetManager);
  loading_ = true;
  const auto ticket = loads_.current();
  mScreenplay->loadLocalData(platform::callable_fn<void(int)>(this, [this, ticket](int result) {
    if (!loads_.isCurrent(ticket)) return;  // cleared or reloaded since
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
  const auto ticket = loads_.current();
  Ticker::doOnce(100, platform::callable_fn<void(const platform::ValueList&)>(
                          this, [this, ticket](const platform::ValueList&) {
                            if (!loads_.isCurrent(ticket)) return;
                            announceLoadComplete();
                          }));
}

void Editor::abandon() {
  LocalScriptServer::instance().abandon(ConfigInfo::instance()->currentUser);
}

// ---- Edit state -------------------------------------------------------------

void Editor::edited() {
  ++edits_;
  if (mScreenplay) mScreenplay->edited();
  mTotalTime = calcStepFireTime(stepTotal());
  mOnEditListener.trigger();
}

bool Editor::hasEdited() const {
  return mScreenplay && mScreenplay->isEdited();
}

bool Editor::isChanged() const {
  const int status = openStep_->openRecord()->status;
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

// ---- Helpers of the parts ----------------------------------------------------

void Editor::notifyEditor(const char* type, const Value& object) {
  Value data = Value::map({{"type", Value(type)}});
  if (!object.isUndefined()) data.set("object", object);
  dispatchEditorNotify(data);
}

std::shared_ptr<MxBundle> Editor::sceneBundle(const Text& alias) const {
  auto s = scene();
  if (!s || !alias) return nullptr;
  return std::dynamic_pointer_cast<MxBundle>(s->getChildByAlias(alias));
}

void Editor::bundleToStart(const std::shared_ptr<MxBundle>& character, bool rounded) {
  auto r = openStep_->startRecordOf(character->alias());
  if (!r) return;
  auto place = [rounded](double v, double unit) {
    return rounded ? StagePosition::toPixels(v, unit) : v * unit;
  };
  character->setX(place(r->x, StagePosition::width()));
  character->setY(place(r->y, StagePosition::height()));
  character->setZ(place(r->z, StagePosition::depth()));
  character->setScale(r->scale);
}

// ---- Materials ----------------------------------------------------------------

void Editor::addMaterial(const std::string& id, const Value& property) {
  materialLoads_->addMaterial(id, property);
}

void Editor::addAction(const Text& id, const Text& bundleId, const Text& bundleAlias, const Value& holds) {
  materialLoads_->addAction(id, bundleId, bundleAlias, holds);
}

void Editor::replaceBundle(const std::string& alias, const std::string& id) {
  materialLoads_->replaceBundle(alias, id);
}

size_t Editor::pendingMaterialLoads() const {
  return materialLoads_->pendingMaterialLoads();
}

bool Editor::materialOverlayShown() const {
  return materialLoads_->materialOverlayShown();
}

platform::Matrix Editor::HELPER_MATRIX;
platform::Matrix Editor::HELPER_MATRIX2;
platform::Point Editor::HELPER_POINT;
platform::Point Editor::HELPER_RESULT_POINT;

namespace {
// The touch helpers are shared by every editor of the process.
[[maybe_unused]] const bool kHelpersRegistered = platform::ProcessWide::registerReset("Editor helpers", [] {
  Editor::HELPER_MATRIX.identity();
  Editor::HELPER_MATRIX2.identity();
  Editor::HELPER_POINT = platform::Point();
  Editor::HELPER_RESULT_POINT = platform::Point();
});
}  // namespace

PlayScriptItemRef Editor::statement(const Text& object, const Text& fun, const Text& property) {
  return OpenStep::statement(object, fun, property);
}

// ---- What the open step needs of the editor --------------------------------------

StepList Editor::filmSteps() {
  return StepList(*_execStack, _steps);
}

PlayScriptItemList Editor::stepStatementsOf(int p) {
  return loadStepItems(p);
}

PlayScriptItemList Editor::stageStatementsOf(const PlayScriptItemRef& step) {
  return parseStepInfo(step, true);
}

void Editor::clearStage() {
  clearScene();
}

std::shared_ptr<MxCamera> Editor::editCamera() const {
  return _camera;
}

const std::shared_ptr<AssetManager>& Editor::editAssets() const {
  return mAssetManager;
}

void Editor::clearSelection() {
  setSelected(nullptr);
}

std::shared_ptr<MxScene> Editor::editScene() const {
  return scene();
}

std::shared_ptr<MxSprite> Editor::currentSelection() const {
  return selected();
}

void Editor::select(const std::shared_ptr<MxSprite>& sprite) {
  setSelected(sprite);
}

platform::Listener Editor::cloneZoomHook() {
  return platform::Listener(platform::callable_mp(this, &Editor::onHookedCloneZoom));
}

std::shared_ptr<Movie> Editor::editMovie() const {
  return _movie;
}

Value Editor::scriptContext() const {
  return context();
}

double Editor::editImagePixel() const {
  return imagePixel;
}

bool Editor::editorDisposed() const {
  return isDispose();
}

std::shared_ptr<ViewControl> Editor::overlayOwner() {
  ViewControlRef owner;
  if (auto* p = dynamic_cast<ViewControl*>(parent()))
    owner = std::dynamic_pointer_cast<ViewControl>(p->shared_from_this());
  if (!owner) owner = std::dynamic_pointer_cast<ViewControl>(shared_from_this());
  return owner;
}

std::weak_ptr<const void> Editor::loadOwner() {
  return platform::callable_detail::weakOwnerOf(this);
}

int Editor::shownStep() const {
  return mCurrentStep;
}

int Editor::stepCount() const {
  return stepTotal();
}

PlayScriptItemRef Editor::stepStatementAt(int n) const {
  return stepStatement(n);
}

void Editor::stopPlaying() {
  doStop();
}

void Editor::resumePlaying() {
  resume();
}

void Editor::announce(const std::string& type, const Value& data) {
  dispatchEventWith(type, false, data);
}

// ---- The edit buffers ------------------------------------------------------------

int Editor::currentEditStep() const {
  return openStep_->currentEditStep();
}

const ScriptItems& Editor::execStackTem() const {
  return openStep_->statements();
}

const std::shared_ptr<StepItemInfo>& Editor::execStepItemInfoTem() const {
  return openStep_->openRecord();
}

const std::shared_ptr<StepItemInfo>& Editor::execStepItemSnapshotInfoTem() const {
  return openStep_->endRecord();
}

int Editor::operationFlag() const {
  return openStep_->operationFlag();
}

int Editor::currentStepStatus() const {
  return openStep_->openRecord()->status;
}

// ---- Hooks of the film objects' events ----------------------------------------

void Editor::onRuntimeRegister(platform::Event& e) {
  const Value& data = e.data();
  if (auto background = data.as<Background>()) {
    background->addEvent(EventType::TYPE_ZOOM,
                         platform::Listener(platform::callable_mp(this, &Editor::onHookedCameraZoom)));
  } else if (auto character = data.as<MxBundle>()) {
    character->addEvent(EventType::TYPE_FACING,
                        platform::Listener(platform::callable_mp(this, &Editor::onHookedBundleFacing)));
    character->addEvent(EventType::TYPE_ZOOM,
                        platform::Listener(platform::callable_mp(this, &Editor::onHookedBundleZoom)));
    character->addEvent(EventType::TYPE_SCALE,
                        platform::Listener(platform::callable_mp(this, &Editor::onHookedBundleScale)));
  } else if (auto s = data.as<MxScene>()) {
    if (s->display()) {
      s->display()->addEventListener(platform::TouchEvent::TOUCH,
                                     platform::callable_mp(this, &Editor::onSceneTouch));
    }
    s->addEvent(EventType::TYPE_ZOOM,
                platform::Listener(platform::callable_mp(this, &Editor::onHookedCameraZoom)));
  }
}

void Editor::onHookedCameraZoom(platform::Event&) {
  onCameraMoved();
}

void Editor::onHookedBundleFacing(platform::Event& e) {
  onBundleFacing(e);
}

void Editor::onHookedBundleZoom(platform::Event& e) {
  if (auto character = e.data().as<MxBundle>()) onBundlePanEnd(character);
}

void Editor::onHookedBundleScale(platform::Event& e) {
  if (auto character = e.data().as<MxBundle>()) onBundleScale(character);
}

platform::Matrix& Editor::getTransformationMatrixToRoot(const platform::DisplayObject* object,
                                                        platform::Matrix& matrix, bool includeSelf) {
  matrix.identity();
  if (!object) return matrix;
  if (includeSelf) matrix.concat(object->transformationMatrix());
  for (auto* p = object->parent(); p && !dynamic_cast<const platform::Stage*>(p); p = p->parent()) {
    matrix.concat(p->transformationMatrix());
  }
  return matrix;
}

void Editor::onHookedCloneZoom(platform::Event& e) {
  if (auto clone = e.data().as<MxBundle>()) onBundleClonePanEnd(clone);
}

// ---- Touch editing and the character drag ----------------------------------------

void Editor::onSceneTouch(platform::Event& event) {
  touchEditing_->onSceneTouch(event);
}

void Editor::onBundleRecognized(const platform::TouchRef& touch, const std::shared_ptr<MxBundle>& character) {
  touchEditing_->onBundleRecognized(touch, character);
}

void Editor::onSceneRecognized(const platform::TouchRef& touch) {
  touchEditing_->onSceneRecognized(touch);
}

void Editor::onSceneBegan(const platform::TouchRef& touch) {
  touchEditing_->onSceneBegan(touch);
}

void Editor::onSceneChanged(const platform::TouchRef& touch) {
  touchEditing_->onSceneChanged(touch);
}

void Editor::onSceneEnded(const platform::TouchRef& touch) {
  touchEditing_->onSceneEnded(touch);
}

void Editor::onScenePinchBegan() {
  touchEditing_->onScenePinchBegan();
}

void Editor::onScenePinchChanged(double ratio, const platform::Point& offset) {
  touchEditing_->onScenePinchChanged(ratio, offset);
}

void Editor::onScenePinchEnded() {
  touchEditing_->onScenePinchEnded();
}

const std::shared_ptr<MxBundle>& Editor::touchTarget() const {
  return touchEditing_->touchTarget();
}

bool Editor::isPinching() const {
  return touchEditing_->isPinching();
}

bool Editor::isDraggingTouch() const {
  return touchEditing_->isDraggingTouch();
}

void Editor::onBundlePanBegan(const platform::TouchRef& touch, const std::shared_ptr<MxBundle>& character) {
  characterDrag_->onBundlePanBegan(touch, character);
}

void Editor::onBundlePanChanged(const platform::TouchRef& touch, const std::shared_ptr<MxBundle>& character) {
  characterDrag_->onBundlePanChanged(touch, character);
}

void Editor::onBundlePanEnded(const platform::TouchRef& touch, const std::shared_ptr<MxBundle>& character) {
  characterDrag_->onBundlePanEnded(touch, character);
}

void Editor::onBundlePinchBegan(const std::shared_ptr<MxBundle>& character) {
  characterDrag_->onBundlePinchBegan(character);
}

void Editor::onBundlePinchChanged(const std::shared_ptr<MxBundle>& character,
                                  const platform::Point& localLocation, double ratio,
                                  const platform::Point& offset) {
  characterDrag_->onBundlePinchChanged(character, localLocation, ratio, offset);
}

void Editor::onBundlePinchEnded(const std::shared_ptr<MxBundle>& character) {
  characterDrag_->onBundlePinchEnded(character);
}

void Editor::onBundlePanEnd(const std::shared_ptr<MxBundle>& character) {
  characterDrag_->onBundlePanEnd(character);
}

void Editor::showCloneBundle(const std::shared_ptr<MxBundle>& character) {
  characterDrag_->showCloneBundle(character);
}

void Editor::onBundleClonePanEnd(const std::shared_ptr<MxBundle>& clone) {
  characterDrag_->onBundleClonePanEnd(clone);
}

void Editor::moveBundleA(const std::shared_ptr<MxBundle>& character, const MxPoint& point) {
  characterDrag_->moveBundleA(character, point);
}

// ---- Steps ------------------------------------------------------------------

bool Editor::isOpenStep(int index) const {
  return openStep_->isOpenStep(index);
}

void Editor::resetStepStack() {
  openStep_->resetStepStack();
}

void Editor::readStep(int _p) {
  openStep_->readStep(_p);
}

bool Editor::buffersMatchOpenStep() const {
  return openStep_->buffersMatchOpenStep();
}

void Editor::confirm() {
  openStep_->confirm();
}

PlayScriptItemRef Editor::generateStepInfo() {
  auto record = std::make_shared<StepItemInfo>();
  record->alias = StringUtil::generateUniqueName();
  record->status = StepItemInfo::STATUS_NONE;
  record->camera->alias = OBJECT_NAME_CAMERA;
  if (_camera) {
    record->camera->x = StagePosition::toFactor(_camera->x(), MxGlobal::sceneWidth);
    record->camera->y = StagePosition::toFactor(_camera->y(), MxGlobal::sceneHeight);
    record->camera->z = StagePosition::toFactor(_camera->z(), MxGlobal::sceneDepth);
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
  return StepList(*_execStack, _steps)
      .pasteAfterStep(currentStep(), _cacheScriptItems, openStep_->finalityItem());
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
  return openStep_->currentStepTemDealy();
}

Value Editor::getCurStepActionsByAlias(const std::string& alias) const {
  return openStep_->getCurStepActionsByAlias(alias);
}

platform::ByteArrayRef Editor::getCurStepSoundByAlias(const std::string& alias) const {
  return openStep_->getCurStepSoundByAlias(alias);
}

// ---- Player operations replaced ---------------------------------------------

double Editor::getStepTimeLength(int index) {
  if (isOpenStep(index)) return currentStepTemDealy();
  return Player::getStepTimeLength(index);
}

std::shared_ptr<ScriptItems> Editor::getStepStack(int index) {
  if (!isOpenStep(index)) return Player::getStepStack(index);
  return openStep_->getStepStack();
}

void Editor::gotoAndStop(int p) {
  if (!isOpenStep(currentStep())) {
    Player::gotoAndStop(p);
    return;
  }
  clearScene();
  doStop();
  setCurrentStep(p);
  auto list = std::make_shared<PlayScriptItemList>(
      parseStepInfo(StepList::stepStatement(openStep_->openRecord()), true));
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

void Editor::appendBundleSnapshot(const std::shared_ptr<MxBundle>& bundle) {
  openStep_->appendBundleSnapshot(bundle);
}

void Editor::deleteBundleSnapshot(const std::shared_ptr<MxBundle>& bundle) {
  openStep_->deleteBundleSnapshot(bundle);
}

void Editor::updateBundleSnapshot(const std::shared_ptr<MxBundle>& bundle) {
  openStep_->updateBundleSnapshot(bundle);
}

void Editor::updateBundleSnapshotPoint(const std::shared_ptr<MxBundle>& bundle, const MxPoint& point) {
  openStep_->updateBundleSnapshotPoint(bundle, point);
}

void Editor::updateBundleSnapshotAnim(const std::shared_ptr<MxBundle>& bundle, const Value& animArg,
                                      bool isMain) {
  openStep_->updateBundleSnapshotAnim(bundle, animArg, isMain);
}

void Editor::updateSceneSnapshot(const std::shared_ptr<MxScene>& s) {
  openStep_->updateSceneSnapshot(s);
}

void Editor::updateCameraSnapshot(const std::shared_ptr<MxCamera>& camera) {
  openStep_->updateCameraSnapshot(camera);
}

StepBundleList Editor::loadStepBundleInfosBySteps(const Text& sceneAlias, const Text& bundleId,
                                                  const Text& owner, int p, const Value& excludes) const {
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
  openStep_->onBundleScale(b);
}

void Editor::onBundleMoved(const std::shared_ptr<MxBundle>& b) {
  openStep_->onBundleMoved(b);
}

void Editor::onCameraMoved() {
  openStep_->onCameraMoved();
}

void Editor::onBundleFacing(platform::Event& e) {
  openStep_->onBundleFacing(e);
}

void Editor::dropBundle(const std::shared_ptr<MxBundle>& bundle) {
  openStep_->dropBundle(bundle);
}

void Editor::resetBundle(const std::shared_ptr<MxBundle>& bundle) {
  openStep_->resetBundle(bundle);
}

// ---- Saving -------------------------------------------------------------------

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
  const int status = openStep_->openRecord()->status;
  const bool changing = status == StepItemInfo::STATUS_UPDATED || status == StepItemInfo::STATUS_PREDELETE;
  if (changing && buffersMatchOpenStep() && !openStep_->openStepWritable()) return false;
  confirm();
  // The open step is in the film now: a retry must not close it again.
  const Text pendingDub = isDubChanging() ? mTempDub : std::nullopt;
  resetStepStack();

  // 2. The text and the material list, built before anything is handed over.
  FilmScriptWriter::Written written;
  try {
    written = FilmScriptWriter::write(
        *_execStack->items, _playScript ? _playScript->actionScript().toString() : "", mAssetManager.get());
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
    platform::RunLoop::main().post(
        platform::callable_fn<void()>(this, [onResult] { onResult(PlayerResult::UPLOAD_SCRIPT_ERROR); }));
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
  auto search = statement(OBJECT_NAME_SUBTITLE, "play");
  if (!autoSave) {
    openStep_->putStatement(*line);
    openStep_->markUpdated();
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
  edited();
}

}  // namespace tarvine
