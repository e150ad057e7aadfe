/*
 * Runs an animated character assembled from MxPart members. setId fetches its record, load builds
 * the parts, and findRootPart and initBoneTree produce _calcOrder, the order in which update steps
 * them. Play requests go to actions_, whose merged frame updateAnimation passes to calcFrame; that
 * turns it into position, offsets and _calcMatrix, and draw adds the camera and composes the final
 * matrix. A bundle whose parent is another bundle is a held prop, stepped and placed by its
 * holder. Cursors are borrowed from a shared pool, so they have to leave the queue and actions_
 * before they go back.
 */
#include "engine/rig/MxBundle.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/AssetManager.h"
#include "engine/foundation/BitmapUtil.h"
#include "engine/foundation/EventType.h"
#include "engine/foundation/MathUtil.h"
#include "engine/foundation/ObjectPool.h"
#include "engine/gesture/GestureManager.h"
#include "engine/gesture/GestureVars.h"
#include "engine/gesture/RotationGesture.h"
#include "engine/gesture/VornGestureEvent.h"
#include "engine/model/ConfigInfo.h"
#include "engine/rig/Background.h"
#include "engine/rig/Facing.h"
#include "engine/rig/KeyFrameList.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"
#include "engine/rig/MxScene.h"
#include "engine/rig/PoseMatrix.h"
#include "platform/runtime/Sound.h"
#include "platform/runtime/SoundChannel.h"
#include "platform/scene/DisplayObject.h"

namespace tarvine {

using platform::Matrix;
using platform::Value;
using platform::ValueList;

namespace {

// Marks a frame field that carries no value: where calcFrame meets it in a position or pivot
// field, it leaves the current one alone.
constexpr double kNotSet = AnimFrameInfo::NOT_SET;
const std::string kNoAlias;

ObjectPool<AnimFrameTween>& frameTweenPool() {
  return ObjectPool<AnimFrameTween>::getPool();
}

// Returns a reference, so an object without an alias needs a string of static lifetime here; a
// temporary would dangle.
const std::string& aliasOf(const MxObject& o) {
  return o.alias() ? *o.alias() : kNoAlias;
}

void clearPoint(MxPoint& p) {
  p.make(kNotSet, kNotSet, kNotSet);
}

// Whether every value the bundle's calcFrame reads equals the other frame's.
bool samePose(const AnimFrameInfo& f, const AnimFrameInfo& g) {
  // visible and rotate are left out because calcFrame compares visible itself and folds rotate
  // into the chamfers before it asks. The comparison is exact, so the smallest change counts.
  return f.x == g.x && f.y == g.y && f.z == g.z && f.chamferX == g.chamferX && f.chamferY == g.chamferY &&
         f.sx == g.sx && f.sy == g.sy && f.sxa == g.sxa && f.sya == g.sya && f.centerx == g.centerx &&
         f.centery == g.centery && f.front == g.front && f.ax == g.ax && f.ay == g.ay && f.bx == g.bx &&
         f.by == g.by && f.cx == g.cx && f.cy == g.cy && f.dx == g.dx && f.dy == g.dy && f.ox == g.ox &&
         f.oy == g.oy && f.oz == g.oz && f.alpha == g.alpha && f.peg == g.peg;
}

// A missing or undefined argument takes the fallback; null does not, it goes through toNumber like
// other values.
double argNumber(const ValueList& a, size_t i, double fallback = 0) {
  return a.size() > i && !a[i].isUndefined() ? a[i].toNumber() : fallback;
}
// Missing and undefined both become null, so the methods called have one form of absence to deal
// with.
Value argValue(const ValueList& a, size_t i) {
  return a.size() > i && !a[i].isUndefined() ? a[i] : Value(nullptr);
}
Text argText(const ValueList& a, size_t i) {
  return a.size() > i ? JsonField::text(a[i]) : std::nullopt;
}

}  // namespace

const platform::ClassInfo& MxBundle::staticClassInfo() {
  // Built once, on first use. isPlaying has a getter alone, and isMoved is kept in actions_, so
  // both of its accessors forward there.
  static const platform::ClassInfo info =
      platform::ClassBuilder<MxBundle>("MxBundle", &MxGroup::staticClassInfo())
          .custom(
              "f", [](const MxBundle& b) { return Value(b.f()); },
              [](MxBundle& b, const Value& v) { b.setF(v.toNumber()); })
          .custom(
              "cameraScale", [](const MxBundle& b) { return Value(b.cameraScale()); },
              [](MxBundle& b, const Value& v) { b.setCameraScale(v.toNumber()); })
          .custom(
              "lasta", [](const MxBundle& b) { return b.lasta(); },
              [](MxBundle& b, const Value& v) { b.setLasta(v); })
          .custom(
              "lastas", [](const MxBundle& b) { return b.lastas(); },
              [](MxBundle& b, const Value& v) { b.setLastas(v); })
          .custom(
              "bundleInfo",
              [](const MxBundle& b) { return b.bundleInfo() ? Value(b.bundleInfo()) : Value(nullptr); },
              [](MxBundle& b, const Value& v) { b.setBundleInfo(v.as<BundleInfo>()); })
          .field("isDragging", &MxBundle::isDragging)
          .custom(
              "isMoved", [](const MxBundle& b) { return Value(b.actions().isMoved()); },
              [](MxBundle& b, const Value& v) { b.actions().setMoved(v.truthy()); })
          .custom("isPlaying", [](const MxBundle& b) { return Value(b.isPlaying()); })
          .build();
  return info;
}

MxBundle::MxBundle(Key key, std::shared_ptr<AssetManager> assetManager)
    : MxGroup(key, 0), mAssetManager(std::move(assetManager)) {
  _camera = MxCamera::instance();
}

MxBundle::~MxBundle() {
  // The run loop would otherwise keep a timeout for an object that is gone. Zero means that no
  // timeout is pending.
  if (zoomTimer) platform::RunLoop::main().clearTimer(zoomTimer);
}

void MxBundle::attach() {
  MxGroup::attach();
  // Bound once and copied, so playing binds nothing anew.
  actions_.bind(platform::callable_mp(this, &MxBundle::internalPartPlayCallBack),
                platform::callable_mp(this, &MxBundle::animateMoveComplete),
                platform::callable_fn<void(const AnimTimelineRef&, const AnimTimeline::Run&)>(
                    this, [this](const AnimTimelineRef& timeline, const AnimTimeline::Run& run) {
                      internalPlay(run.anim, run.speed, run.finishCondition, timeline, run.eventType, -1);
                    }));
  _display->addEventListener(platform::scene_event::REMOVED, platform::callable_mp(this, &MxBundle::onRemoved));
}

bool MxBundle::isHeld() const {
  // Worked out from the parent on each call, so moving the bundle between a scene and a holder
  // changes its behaviour at once. Without a parent it is not held.
  auto holder = _parent.lock();
  return dynamic_cast<MxBundle*>(holder.get()) != nullptr;
}

double MxBundle::drawnZoom(double scale) const {
  // Cuts the product down to thousandths: an initZoom of 0.75 with a scale of 1.3333 gives
  // 0.999975, which becomes 0.999. Code that needs the zoom actually drawn has to call this and
  // not multiply the two itself.
  return std::floor(initZoom() * scale * 1000) / 1000;
}

double MxBundle::initZoom() const {
  // A record without a usable zoom draws at its own size.
  return _bundleInfo && std::isfinite(_bundleInfo->initZoom) ? _bundleInfo->initZoom : 1;
}

// ---------------------------------------------------------------- structure and assembly

void MxBundle::setId(const Text& value) {
  // Setting the same id again rebuilds nothing. An id without a record is still stored, but the
  // previous record and parts then stay in place.
  if (value == id()) return;
  MxGroup::setId(value);
  BundleInfoRef record = value && mAssetManager ? mAssetManager->getBundleInfo(*value) : nullptr;
  if (!record) return;
  _bundleInfo = record;
  setScale(drawnZoom(1));
  gravity = record->gravity;
  // The order is fixed: load creates the members that findRootPart searches, and initBoneTree
  // needs the root it finds. load also empties _calcOrder, so without a root no part is stepped
  // until a bone tree is built.
  load();
  rootPart = findRootPart();
  initBoneTree(rootPart);
}

Text MxBundle::initAnimId() const {
  return _bundleInfo ? _bundleInfo->initAnim : std::nullopt;
}

void MxBundle::load() {
  if (!_bundleInfo) return;
  initParts(_bundleInfo->partInfos);
  initHolds(_bundleInfo->holds);
}

void MxBundle::initParts(const std::vector<PartInfoRef>& partInfos) {
  // The parts of an earlier build stop and leave every table.
  for (const auto& m : members) m->finality();
  _calcOrder.clear();
  rootPart.reset();
  removeAll(false);
  // Links are matched as the parts arrive, each against the members present by then. Two different
  // parts therefore meet once, when the later one is added, and addLink tries both directions at
  // that point.
  for (const auto& info : partInfos) {
    if (!info) continue;
    auto part = MxBasic::create<MxPart>(mAssetManager);
    part->setAlias(info->alias);
    part->setPartInfo(info);
    addChild(part);
    addLink(part);
  }
}

void MxBundle::addLink(const MxPartRef& part) {
  if (!part) return;
  for (size_t i = 0; i < members.size(); ++i) {
    auto* m = dynamic_cast<MxPart*>(members[i].get());
    if (!m) continue;
    auto mine = std::static_pointer_cast<MxPart>(m->shared_from_this());
    // A match is recorded on both parts, with the pair swapped on the far side. If m reports (a,
    // b) for part, m gets a link with a, b and 1, and part gets one with b, a and 0. The second
    // test does the same with the roles exchanged.
    if (auto pair = m->matchLinks(*part)) {
      m->addLink(std::make_shared<Link>(part, pair->first, pair->second, 1, true));
      part->addLink(std::make_shared<Link>(mine, pair->second, pair->first, 0, true));
    }
    if (auto pair = part->matchLinks(*m)) {
      part->addLink(std::make_shared<Link>(mine, pair->first, pair->second, 1, true));
      m->addLink(std::make_shared<Link>(part, pair->second, pair->first, 0, true));
    }
  }
}

void MxBundle::dropLink(const MxPart* part) {
  for (const auto& m : members)
    if (auto* p = dynamic_cast<MxPart*>(m.get())) p->dropLink(part);
}

MxPartRef MxBundle::findRootPart() {
  if (!_bundleInfo || members.empty()) return nullptr;
  // A facing above 180 is drawn as the mirror of 360 minus it: its layers are there.
  Value order = _bundleInfo->getLayerByFacing(Facing(_bundleInfo->initFacing).folded());
  if (!order.isArray()) return nullptr;
  // Member order decides, not layer order: with members B, A and layers A, B the search starts
  // from B. The first member named in the layers ends it, even if that part's own findRootPart
  // returns null.
  for (const auto& m : members) {
    auto* part = dynamic_cast<MxPart*>(m.get());
    if (!part) continue;
    for (size_t i = 0; i < order.length(); ++i) {
      if (order.at(i).str() != aliasOf(*part)) continue;
      MxPart* root = part->findRootPart(part);
      return root ? std::static_pointer_cast<MxPart>(root->shared_from_this()) : nullptr;
    }
  }
  return nullptr;
}

void MxBundle::initBoneTree(const MxPartRef& part) {
  if (!part) return;
  // The part fills _calcOrder afresh, so the old order and the old tree below its root must go
  // first. rootPart is not touched here: calcFrame uses this to root the tree at a pegged part,
  // and finality can then still return to rootPart. A null part leaves the existing order as it
  // is.
  _calcOrder.clear();
  part->boneTree()->root()->clear();
  part->boneTree()->data = Value(part->defaultLink);
  part->initBoneTree(_calcOrder);
}

MxObjectRef MxBundle::removePartByAlias(const Text& alias, bool dispose) {
  MxObjectRef member = getChildByAlias(alias);
  auto* part = dynamic_cast<MxPart*>(member.get());
  if (!part) return nullptr;
  // It stops and leaves the stepping order before it goes.
  part->finality();
  // _calcOrder and rootPart own their parts, so a part left in them would go on being stepped
  // after its removal. member keeps the part alive while the raw pointer is in use.
  _calcOrder.erase(std::remove_if(_calcOrder.begin(), _calcOrder.end(),
                                  [&](const MxPartRef& p) { return p.get() == part; }),
                   _calcOrder.end());
  if (rootPart.get() == part) rootPart.reset();
  return removeChild(member, dispose);
}

MxObjectRef MxBundle::addChild(const MxObjectRef& object) {
  // An object that is not a part is passed to the group all the same; the null returned for it
  // does not mean that adding failed.
  MxObjectRef added = MxGroup::addChild(object);
  return dynamic_cast<MxPart*>(added.get()) ? added : nullptr;
}

int MxBundle::getLayerIndex(const std::string& alias, int facing) const {
  if (!_bundleInfo) return -1;
  // Folding makes a facing of 270 look up the layers of 90. The result is -1 when there is no
  // record, no layer array or no layer with this alias.
  Value order = _bundleInfo->getLayerByFacing(Facing(facing).folded());
  for (size_t i = 0; i < order.length() && order.isArray(); ++i)
    if (order.at(i).str() == alias) return static_cast<int>(i);
  return -1;
}

void MxBundle::resetLayerOrder(int facing) {
  if (!_bundleInfo) return;
  Value order = _bundleInfo->getLayerByFacing(Facing(facing).folded());
  if (!order.isArray()) return;
  // Indexes are handed out in rising order, so each part placed ends up above the ones placed
  // before it. A name without an existing part is skipped, but its index is not given to the next
  // part.
  for (size_t j = 0; j < order.length(); ++j) {
    MxObjectRef member = getChildByAlias(JsonField::text(order.at(j)));
    auto* part = dynamic_cast<MxPart*>(member.get());
    if (!part || !part->exists()) continue;
    part->resetLayer();
    setChildIndex(part, static_cast<int>(j));
  }
}

void MxBundle::initAssembing() {
  if (!rootPart) return;
  rootPart->setX(0);
  rootPart->setY(0);
  rootPart->initAssembling(rootPart.get());
  // The size has to be measured at rest, so the bundle's own matrix is made identity before the
  // children are drawn. The real one returns with the next composeBundleMatrix.
  _matrix.identity();
  commitMatrix();
  for (const auto& m : members)
    if (MxSprite* sprite = m->asSprite()) sprite->draw(MxGlobal::fullFrameDelay);
  double k = initZoom();
  // Both sides are read before either setter runs, so neither setter can affect the other reading.
  // A display 200 wide with an initZoom of 0.5 gives an original width of 100.
  double w = _display->width() * k, h = _display->height() * k;
  setWidth(w);
  _originalWidth = w;
  setHeight(h);
  _originalHeight = h;
}

MxPoint MxBundle::calcAnimOffset(const AnimInfoRef& anim) {
  MxPoint out(0, 0, 0);
  if (!rootPart) {
    logger.debug("没有跟部件");
    return out;
  }
  // A looped animation has no end position, so it counts as no displacement. For the others the
  // root part's last key frame tells how far the action carries the character.
  if (!anim || anim->looped) return out;
  AnimPartInfoRef track = anim->getAnimPartInfo(static_cast<int>(_f), aliasOf(*rootPart));
  if (!track) return out;
  if (!track->frames.empty() && track->frames.back()) {
    out.x += track->frames.back()->ox;
    out.y += track->frames.back()->oy;
    out.z += track->frames.back()->oz;
  }
  if (Facing::mirrors(_f)) out.x = -out.x;
  // With an imagePixel of 1 and a drawn zoom of 0.5, a last ox of 40 gives 20, or -20 when the
  // facing is mirrored.
  const double q = drawnZoom(scale());
  double ip = ConfigInfo::instance()->imagePixel;
  out.make(ip * (out.x * q), ip * (out.y * q), ip * (out.z * q));
  return out;
}

AnimInfoRef MxBundle::getAnimInfo(const Value& ref) const {
  // Callers may pass the record itself or its id as a string; other kinds of value give null.
  if (auto record = ref.as<AnimInfo>()) return record;
  if (ref.isString()) return getAnimInfo(ref.str());
  return nullptr;
}

AnimInfoRef MxBundle::getAnimInfo(const std::string& id) const {
  return mAssetManager ? mAssetManager->getAnimInfo(id) : nullptr;
}

void MxBundle::initialize() {
  MxGroup::initialize();
  // Entering a scene counts as a depth change, just as setZ does. A held prop's parent is a
  // bundle, so there the cast fails and no scene is flagged.
  if (auto* scene = dynamic_cast<MxScene*>(_parent.lock().get())) scene->zChanged = true;
}

void MxBundle::setX(double value) {
  MxGroup::setX(value);
}
void MxBundle::setY(double value) {
  MxGroup::setY(value);
}

void MxBundle::setZ(double value) {
  MxGroup::setZ(value);
  if (auto* scene = dynamic_cast<MxScene*>(_parent.lock().get())) scene->zChanged = true;
}

void MxBundle::setLasta(const Value& value) {
  // The elements go into a fresh array, so the list kept here is separate from the one passed in.
  // A value that is not an array leaves it empty.
  _lasta = Value::array();
  for (size_t i = 0; i < value.length() && value.isArray(); ++i) _lasta.push(value.at(i));
}

void MxBundle::setLastas(const Value& value) {
  _lastas = Value::array();
  for (size_t i = 0; i < value.length() && value.isArray(); ++i) _lastas.push(value.at(i));
}

// ---------------------------------------------------------------- life cycle

void MxBundle::reset() {
  // The sprite's own reset, not the group's: a character resets its parts
  // through its own cells and bone tree below, never as group members.
  MxSprite::reset();  // NOLINT(bugprone-parent-virtual-call)
  offset.make(0, 0, 0);
  // Cleared to the unset mark and not to zero: with a zero point calcFrame would move the
  // character to the origin plus its offset.
  clearPoint(curPoint);
  actions_.reset();
  _cameraScale = 1;
}

void MxBundle::destroy(bool dispose) {
  actions_.destroy();
  _calcOrder.clear();
  rootPart.reset();
  if (zoomTimer) platform::RunLoop::main().clearTimer(zoomTimer);
  // The destructor tests the same field, so the zero keeps it from clearing this timeout a second
  // time.
  zoomTimer = 0;
  // The camera follows no destroyed character.
  if (_camera && _camera->target().get() == this) _camera->follow(nullptr);
  MxGroup::destroy(dispose);
}

void MxBundle::onRemoved(platform::Event& event) {
  if (event.target() != _display.get()) return;  // a part or prop of ours left, not we
  // The runs' entries go with the timelines: their timelines may be lent
  // again, and the cursors still playing in the parts then end nothing.
  actions_.forgetRuns();
  _lasta = Value::array();
}

// ---------------------------------------------------------------- actions

void MxBundle::registerInterfaceDefaults() {
  // Arguments arrive as an untyped list, and the helpers above fill the gaps: play called with
  // just an id runs with speed 0, null for the condition and the holds, and no delay.
  registerInterface("play",
                    bindMethod(
                        [this](const ValueList& a) {
                          return Value(iPlay(argText(a, 0), static_cast<int>(argNumber(a, 1)), argValue(a, 2),
                                             argValue(a, 3), argNumber(a, 4)));
                        },
                        "play"),
                    REGISTER_PLAY);
  registerInterface("playLast",
                    bindMethod(
                        [this](const ValueList& a) {
                          iPlayLast(argText(a, 0), static_cast<int>(argNumber(a, 1)), argValue(a, 2), argValue(a, 3));
                          return Value();
                        },
                        "playLast"),
                    REGISTER_PLAY);
  registerInterface("facing",
                    bindMethod(
                        [this](const ValueList& a) {
                          iFacing(static_cast<int>(argNumber(a, 0)));
                          return Value();
                        },
                        "facing"),
                    REGISTER_PLAY);
  registerInterface("moveTo",
                    bindMethod(
                        [this](const ValueList& a) {
                          moveTo(argNumber(a, 0), argNumber(a, 1), argNumber(a, 2), argNumber(a, 3));
                          return Value();
                        },
                        "moveTo"),
                    REGISTER_PLAY);
  registerInterface("scaleTo",
                    bindMethod(
                        [this](const ValueList& a) {
                          scaleTo(argNumber(a, 0), argNumber(a, 1), argNumber(a, 2));
                          return Value();
                        },
                        "scaleTo"),
                    REGISTER_PLAY);
  registerInterface("playSound",
                    bindMethod(
                        [this](const ValueList& a) {
                          playSound(argText(a, 0).value_or(""));
                          return Value();
                        },
                        "playSound"),
                    REGISTER_PLAY);
  MxGroup::registerInterfaceDefaults();
}

double MxBundle::iPlay(const Text& id, int speed, const Value& loopCondition, const Value& holds, double delay) {
  // Unlike play, which leaves the event type to its caller, this entry asks for the completion
  // event each time.
  return play(id, speed, loopCondition, Text(EventType::TYPE_ANIM_COMPLETE), holds, delay);
}

void MxBundle::iPlayLast(const Text& id, int speed, const Value& loopCondition, const Value& holds) {
  playLast(id, speed, loopCondition, holds);
}

double MxBundle::play(const Text& id, int speed, const Value& finishCondition, const Text& eventType,
                      const Value& holds, double delay) {
  AnimInfoRef record = id ? getAnimInfo(*id) : nullptr;
  // An absent or unknown id returns 0 and leaves the current action running.
  if (!record) return 0;
  return playAnim(record, speed, finishCondition, eventType, holds, delay);
}

double MxBundle::playAnim(const AnimInfoRef& animInfo, int speed, const Value& finishCondition,
                          const Text& eventType, const Value& holds, double delay) {
  return actions_.playAnim(animInfo, speed, finishCondition, JsonField::toValue(eventType), holds, delay);
}

void MxBundle::internalPlay(const AnimInfoRef& animInfo, uint32_t speed, const Value& finishCondition,
                            const AnimTimelineRef& timeline, const Value& eventType, int callIndex) {
  actions_.run(animInfo, speed, finishCondition, timeline, eventType, callIndex);
}

void MxBundle::internalAnimate(const AnimFrameTweenRef& anim, int index) {
  actions_.enterCursor(anim, index);
}

void MxBundle::internalPartPlayCallBack(const AnimFrameTweenRef& anim) {
  actions_.cursorEnded(anim);
}

void MxBundle::playComplete(const AnimInfoRef& key) {
  actions_.runEnded(key);
}

void MxBundle::dispatchToPlayer(const std::string& type, const Value& data) {
  // The player is looked up for each event, so it can be replaced at any time. If it is missing or
  // is no event dispatcher, the event is dropped.
  Value player = getConstraintValue(REGISTER_PLAYER, Value(nullptr));
  if (auto dispatcher = player.as<platform::EventDispatcher>()) dispatcher->dispatchEventWith(type, false, data);
}

void MxBundle::takeFinalAction(const Value& lasta) {
  finality();
  _lasta = lasta;
}

void MxBundle::followCursor(const AnimFrameTweenRef& cursor) {
  _curAnim = cursor;
}

void MxBundle::reportToPlayer(const std::string& type, const Value& data) {
  dispatchToPlayer(type, data);
}

void MxBundle::internalNextPlay(const std::string& id, int speed, const Value& finishCondition,
                                const Value& eventType) {
  actions_.playNext(getAnimInfo(id), speed, finishCondition, eventType);
}

bool MxBundle::isMoveFinish(double dx, double dy, double dz) const {
  return actions_.isMoveFinish(dx, dy, dz);
}

void MxBundle::animateMoveComplete(const AnimFrameTweenRef& frameTween) {
  if (!frameTween) return;
  // The owner is read first because animateComplete returns the cursor to the pool, after which
  // its fields may already belong to another borrower.
  AnimInfoRef owner = frameTween->owner.as<AnimInfo>();
  animateComplete(frameTween);
  actions_.walkEnded(owner);
}

void MxBundle::animateComplete(const std::shared_ptr<AnimFrameTween>& frameTween) {
  if (!frameTween) return;
  // Only cursors queued by animate report completion, and only the last one out does: of two
  // queued cursors the first to end just leaves the queue, and the second sends the event. One
  // that is not in the queue sends nothing.
  auto at = std::find(playingQueue.begin(), playingQueue.end(), frameTween);
  if (at != playingQueue.end()) {
    playingQueue.erase(at);
    if (playingQueue.empty())
      dispatchToPlayer(EventType::TYPE_ANIM_COMPLETE,
                       Value::map({{"obj", Value(self())}, {"anim", frameTween->owner}}));
  }
  // actions_ must let go of the cursor before the pool gets it back, or it could step one that has
  // been lent out again. The event above reads its owner, so it too has to come before the return.
  actions_.dropCursor(frameTween);
  frameTweenPool().returnObject(frameTween);
}

void MxBundle::stopAction() {
  // Queued runs are dropped before the current one is stopped, so that nothing is left waiting to
  // follow it.
  actions_.dropQueuedRuns();
  finality();
}

void MxBundle::finality() {
  // The members stop first, so no cursor goes back to the pool while a
  // part or held prop still steps it.
  for (size_t i = 0; i < members.size(); ++i) {
    // The index and the local reference keep the loop valid if stopping a member changes the
    // member list.
    MxObjectRef member = members[i];
    if (member) member->finality();
  }
  actions_.stop();
  // A held prop keeps its last pose while its holder still places it. Otherwise both frames are
  // reset together, so that calcFrame does not compare new frames with a pose that is gone.
  if (!isHeld()) {
    _curAnimFrame->reset();
    frontFrameInfo->reset();
  }
  // An action may have pegged another part and made it the root of the bone tree; this puts the
  // tree back on rootPart.
  if (rootPart && !rootPart->isBoneRoot()) initBoneTree(rootPart);
  MxSprite::finality();  // NOLINT(bugprone-parent-virtual-call): the parts were finished above, not as members
}

void MxBundle::playLast(const Text& id, int speed, const Value& loopCondition, const Value& holds) {
  AnimInfoRef record = id ? getAnimInfo(*id) : nullptr;
  if (!record) return;
  // The condition is only tested for presence, and null is passed on in its place. A movable
  // animation without one is played, and with one goes straight to its last frame; a looped
  // animation is played in either case, and a one-shot one shows its last frame. None of the plays
  // here asks for a completion event.
  if (record->isMovable()) {
    if (loopCondition.isNullish())
      playAnim(record, speed, Value(nullptr), std::nullopt, holds, 0);
    else
      playAnimLastFrame(record, speed, Value(nullptr), holds);
  } else if (record->looped) {
    playAnim(record, speed, Value(nullptr), std::nullopt, holds, 0);
  } else {
    playAnimLastFrame(record, speed, Value(nullptr), holds);
  }
}

void MxBundle::playAnimLastFrame(const AnimInfoRef& animInfo, int speed, const Value&, const Value& holds) {
  actions_.playLastFrame(animInfo, speed, holds);
}

// ---------------------------------------------------------------- holds

void MxBundle::addHold(const AnimHoldInfoRef& hold) {
  actions_.addHold(hold);
}

void MxBundle::pushHoldInfo(const AnimHoldInfoRef& newHoldInfo) {
  actions_.pushHoldInfo(newHoldInfo);
}

AnimHoldInfoRef MxBundle::getHoldInfo(const Text& alias) const {
  return actions_.getHoldInfo(alias);
}

void MxBundle::hold(const AnimHoldInfoRef& holdInfo) {
  if (!holdInfo) return;
  if (auto* part = dynamic_cast<MxPart*>(getChildByAlias(holdInfo->partAlias).get())) part->hold(holdInfo);
}

// ---------------------------------------------------------------- facing, zoom, gestures, sound

void MxBundle::facing(int d) {
  if (!rootPart || rootPart->hFacingtab.empty()) return;
  int target = rootPart->matchFacing(d);
  if (target == static_cast<int>(rootPart->f())) return;
  // The parts are switched and measured before the new facing is read back from the root and used
  // for the layer order. resetAnim comes after finality, so that it poses parts whose running
  // actions have already been stopped.
  rootPart->switchFacing(target, true);
  initAssembing();
  _f = rootPart->f();
  _curAnimFrame->facing = _f;
  resetLayerOrder(static_cast<int>(_f));
  finality();
  resetAnim();
  _reverse = Facing::mirrors(_f);
}

void MxBundle::resetAnim() {
  if (!rootPart) return;
  const int rf = static_cast<int>(rootPart->f());
  // A copy is walked, so a change to _calcOrder while a part is posed cannot invalidate the loop.
  std::vector<MxPartRef> order = _calcOrder;
  for (const auto& part : order) {
    if (!part->exists()) continue;
    FacingInfoRef facing = part->getCurFacing();
    PartCellInfoRef cell = facing ? facing->getDefaultCell() : nullptr;
    if (!cell) continue;
    // Each part gets a single untweened frame showing the default cell of its facing. With the
    // root at 270 the frame names facing 90 and is then reversed, since the mirrored side has no
    // drawings of its own.
    auto frame = std::make_shared<AnimFrameInfo>();
    frame->duration = 1;
    frame->facing = Facing(rf).folded();
    frame->tweenType = AnimFrameInfo::TWEEN_TYPE_NONE;
    frame->cell = cell->id;
    if (Facing(rf).isMirrored()) frame->reverse();
    part->animate(Value(frame), 0);
  }
}

void MxBundle::leftFacing() {
  if (!rootPart || rootPart->hFacingtab.empty()) return;
  // The event goes out even if facing finds the target already in place. A direct call to facing
  // sends none.
  facing(rootPart->leftFacing());
  dispatchEventWith(EventType::TYPE_FACING);
}

void MxBundle::rightFacing() {
  if (!rootPart || rootPart->hFacingtab.empty()) return;
  facing(rootPart->rightFacing());
  dispatchEventWith(EventType::TYPE_FACING);
}

void MxBundle::facingPoint(double dx, double dy) {
  const double px = x(), py = y();
  // A target on the character itself gives no direction, so the facing stays as it is.
  if (px == dx && py == dy) return;
  double a = std::fabs(std::ceil(std::atan2(dy - py, dx - px) / MxSprite::DEGREE));
  // The angle is counted from the direction of growing y. A target with the same x and a larger y
  // matches no branch and keeps 0; one level with the character at a larger x has a = 0 and gives
  // -(90 - 0) = -90.
  int turn = 0;
  if (px >= dx && py >= dy)
    turn = static_cast<int>(270 - a);
  else if (px <= dx && py > dy)
    turn = static_cast<int>(-(a + 90));
  else if (px < dx && py <= dy)
    turn = static_cast<int>(-(90 - a));
  else if (px > dx && py < dy)
    turn = static_cast<int>(a - 90);
  facing(turn);
}

void MxBundle::zIn(double ratio) {
  setZ(z() - ConfigInfo::instance()->focal * ratio);
  // Each step restarts the timeout, so a run of quick steps sends one zoom event after the last of
  // them and not one per step. zOut shares the same timer.
  if (zoomTimer) platform::RunLoop::main().clearTimer(zoomTimer);
  zoomTimer = platform::RunLoop::main().setTimeout(700, platform::callable_mp(this, &MxBundle::onZoomTimer));
}

void MxBundle::zOut(double ratio) {
  setZ(z() + ConfigInfo::instance()->focal * ratio);
  if (zoomTimer) platform::RunLoop::main().clearTimer(zoomTimer);
  zoomTimer = platform::RunLoop::main().setTimeout(700, platform::callable_mp(this, &MxBundle::onZoomTimer));
}

void MxBundle::onZoomTimer() {
  // Cleared before the event: a listener that zooms again stores a new timeout here, and clearing
  // afterwards would lose it.
  zoomTimer = 0;
  dispatchEventWith(EventType::TYPE_ZOOM);
}

void MxBundle::zoomIn(double ratio) {
  // The ratio applies to the current scale, so zoomOut does not exactly undo zoomIn: from 2 with a
  // ratio of 0.1 it goes to 2.2 and back to 1.98.
  setScale(scale() + scale() * ratio);
  dispatchEventWith(EventType::TYPE_SCALE);
}

void MxBundle::zoomOut(double ratio) {
  setScale(scale() - scale() * ratio);
  dispatchEventWith(EventType::TYPE_SCALE);
}

void MxBundle::initGesture(const std::string& type) {
  if (type == EventType::TYPE_TAP || type == EventType::TYPE_PAN_BEGAN || type == EventType::TYPE_PAN_CHANGED ||
      type == EventType::TYPE_PAN_ENDED || type == EventType::TYPE_HOLD) {
    MxGroup::initGesture(type);
  } else if (type == EventType::TYPE_ROTATE) {
    installGesture("rotate",
                   std::make_shared<vornGesture::RotationGesture>(gestureCallback(&MxSprite::onRotationBegan),
                                                                  gestureCallback(&MxSprite::onRotationChanged),
                                                                  gestureCallback(&MxSprite::onRotationEnded)));
  }
}

void MxBundle::onTapRecognized(vornGesture::VornGestureEvent& e) {
  logger.debug(JsonField::toValue(alias()), " onTapRecognized ", e.type());
  // A disabled character leaves before stopPropagation, so the tap goes on to whatever else
  // listens for it.
  if (!_enabled) return;
  e.stopPropagation();
  dispatchEventWith(EventType::TYPE_TAP);
}

void MxBundle::onTapPossible(vornGesture::VornGestureEvent& e) {
  logger.debug(JsonField::toValue(alias()), " onTapPossible ", e.type());
}

void MxBundle::onPanBeganGesture(vornGesture::VornGestureEvent& e) {
  logger.debug(JsonField::toValue(alias()), " onPanBeganGesture ", e.type());
}

void MxBundle::onPanChangedGesture(vornGesture::VornGestureEvent& e) {
  logger.debug(JsonField::toValue(alias()), " onPanChangedGesture ", e.type());
  // The movement is divided by the camera scale to get the character's own units: drawn at 0.5, it
  // must move 60 to follow a drag of 30.
  setX(x() + e.dx / _cameraScale);
  setY(y() + e.dy / _cameraScale);
  _cameraScale = 1;
}

void MxBundle::onPanEndedGesture(vornGesture::VornGestureEvent&) {
  if (_enabled) dispatchEventWith(EventType::TYPE_PAN_ENDED);
}

void MxBundle::onHoldRecognized(vornGesture::VornGestureEvent& e) {
  logger.debug(JsonField::toValue(alias()), " onHoldRecognized ", e.type());
  if (_enabled) dispatchEventWith(EventType::TYPE_HOLD);
}

void MxBundle::onPinchRecognized(vornGesture::VornGestureEvent& e) {
  logger.debug(JsonField::toValue(alias()), " onPinchRecognized ", e.type());
  setX(x() + e.dx);
  setY(y() + e.dy);
  setScale(e.dScale);
  if (_enabled) dispatchEventWith(EventType::TYPE_PINCH);
}

void MxBundle::setOnPinch(const Value& callback) {
  if (!isInitGesture(EventType::TYPE_PINCH)) initGesture(EventType::TYPE_PINCH);
  addEvent(EventType::TYPE_PINCH, callback);
}

void MxBundle::playSound(const std::string& soundId) {
  platform::ByteArrayRef bytes =
      mAssetManager ? mAssetManager->getSoundByteArray(soundId + "_" + "0600" + ".mp3") : nullptr;
  // Checked before the old channel is stopped, so a sound that cannot be found leaves the current
  // one playing.
  if (!bytes) return;
  if (_soundChannel) _soundChannel->stop();
  auto sound = std::make_shared<platform::Sound>();
  // The array may have been read before, which would leave its position past the start of the
  // data.
  bytes->setPosition(0);
  sound->loadCompressedDataFromByteArray(*bytes, bytes->length());
  _soundChannel = sound->play(0, 0);
}

void MxBundle::playSound1(const std::string& id) {
  if (auto* scene = dynamic_cast<MxScene*>(_parent.lock().get())) {
    // Silences the characters of the scene, this one included, before the new sound starts; a
    // Background keeps playing. Without a scene as parent just the new sound is played.
    for (const auto& member : scene->members) {
      auto* other = dynamic_cast<MxBundle*>(member.get());
      if (!other || !other->exists() || dynamic_cast<Background*>(other)) continue;
      if (other->_soundChannel) other->_soundChannel->stop();
    }
  }
  playSound(id);
}

void MxBundle::stopSound() {
  if (_soundChannel) _soundChannel->stop();
}

// ---------------------------------------------------------------- pose, perspective, drawing

void MxBundle::updateAnimation(double passedTime) {
  dirty = actions_.step(passedTime, mergeAnimFrame);
  if (dirty) {
    // The merged frame is copied and not used in place, because calcFrame changes the frame it
    // works on.
    _curAnimFrame->copyFrom(mergeAnimFrame);
    calcFrame();
  }
  // Finished cursors end only after calcFrame, so their last frame is applied before completion
  // callbacks start anything new.
  actions_.endFinishedCursors();
}

void MxBundle::poseOffset(double ox, double oy) {
  _curAnimFrame->ox = ox;
  _curAnimFrame->oy = oy;
  _curAnimFrame->duration = 1;
  dirty = true;
  calcFrame();
}

void MxBundle::calcFrame() {
  if (!_curAnimFrame) return;
  AnimFrameInfo& f = *_curAnimFrame;
  // A plain rotation is the same angle on both chamfers and overrides the two given ones. Zeroing
  // it keeps a later pass from overwriting chamfers set in the meantime.
  if (f.rotate != 0) {
    f.chamferX = f.chamferY = f.rotate;
    f.rotate = 0;
  }
  const AnimFrameInfo& fi = *frontFrameInfo;
  if (!samePose(f, fi) || f.visible != visible()) {
    // Matrix, offset and this bundle's own passive offset start from nothing each time, so a value
    // the new frame no longer sets does not linger from the previous pose.
    _calcMatrix.identity();
    offset.make(0, 0, 0);
    _passiveOffsets.remove(this);
    const double ip = ConfigInfo::instance()->imagePixel;

    // Draw order of a held prop among its holder's parts.
    if (f.front != fi.front && f.front && f.front != alias()) {
      if (auto holder = std::dynamic_pointer_cast<MxSprite>(_parent.lock())) {
        if (*f.front == Slot::ID_NONE) {
          holder->setChildIndex(this, 0);
        } else if (auto* group = dynamic_cast<MxBundle*>(holder.get())) {
          if (MxObjectRef other = group->getChildByAlias(f.front)) {
            int i = group->getChildIndex(other->asSprite()), j = group->getChildIndex(this);
            // The prop goes directly above the named member. Taking it from below shifts that
            // member down by one, hence i, not i + 1: with the member at 4, a prop at 1 goes to 4
            // and a prop at 6 goes to 5.
            if (i >= 0 && j >= 0) group->setChildIndex(this, j < i ? i : i + 1);
          }
        }
      }
    }

    // Pivot, through the base pose.
    if (f.centerx != kNotSet) _pivot.x = f.centerx;
    if (f.centery != kNotSet) _pivot.y = f.centery;
    const double w = originalWidth(), h = originalHeight();
    // The pivot is a fraction of the original size, counted from the other edge when mirrored: at
    // width 200 a pivot of 0.25 lies at 50, or at 150 reversed.
    double px = PoseMatrix::cut(_reverse ? w - w * _pivot.x : w * _pivot.x);
    double py = PoseMatrix::cut(h * _pivot.y);
    tmpPoint = _baseMatrix.transformPoint(platform::Point(px, py));
    PoseMatrix::deform(_calcMatrix, f, tmpPoint.x, tmpPoint.y, w, h);

    // Position; a character the camera follows takes the camera along.
    const bool followed = _camera && _camera->target().get() == this;
    if (f.x != kNotSet) {
      // The camera moves first because the step is measured from the old position, which setX
      // replaces. For z the sign is turned round: draw uses the sum of both depths, and opposite
      // steps keep it unchanged.
      if (followed) _camera->setX(_camera->x() + (f.x - x()));
      setX(f.x);
      // Used up, so the position is not applied again on the next pass. frontFrameInfo takes over
      // the cleared value, so a later frame that sets even the same x still counts as a change.
      f.x = kNotSet;
    }
    if (f.y != kNotSet) {
      if (followed) _camera->setY(_camera->y() + (f.y - y()));
      setY(f.y);
      f.y = kNotSet;
    }
    if (f.z != kNotSet) {
      if (followed) _camera->setZ(_camera->z() - (f.z - z()));
      setZ(f.z);
      f.z = kNotSet;
    }

    // Offsets of the action.
    const bool held = isHeld();
    const double q = drawnZoom(scale());
    // A held prop passes its offset on as a passive one, without its own zoom; a free character
    // scales it by the zoom drawn.
    if (f.ox != 0) {
      if (held)
        _passiveOffsets.put(this).x = ip * f.ox;
      else
        offset.x = ip * (f.ox * q);
    }
    if (f.oy != 0) {
      if (held)
        _passiveOffsets.put(this).y = ip * f.oy;
      else
        offset.y = ip * (f.oy * q);
    }
    // The offset is added to the fixed starting point and not to the current x, so it does not
    // build up from frame to frame.
    if (curPoint.x != kNotSet) setX(curPoint.x + offset.x);
    if (curPoint.y != kNotSet) setY(curPoint.y + offset.y);

    // A pegged part becomes the root of the bone tree.
    if (f.peg && f.peg != fi.peg)
      if (auto* part = dynamic_cast<MxPart*>(getChildByAlias(f.peg).get()); part && !part->isBoneRoot())
        initBoneTree(std::static_pointer_cast<MxPart>(part->shared_from_this()));
  }
  if (f.visible != visible()) setVisible(f.visible);
  // Keeps the pose just applied as the one the next call compares with; it has to follow the
  // clearing of the position fields.
  frontFrameInfo->copyFrom(f);
  dirty = false;
}

void MxBundle::update(double passedTime) {
  // A step can rebuild _calcOrder, for instance when a peg moves the bone root, so a copy is
  // walked. The vector is a field so that its storage is reused, and it is emptied afterwards so
  // that it keeps no removed part alive.
  stepParts_.assign(_calcOrder.begin(), _calcOrder.end());
  for (const auto& part : stepParts_) {
    if (!part->exists()) continue;
    part->preUpdate(passedTime);
    part->update(passedTime);
    part->postUpdate(passedTime);
  }
  stepParts_.clear();
  // Held props come after the parts, so they are stepped once the parts they hang on have their
  // new pose.
  stepHolds_.assign(actions_.holds().begin(), actions_.holds().end());
  for (const auto& hold : stepHolds_) {
    // A hold does not own its prop; one that has been released elsewhere locks to null and is
    // skipped.
    auto target = hold->target.lock();
    auto* prop = dynamic_cast<MxBundle*>(target.get());
    if (!prop || !prop->exists()) continue;
    prop->preUpdate(passedTime);
    prop->update(passedTime);
    prop->postUpdate(passedTime);
  }
  stepHolds_.clear();
}

void MxBundle::postUpdate(double passedTime) {
  // Goes past the group's version on purpose: update has already run postUpdate on the parts and
  // held props.
  MxSprite::postUpdate(passedTime);
}

void MxBundle::composeBundleMatrix(bool withCamera) {
  // The order carries meaning: base, scale, mirror and pose act in the character's own space, then
  // come the camera and the matrices passed on by others, and the position is last. Identity
  // matrices are skipped as they change nothing.
  _matrix.identity();
  for (const Matrix* m : {&_baseMatrix, &_scaleMatrix, &_reverseMatrix, &_calcMatrix})
    if (!m->isIdentity()) _matrix.concat(*m);
  if (withCamera) {
    _cameraMatrix.identity();
    if (isDragging) {
      _cameraMatrix.scale(_cameraScale, _cameraScale);
    } else {
      const MxPoint& c = _camera->center();
      // Scales about the camera centre, expressed relative to the character because its own
      // translation follows later. With the character at 100, the centre at 300 and a scale of
      // 0.5, its origin goes to -200, -100 and then 100; the position adds 100, giving 200,
      // halfway to the centre. A dragged character is scaled about its own origin.
      _cameraMatrix.translate(-(c.x - x()), -(c.y - y()));
      _cameraMatrix.scale(_cameraScale, _cameraScale);
      _cameraMatrix.translate(c.x - x(), c.y - y());
    }
    _matrix.concat(_cameraMatrix);
  }
  _passiveMatrixs.forEach([this](Matrix& m) {
    if (!m.isIdentity()) _matrix.concat(m);
  });
  // Restarts from the plain position on each call, so the passive offsets are not added twice; z
  // stays as it was.
  _point.make(x(), y(), _point.z);
  _passiveOffsets.forEach([this](MxPoint& p) {
    _point.x += p.x;
    _point.y += p.y;
  });
  _matrix.translate(_point.x, _point.y);
  commitMatrix();
}

void MxBundle::draw(double passedTime) {
  for (size_t i = 0; i < members.size(); ++i)
    if (MxSprite* sprite = members[i]->asSprite()) sprite->draw(passedTime);
  if (!isHeld() && _camera) {
    const double d = _camera->z() + z(), f = _camera->focal();
    if (f < d) {
      // Works out to f / (d - f), cut to thousandths: with a focal of 500, a depth of 1000 gives 1
      // and a depth of 2200 gives 0.294. The test for f < d keeps the divisor positive; at smaller
      // depths the previous scale stays.
      double s = std::floor((1 / (1 / f - 1 / d)) / d * 1000) / 1000;
      if (s - _cameraScale > 0.0001 || s - _cameraScale < -0.0001) _cameraScale = s;
      _passiveOffsets.put(_camera.get()).make(-_camera->x() * _cameraScale, -_camera->y() * _cameraScale, 0);
    }
    // False once the summed depth is no greater than the focal distance. It is set before
    // hasVisibleArea is asked, so a character that has come too near disappears in this same
    // frame.
    active = !(z() <= -(_camera->z() - f));
  }
  _display->setVisible(hasVisibleArea());
  composeBundleMatrix(true);
}

void MxBundle::predraw(double passedTime) {
  for (size_t i = 0; i < members.size(); ++i)
    if (MxSprite* sprite = members[i]->asSprite()) sprite->draw(passedTime);
  // Leaves out the camera's scaling, and does not refresh active, visibility or the camera scale
  // as draw does.
  composeBundleMatrix(false);
}

void MxBundle::setScale(double value) {
  if (value == _scale) return;
  // _scale keeps the value asked for; the record's zoom and the cut to thousandths enter only the
  // matrix.
  _scale = value;
  const double q = drawnZoom(value);
  _scaleMatrix.identity();
  _scaleMatrix.translate(0, 0);
  _scaleMatrix.scale(q, q);
  _scaleMatrix.translate(0, 0);
}

void MxBundle::animate(const Value& value, double time) {
  if (value.isNullish()) return;
  // Per-part tracks.
  if (value.isArray() && value.length() > 0 && value.at(0).as<AnimPartInfo>()) {
    for (size_t i = 0; i < members.size(); ++i) {
      MxObjectRef member = members[i];
      MxSprite* sprite = member->asSprite();
      if (!sprite || !sprite->exists()) continue;
      for (size_t k = 0; k < value.length(); ++k) {
        auto track = value.at(k).as<AnimPartInfo>();
        if (!track || track->alias != sprite->alias()) continue;
        Value frames = Value::array();
        for (const auto& frame : track->frames) frames.push(Value(frame));
        sprite->animate(frames, 0);
      }
    }
    return;
  }
  auto& pool = frameTweenPool();
  if (value.isArray()) {
    KeyFrameList::Frames list = KeyFrameList::list(value, *_curAnimFrame);
    if (list->empty()) return;
    AnimFrameTweenRef cursor = pool.borrowObject();
    cursor->reset(value, list, *_curAnimFrame, 0, reverse(), animateCompleteCall_, true);
    // Queued before it is entered, so a cursor that ends at once is still found by animateComplete
    // and reports its completion.
    playingQueue.push_back(cursor);
    internalAnimate(cursor, -1);
    return;
  }
  // The frame is a new record, so setting its duration below does not reach the one the caller
  // passed in.
  AnimFrameInfoRef fi = KeyFrameList::frame(value, *_curAnimFrame);
  if (time > 0) {
    AnimFrameTweenRef cursor = pool.borrowObject();
    cursor->reset(value, KeyFrameList::timed(fi, time), *_curAnimFrame, 0, reverse(), animateCompleteCall_,
                  true);
    playingQueue.push_back(cursor);
    internalAnimate(cursor, -1);
  } else {
    // With a time of zero or less the frame is applied on the spot; no cursor is borrowed, and so
    // no completion event follows.
    fi->duration = 1;
    _curAnimFrame->copyFrom(*fi);
    dirty = true;
    calcFrame();
  }
}

}  // namespace tarvine
