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
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"
#include "engine/rig/MxScene.h"
#include "platform/runtime/Sound.h"
#include "platform/runtime/SoundChannel.h"
#include "platform/scene/DisplayObject.h"

namespace tarvine {

using platform::Matrix;
using platform::Value;
using platform::ValueList;

namespace {

constexpr double kNotSet = AnimFrameInfo::NOT_SET;
const std::string kNoAlias;

ObjectPool<AnimTimeline>& timelinePool() {
  return ObjectPool<AnimTimeline>::getPool();
}
ObjectPool<AnimFrameTween>& frameTweenPool() {
  return ObjectPool<AnimFrameTween>::getPool();
}

// Ends a timeline and gives it back to the pool without its pending call:
// the call of a looped action carries its own timeline (and the action)
// among its arguments, so a pooled timeline that kept it would keep itself.
void endTimeline(const AnimTimelineRef& timeline) {
  timeline->setFinality(true);
  timeline->cancelCall();
  timelinePool().returnObject(timeline);
}

double cut(double v) {
  return MathUtil::floor(v, 10000);
}

int fold(int facing) {
  return facing <= 180 ? facing : 360 - facing;
}

const std::string& aliasOf(const MxObject& o) {
  return o.alias() ? *o.alias() : kNoAlias;
}

bool isSet(const MxPoint& p) {
  return p.x != kNotSet && p.y != kNotSet && p.z != kNotSet;
}

void clearPoint(MxPoint& p) {
  p.make(kNotSet, kNotSet, kNotSet);
}

// Whether every value the bundle's calcFrame reads equals the other frame's.
bool samePose(const AnimFrameInfo& f, const AnimFrameInfo& g) {
  return f.x == g.x && f.y == g.y && f.z == g.z && f.chamferX == g.chamferX && f.chamferY == g.chamferY &&
         f.sx == g.sx && f.sy == g.sy && f.sxa == g.sxa && f.sya == g.sya && f.centerx == g.centerx &&
         f.centery == g.centery && f.front == g.front && f.ax == g.ax && f.ay == g.ay && f.bx == g.bx &&
         f.by == g.by && f.cx == g.cx && f.cy == g.cy && f.dx == g.dx && f.dy == g.dy && f.ox == g.ox &&
         f.oy == g.oy && f.oz == g.oz && f.alpha == g.alpha && f.peg == g.peg;
}

// The frames of a track shared with the record that owns them (no copy).
AnimFrameTween::Frames framesOf(const std::shared_ptr<const void>& owner, const std::vector<AnimFrameInfoRef>* frames) {
  return AnimFrameTween::Frames(owner, frames);
}

double argNumber(const ValueList& a, size_t i, double fallback = 0) {
  return a.size() > i && !a[i].isUndefined() ? a[i].toNumber() : fallback;
}
Value argValue(const ValueList& a, size_t i) {
  return a.size() > i && !a[i].isUndefined() ? a[i] : Value(nullptr);
}
Text argText(const ValueList& a, size_t i) {
  return a.size() > i ? JsonField::text(a[i]) : std::nullopt;
}

}  // namespace

const platform::ClassInfo& MxBundle::staticClassInfo() {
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
          .field("isMoved", &MxBundle::isMoved)
          .custom("isPlaying", [](const MxBundle& b) { return Value(b.isPlaying()); })
          .build();
  return info;
}

MxBundle::MxBundle(Key key, std::shared_ptr<AssetManager> assetManager)
    : MxGroup(key, 0), mAssetManager(std::move(assetManager)) {
  _camera = MxCamera::instance();
  animQueue.reserve(8);
  callArgs_.reserve(5);
}

MxBundle::~MxBundle() {
  if (zoomTimer) platform::RunLoop::main().clearTimer(zoomTimer);
  // A character dropped without being destroyed or stopped (a hidden scene
  // piece when its film goes) still holds its timelines: their pending calls
  // name the timelines themselves, so drop the calls or they keep themselves.
  for (const auto& timeline : timelineQueue) timeline->cancelCall();
}

void MxBundle::attach() {
  MxGroup::attach();
  internalPlayCall_ = platform::callable_fn<void(const ValueList&)>(this, [this](const ValueList& a) {
    auto anim = a.empty() ? nullptr : a[0].as<AnimInfo>();
    if (!anim) return;
    internalPlay(anim, static_cast<uint32_t>(argNumber(a, 1)), argValue(a, 2),
                 a.size() > 3 ? a[3].as<AnimTimeline>() : nullptr, argValue(a, 4), -1);
  });
  partPlayCall_ = platform::callable_mp(this, &MxBundle::internalPartPlayCallBack);
  moveCompleteCall_ = platform::callable_mp(this, &MxBundle::animateMoveComplete);
  _display->addEventListener(platform::SceneEvent::REMOVED, platform::callable_mp(this, &MxBundle::onRemoved));
}

bool MxBundle::isHeld() const {
  auto holder = _parent.lock();
  return dynamic_cast<MxBundle*>(holder.get()) != nullptr;
}

double MxBundle::initZoom() const {
  // A record without a usable zoom draws at its own size.
  return _bundleInfo && std::isfinite(_bundleInfo->initZoom) ? _bundleInfo->initZoom : 1;
}

// ---------------------------------------------------------------- structure and assembly

void MxBundle::setId(const Text& value) {
  if (value == id()) return;
  MxGroup::setId(value);
  BundleInfoRef record = value && mAssetManager ? mAssetManager->getBundleInfo(*value) : nullptr;
  if (!record) return;
  _bundleInfo = record;
  setScale(std::floor(initZoom() * 1000) / 1000);
  gravity = record->gravity;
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
  Value order = _bundleInfo->getLayerByFacing(fold(_bundleInfo->initFacing));
  if (!order.isArray()) return nullptr;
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
  _calcOrder.erase(std::remove_if(_calcOrder.begin(), _calcOrder.end(),
                                  [&](const MxPartRef& p) { return p.get() == part; }),
                   _calcOrder.end());
  if (rootPart.get() == part) rootPart.reset();
  return removeChild(member, dispose);
}

MxObjectRef MxBundle::addChild(const MxObjectRef& object) {
  MxObjectRef added = MxGroup::addChild(object);
  return dynamic_cast<MxPart*>(added.get()) ? added : nullptr;
}

int MxBundle::getLayerIndex(const std::string& alias, int facing) const {
  if (!_bundleInfo) return -1;
  Value order = _bundleInfo->getLayerByFacing(fold(facing));
  for (size_t i = 0; i < order.length() && order.isArray(); ++i)
    if (order.at(i).str() == alias) return static_cast<int>(i);
  return -1;
}

void MxBundle::resetLayerOrder(int facing) {
  if (!_bundleInfo) return;
  Value order = _bundleInfo->getLayerByFacing(fold(facing));
  if (!order.isArray()) return;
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
  _matrix.identity();
  commitMatrix();
  for (const auto& m : members)
    if (MxSprite* sprite = m->asSprite()) sprite->draw(MxGlobal::fullFrameDelay);
  double k = initZoom();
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
  if (!anim || anim->looped) return out;
  AnimPartInfoRef track = anim->getAnimPartInfo(static_cast<int>(_f), aliasOf(*rootPart));
  if (!track) return out;
  if (!track->frames.empty() && track->frames.back()) {
    out.x += track->frames.back()->ox;
    out.y += track->frames.back()->oy;
    out.z += track->frames.back()->oz;
  }
  if (_f > 180) out.x = -out.x;
  double q = std::floor(initZoom() * scale() * 1000) / 1000;
  double ip = ConfigInfo::instance()->imagePixel;
  out.make(ip * (out.x * q), ip * (out.y * q), ip * (out.z * q));
  return out;
}

AnimInfoRef MxBundle::getAnimInfo(const Value& ref) const {
  if (auto record = ref.as<AnimInfo>()) return record;
  if (ref.isString()) return getAnimInfo(ref.str());
  return nullptr;
}

AnimInfoRef MxBundle::getAnimInfo(const std::string& id) const {
  return mAssetManager ? mAssetManager->getAnimInfo(id) : nullptr;
}

void MxBundle::initialize() {
  MxGroup::initialize();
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
  _lasta = Value::array();
  for (size_t i = 0; i < value.length() && value.isArray(); ++i) _lasta.push(value.at(i));
}

void MxBundle::setLastas(const Value& value) {
  _lastas = Value::array();
  for (size_t i = 0; i < value.length() && value.isArray(); ++i) _lastas.push(value.at(i));
}

// ---------------------------------------------------------------- life cycle

void MxBundle::reset() {
  MxSprite::reset();
  offset.make(0, 0, 0);
  clearPoint(movePoint);
  clearPoint(curPoint);
  playQueue.clear();
  waitQueue.clear();
  for (const auto& timeline : timelineQueue) endTimeline(timeline);
  timelineQueue.clear();
  _cameraScale = 1;
  isMoved = false;
}

void MxBundle::destroy(bool dispose) {
  _holds.clear();
  playQueue.clear();
  for (const auto& timeline : timelineQueue) endTimeline(timeline);
  timelineQueue.clear();
  waitQueue.clear();
  _calcOrder.clear();
  rootPart.reset();
  if (zoomTimer) platform::RunLoop::main().clearTimer(zoomTimer);
  zoomTimer = 0;
  // The camera follows no destroyed character.
  if (_camera && _camera->target().get() == this) _camera->follow(nullptr);
  MxGroup::destroy(dispose);
}

void MxBundle::onRemoved(platform::Event& event) {
  if (event.target() != _display.get()) return;  // a part or prop of ours left, not we
  playQueue.clear();
  for (const auto& timeline : timelineQueue) endTimeline(timeline);
  timelineQueue.clear();
  // The runs' entries go too: their timelines may be lent again, and the
  // cursors still playing in the parts then end nothing.
  waitQueue.clear();
  _lasta = Value::array();
  clearPoint(movePoint);
}

// ---------------------------------------------------------------- actions

void MxBundle::registerInterfaceDefaults() {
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
  return play(id, speed, loopCondition, Text(EventType::TYPE_ANIM_COMPLETE), holds, delay);
}

void MxBundle::iPlayLast(const Text& id, int speed, const Value& loopCondition, const Value& holds) {
  playLast(id, speed, loopCondition, holds);
}

double MxBundle::play(const Text& id, int speed, const Value& finishCondition, const Text& eventType,
                      const Value& holds, double delay) {
  AnimInfoRef record = id ? getAnimInfo(*id) : nullptr;
  if (!record) return 0;
  return playAnim(record, speed, finishCondition, eventType, holds, delay);
}

void MxBundle::dropHolds() {
  for (const auto& hold : _holds) {
    auto prop = std::dynamic_pointer_cast<MxBundle>(hold->target.lock());
    if (!prop) continue;
    prop->frontFrameInfo->front.reset();
    prop->setExists(false);
  }
  _holds.clear();
}

double MxBundle::playAnim(const AnimInfoRef& animInfo, int speed, const Value& finishCondition,
                          const Text& eventType, const Value& holds, double delay) {
  if (!animInfo) return 0;
  double result = 0;
  if (animInfo->finality) {
    clearPoint(curPoint);
    if (!animInfo->looped) curPoint.make(x(), y(), z());
    finality();
    resetLayerOrder(static_cast<int>(_f));
    _lasta = Value::array({JsonField::toValue(animInfo->id), speed, Value(nullptr), holds});
    result = animInfo->looped ? 0 : animInfo->duration;
    dropHolds();
  }
  for (size_t i = 0; i < holds.length() && holds.isArray(); ++i) {
    Value object = holds.at(i);
    if (object.isNullish()) continue;
    auto hold = std::make_shared<AnimHoldInfo>();
    hold->copyObject(object);
    for (const auto& own : animInfo->holds)
      if (own && own->alias == hold->alias) {
        Text keep = hold->id;
        hold->copyFrom(*own);
        hold->id = keep;
        break;
      }
    addHold(hold);
  }
  // The action's own holds are copied: the record is not changed by playing it.
  for (const auto& own : animInfo->holds)
    if (own && !getHoldInfo(own->alias)) addHold(own->clone());

  const uint32_t runSpeed = static_cast<uint32_t>(std::max(speed, 0));
  if (animInfo->isMovable()) {
    clearPoint(movePoint);
    isMoved = true;
    moveAnim = animInfo;
    if (!finishCondition.isNullish()) result = planWalk(animInfo, finishCondition);
  }
  AnimTimelineRef timeline = startTimeline(animInfo, delay > 0);
  internalPlay(animInfo, runSpeed, finishCondition, timeline, JsonField::toValue(eventType), 0);
  startEmbeds(timeline, animInfo, runSpeed, false);
  return result;
}

AnimTimelineRef MxBundle::startTimeline(const AnimInfoRef& anim, bool queued) {
  AnimTimelineRef timeline = timelinePool().borrowObject();
  timeline->reset(AnimInfo::EMBED_TYPE_LOOPED,
                  Value::array({Value::map({{anim->id.value_or("null"), Value::array({0, 0})}})}), nullptr);
  timelineQueue.push_back(timeline);
  timeline->setData(Value(anim));
  if (queued) playQueue.push_back(timeline);
  return timeline;
}

void MxBundle::startEmbeds(const AnimTimelineRef& timeline, const AnimInfoRef& anim, uint32_t speed,
                           bool delayAll) {
  for (size_t i = 0; i < anim->embeds.length() && anim->embeds.isArray(); ++i) {
    Value entry = anim->embeds.at(i);
    std::vector<std::string> keys = entry.keys();
    if (keys.empty()) continue;
    AnimTimelineRef sub = timelinePool().borrowObject();
    sub->reset(keys.front(), entry.get(keys.front()), timeline);
    timeline->subTimelines().push_back(sub);
    timelineQueue.push_back(sub);
    AnimTimeline::Embed e = sub->generateEmbed();
    AnimInfoRef action = e.second ? getAnimInfo(*e.second) : nullptr;
    if (!action) continue;
    if (e.first == 0 && !delayAll) {
      sub->setData(Value(action));
      internalPlay(action, speed, Value(nullptr), sub, Value(nullptr), -1);
    } else {
      schedule(sub, Value(sub), e.first, Value(action), speed, Value(nullptr), Value(nullptr));
    }
  }
}

void MxBundle::schedule(const AnimTimelineRef& timeline, const Value& timelineValue, double delay,
                        const Value& anim, uint32_t speed, const Value& finishCondition, const Value& eventType) {
  callArgs_.clear();
  callArgs_.push_back(anim);
  callArgs_.push_back(Value(speed));
  callArgs_.push_back(finishCondition);
  callArgs_.push_back(timelineValue);
  callArgs_.push_back(eventType);
  timeline->delayedCall(delay, internalPlayCall_, callArgs_, anim);
  callArgs_.clear();
}

bool MxBundle::hasTimeline(const AnimTimelineRef& timeline) const {
  return timeline && std::find(timelineQueue.begin(), timelineQueue.end(), timeline) != timelineQueue.end();
}

void MxBundle::releaseTimeline(const AnimTimelineRef& timeline) {
  auto it = std::find(timelineQueue.begin(), timelineQueue.end(), timeline);
  if (it != timelineQueue.end()) timelineQueue.erase(it);
  endTimeline(timeline);
}

double MxBundle::planWalk(const AnimInfoRef& anim, const Value& finishCondition) {
  auto fi = std::make_shared<AnimFrameInfo>(*_curAnimFrame);
  fi->x = MathUtil::round(MxGlobal::sceneWidth * finishCondition.get("x").toNumber(), 10);
  fi->y = MathUtil::round(MxGlobal::sceneHeight * finishCondition.get("y").toNumber(), 10);
  fi->z = MathUtil::round(MxGlobal::sceneDepth * finishCondition.get("z").toNumber(), 10);
  if (!std::isfinite(fi->x) || !std::isfinite(fi->y) || !std::isfinite(fi->z)) return 0;  // no target
  movePoint.make(fi->x, fi->y, fi->z);
  double d = std::max({std::fabs(fi->x - x()), std::fabs(fi->y - y()), std::fabs(fi->z - z())});
  double r = anim->range * originalHeight() * scale();
  fi->duration = std::floor(d / r * (anim->duration / MxGlobal::fullFrameDelay) * 1000) / 1000;
  double walkTime = std::floor(d / r * anim->duration * 1000) / 1000;
  if (std::isfinite(fi->duration) && fi->duration > 0) {
    _curAnimFrame->x = x();
    _curAnimFrame->y = y();
    _curAnimFrame->z = z();
    AnimFrameTweenRef cursor = frameTweenPool().borrowObject();
    cursor->reset(Value(anim), std::make_shared<std::vector<AnimFrameInfoRef>>(1, fi), *_curAnimFrame, anim->speed,
                  reverse(), moveCompleteCall_, true);
    internalAnimate(cursor, -1);
    return walkTime;
  }
  // Nothing to walk (no distance, or no length of step): stand at the
  // target now, so the first run's end ends the walk.
  setX(movePoint.x);
  setY(movePoint.y);
  setZ(movePoint.z);
  return 0;
}

void MxBundle::checkTracks(const AnimInfoRef& anim, int facing) {
  if (std::find(checkedActions_.begin(), checkedActions_.end(), anim.get()) != checkedActions_.end()) return;
  checkedActions_.push_back(anim.get());
  for (const auto& track : anim->loadAnimPartInfoByFacing(facing)) {
    if (!track || getChildByAlias(track->alias)) continue;
    bool held = std::any_of(anim->holds.begin(), anim->holds.end(),
                            [&](const AnimHoldInfoRef& h) { return h && h->alias == track->alias; });
    if (!held) logger.warn("action names an unknown part", JsonField::toValue(anim->id), JsonField::toValue(track->alias));
  }
}

void MxBundle::internalPlay(const AnimInfoRef& animInfo, uint32_t speed, const Value& finishCondition,
                            const AnimTimelineRef& timeline, const Value& eventType, int callIndex) {
  if (!animInfo) return;
  WaitEntry& entry = waitQueue[animInfo.get()];
  entry.queue.clear();
  entry.speed = speed;
  if (entry.timeline != timeline || entry.timelineValue.isNull()) {
    entry.timeline = timeline;
    entry.timelineValue = timeline ? Value(timeline) : Value(nullptr);
  }
  entry.loopCondition = finishCondition;
  if (entry.anim != animInfo || entry.animValue.isNull()) {
    entry.anim = animInfo;
    entry.animValue = Value(animInfo);
  }
  entry.eventType = eventType;
  int idx = -1;
  auto at = std::find(timelineQueue.begin(), timelineQueue.end(), timeline);
  if (at != timelineQueue.end()) idx = static_cast<int>(at - timelineQueue.begin());
  if (members.empty()) {
    playComplete(animInfo);
    return;
  }
  const int rf = rootPart ? static_cast<int>(rootPart->f()) : static_cast<int>(_f);
  const bool reversed = rf > 180;
  checkTracks(animInfo, rf);
  const Value owner = entry.animValue;
  auto& pool = frameTweenPool();

  if (const std::vector<AnimFrameInfoRef>* frames = animInfo->getFrames(rf); frames && !frames->empty()) {
    AnimFrameTweenRef cursor = pool.borrowObject();
    cursor->reset(owner, framesOf(animInfo, frames), callIndex != 0 ? *_curAnimFrame : *frames->front(), speed,
                  reversed, partPlayCall_, animInfo->looped);
    entry.queue.push_back(cursor);
    internalAnimate(cursor, -1);
  }
  for (size_t i = 0; i < members.size(); ++i) {
    MxObjectRef member = members[i];
    MxSprite* sprite = member->asSprite();
    if (!sprite || !sprite->exists()) continue;
    auto* part = dynamic_cast<MxPart*>(sprite);
    auto* held = part ? nullptr : dynamic_cast<MxBundle*>(sprite);
    if (!part && !held) continue;
    AnimPartInfoRef track = animInfo->getAnimPartInfo(rf, aliasOf(*sprite));
    if (track && !track->frames.empty()) {
      AnimFrameTweenRef cursor = pool.borrowObject();
      const AnimFrameInfo& start = callIndex != 0 ? *sprite->curAnimFrame() : *track->frames.front();
      if (part) {
        cursor->reset(owner, framesOf(track, &track->frames), start, speed, reversed, {}, animInfo->looped);
        entry.queue.push_back(cursor);
        part->play(cursor, idx, partPlayCall_);
      } else {
        cursor->reset(owner, framesOf(track, &track->frames), start, speed, reversed, partPlayCall_,
                      animInfo->looped);
        entry.queue.push_back(cursor);
        held->internalAnimate(cursor, idx);
      }
    } else if (animInfo->finality && part) {
      // A final action shows every part it does not animate in its default cell.
      FacingInfoRef facing = part->getCurFacing();
      PartCellInfoRef cell = facing ? facing->getDefaultCell() : nullptr;
      if (!cell) continue;
      auto frame = std::make_shared<AnimFrameInfo>();
      frame->duration = 1;
      frame->facing = fold(rf);
      frame->tweenType = AnimFrameInfo::TWEEN_TYPE_NONE;
      frame->cell = cell->id;
      AnimFrameTweenRef cursor = pool.borrowObject();
      cursor->reset(owner, std::make_shared<std::vector<AnimFrameInfoRef>>(1, frame),
                    callIndex != 0 ? *part->curAnimFrame() : *frame, speed, reversed, {}, animInfo->looped);
      entry.queue.push_back(cursor);
      part->play(cursor, idx, partPlayCall_);
    }
  }
  // A run that animates nothing ends at once, so a waiting player goes on.
  if (entry.queue.empty()) playComplete(animInfo);
}

void MxBundle::internalAnimate(const AnimFrameTweenRef& anim, int index) {
  if (!anim) return;
  if (index < 0 || index >= static_cast<int>(animQueue.size()))
    animQueue.push_back(anim);
  else
    animQueue.insert(animQueue.begin() + index, anim);
}

void MxBundle::internalPartPlayCallBack(const AnimFrameTweenRef& anim) {
  if (!anim) return;
  AnimInfoRef owner = anim->owner.as<AnimInfo>();
  if (!owner) return;
  auto it = waitQueue.find(owner.get());
  if (it == waitQueue.end()) return;
  auto& queue = it->second.queue;
  auto at = std::find(queue.begin(), queue.end(), anim);
  if (at == queue.end()) return;  // a cursor of an earlier run of the record
  queue.erase(at);
  frameTweenPool().returnObject(anim);  // it has left the queue that stepped it
  if (queue.empty()) playComplete(owner);
}

void MxBundle::playComplete(const AnimInfoRef& key) {
  if (!key) return;
  auto it = waitQueue.find(key.get());
  if (it == waitQueue.end()) return;
  // Copies: what runs below may stop everything and empty the wait table.
  AnimTimelineRef timeline = it->second.timeline;
  const uint32_t speed = it->second.speed;
  const Value loopCondition = it->second.loopCondition;
  const Value eventType = it->second.eventType;
  const Value animValue = it->second.animValue;
  const Value timelineValue = it->second.timelineValue;
  if (!hasTimeline(timeline)) return;  // the run was stopped

  if (AnimTimelineRef main = timeline->mainTimeline()) {
    // A sub-action: the next one follows on the same timeline while the main run lives.
    if (!hasTimeline(main)) return;
    AnimTimeline::Embed e = timeline->generateEmbed();
    if (AnimInfoRef next = e.second ? getAnimInfo(*e.second) : nullptr)
      schedule(timeline, timelineValue, e.first, Value(next), speed, loopCondition, Value(nullptr));
    return;
  }

  if (key->looped) {
    bool walking = isSet(movePoint) && key->isMovable();
    if (walking && isMoveFinish(movePoint.x, movePoint.y, movePoint.z)) {
      isMoved = false;
      clearPoint(movePoint);
    } else {
      schedule(timeline, timelineValue, 0, animValue, speed, loopCondition, eventType);
      // A looped run that walks to no target would repeat for ever: its first
      // run's end is reported, and it loops on.
      if (!walking) report(timeline, eventType, key);
      return;
    }
  }

  // The run ends.
  for (const auto& sub : timeline->subTimelines()) {
    if (auto action = sub->data().as<AnimInfo>()) {
      auto entry = waitQueue.find(action.get());
      if (entry != waitQueue.end())
        for (const auto& cursor : entry->second.queue) cursor->setFinished(true);
    }
    releaseTimeline(sub);
  }
  timeline->subTimelines().clear();
  releaseTimeline(timeline);
  if (key->next && !key->next->empty() && key->next != key->id)
    internalNextPlay(*key->next, static_cast<int>(speed), Value(nullptr), eventType);
  report(timeline, eventType, key);
}

void MxBundle::report(const AnimTimelineRef& timeline, const Value& eventType, const AnimInfoRef& anim) {
  if (std::find(playQueue.begin(), playQueue.end(), timeline) == playQueue.end()) return;
  playQueue.clear();
  if (!eventType.isString()) return;
  dispatchToPlayer(eventType.str(), Value::map({{"obj", Value(self())}, {"anim", JsonField::toValue(anim->id)}}));
}

void MxBundle::dispatchToPlayer(const std::string& type, const Value& data) {
  Value player = getConstraintValue(REGISTER_PLAYER, Value(nullptr));
  if (auto dispatcher = player.as<platform::EventDispatcher>()) dispatcher->dispatchEventWith(type, false, data);
}

void MxBundle::internalNextPlay(const std::string& id, int speed, const Value& finishCondition,
                                const Value& eventType) {
  AnimInfoRef record = getAnimInfo(id);
  if (!record) return;
  if (record->finality) {
    Value holds = _lasta.length() > 3 ? _lasta.at(3) : Value(nullptr);
    finality();
    _lasta = Value::array({id, speed, Value(nullptr), holds});
  }
  const uint32_t runSpeed = static_cast<uint32_t>(std::max(speed, 0));
  AnimTimelineRef timeline = startTimeline(record, false);
  schedule(timeline, Value(timeline), 0, Value(record), runSpeed, finishCondition, eventType);
  startEmbeds(timeline, record, runSpeed, true);
}

bool MxBundle::isMoveFinish(double dx, double dy, double dz) const {
  if (dx == kNotSet || dy == kNotSet || dz == kNotSet) return true;
  double ex = dx - x(), ey = dy - y(), ez = dz - z();
  return -0.01 < ex && ex < 0.01 && -1 < ey && ey < 0.01 && -0.01 < ez && ez < 0.01;
}

void MxBundle::animateMoveComplete(const AnimFrameTweenRef& frameTween) {
  if (!frameTween) return;
  AnimInfoRef owner = frameTween->owner.as<AnimInfo>();
  animateComplete(frameTween);
  if (!owner) return;
  auto it = waitQueue.find(owner.get());
  if (it == waitQueue.end()) return;
  for (const auto& cursor : it->second.queue) cursor->setFinished(true);
}

void MxBundle::animateComplete(const std::shared_ptr<AnimFrameTween>& frameTween) {
  if (!frameTween) return;
  auto at = std::find(playingQueue.begin(), playingQueue.end(), frameTween);
  if (at != playingQueue.end()) {
    playingQueue.erase(at);
    if (playingQueue.empty())
      dispatchToPlayer(EventType::TYPE_ANIM_COMPLETE,
                       Value::map({{"obj", Value(self())}, {"anim", frameTween->owner}}));
  }
  auto queued = std::find(animQueue.begin(), animQueue.end(), frameTween);
  if (queued != animQueue.end()) *queued = nullptr;
  frameTweenPool().returnObject(frameTween);
}

void MxBundle::stopAction() {
  playQueue.clear();
  finality();
}

void MxBundle::finality() {
  // The members stop first, so no cursor goes back to the pool while a
  // part or held prop still steps it.
  for (size_t i = 0; i < members.size(); ++i) {
    MxObjectRef member = members[i];
    if (member) member->finality();
  }
  animQueue.clear();
  for (auto& [record, entry] : waitQueue) {
    for (const auto& cursor : entry.queue) frameTweenPool().returnObject(cursor);
    entry.queue.clear();
  }
  waitQueue.clear();
  for (const auto& timeline : timelineQueue) endTimeline(timeline);
  timelineQueue.clear();
  clearPoint(movePoint);
  isMoved = false;
  if (!isHeld()) {
    _curAnimFrame->reset();
    frontFrameInfo->reset();
  }
  if (rootPart && !rootPart->isBoneRoot()) initBoneTree(rootPart);
  MxSprite::finality();
}

void MxBundle::playLast(const Text& id, int speed, const Value& loopCondition, const Value& holds) {
  AnimInfoRef record = id ? getAnimInfo(*id) : nullptr;
  if (!record) return;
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
  if (!animInfo) return;
  if (animInfo->finality) {
    finality();
    _lasta = Value::array({JsonField::toValue(animInfo->id), speed, Value(nullptr), holds});
  }
  dropHolds();
  for (size_t i = 0; i < holds.length() && holds.isArray(); ++i) {
    if (holds.at(i).isNullish()) continue;
    auto hold = std::make_shared<AnimHoldInfo>();
    hold->copyObject(holds.at(i));
    addHold(hold);
  }
  for (const auto& own : animInfo->holds)
    if (own && !getHoldInfo(own->alias)) addHold(own->clone());
  if (members.empty()) return;
  const int rf = rootPart ? static_cast<int>(rootPart->f()) : static_cast<int>(_f);
  const uint32_t runSpeed = static_cast<uint32_t>(std::max(speed, 0));
  const Value owner(animInfo);
  for (size_t i = 0; i < members.size(); ++i) {
    MxObjectRef member = members[i];
    MxSprite* sprite = member->asSprite();
    if (!sprite || !sprite->exists()) continue;
    auto* part = dynamic_cast<MxPart*>(sprite);
    auto* held = part ? nullptr : dynamic_cast<MxBundle*>(sprite);
    if (!part && !held) continue;
    AnimPartInfoRef track = animInfo->getAnimPartInfo(rf, aliasOf(*sprite));
    if (track && !track->frames.empty() && track->frames.back()) {
      auto f = track->frames.back()->clone();
      f->tweenType = AnimFrameInfo::TWEEN_TYPE_NONE;
      f->duration = 1;
      double fac = f->facing != kNotSet ? f->facing : fold(rf);
      f->facing = kNotSet;  // the part keeps its facing
      if (part && part == rootPart.get()) f->ox = f->oy = f->oz = 0;
      AnimFrameTweenRef cursor = frameTweenPool().borrowObject();
      cursor->reset(owner, std::make_shared<std::vector<AnimFrameInfoRef>>(1, f), *sprite->curAnimFrame(), runSpeed,
                    rf == 360 - static_cast<int>(fac), {}, true);
      if (part)
        part->play(cursor);
      else
        held->internalAnimate(cursor);
    } else if (animInfo->finality && part) {
      FacingInfoRef facing = part->getCurFacing();
      PartCellInfoRef cell = facing ? facing->getDefaultCell() : nullptr;
      if (!cell) continue;
      auto frame = std::make_shared<AnimFrameInfo>();
      frame->duration = 1;
      frame->facing = fold(rf);
      frame->tweenType = AnimFrameInfo::TWEEN_TYPE_NONE;
      frame->cell = cell->id;
      AnimFrameTweenRef cursor = frameTweenPool().borrowObject();
      cursor->reset(owner, std::make_shared<std::vector<AnimFrameInfoRef>>(1, frame), *frame, runSpeed, rf > 180,
                    {}, true);
      part->play(cursor);
    }
  }
}

// ---------------------------------------------------------------- holds

void MxBundle::addHold(const AnimHoldInfoRef& hold) {
  if (!hold) return;
  auto prop = std::dynamic_pointer_cast<MxBundle>(getChildByAlias(hold->alias));
  if (!prop) {
    prop = MxBasic::create<MxBundle>(mAssetManager);
    prop->setAlias(hold->alias);
    addChild(prop);
  }
  prop->setId(hold->id);
  prop->setExists(true);
  prop->setVisible(false);
  // A hold without a facing shows the prop in its record's initial facing.
  double wanted = hold->facing;
  if (wanted == kNotSet) wanted = prop->bundleInfo() ? prop->bundleInfo()->initFacing : 0;
  prop->facing(_f > 180 && _f != kNotSet ? static_cast<int>(360 - wanted) : static_cast<int>(wanted));
  hold->target = prop;
  prop->animateBase(Value::map({{"centerx", hold->centerx},
                                {"centery", hold->centery},
                                {"chamferX", hold->chamferX},
                                {"chamferY", hold->chamferY},
                                {"sx", hold->sx},
                                {"sy", hold->sy}}));
  pushHoldInfo(hold);
}

void MxBundle::pushHoldInfo(const AnimHoldInfoRef& newHoldInfo) {
  for (auto it = _holds.begin(); it != _holds.end(); ++it)
    if ((*it)->partAlias == newHoldInfo->partAlias) {
      if (auto prop = std::dynamic_pointer_cast<MxBundle>((*it)->target.lock())) prop->setExists(false);
      _holds.erase(it);
      break;
    }
  if (auto prop = std::dynamic_pointer_cast<MxBundle>(newHoldInfo->target.lock())) prop->setExists(true);
  _holds.push_back(newHoldInfo);
}

AnimHoldInfoRef MxBundle::getHoldInfo(const Text& alias) const {
  for (const auto& hold : _holds)
    if (hold->alias == alias) return hold;
  return nullptr;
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
  rootPart->switchFacing(target, true);
  initAssembing();
  _f = rootPart->f();
  _curAnimFrame->facing = _f;
  resetLayerOrder(static_cast<int>(_f));
  finality();
  resetAnim();
  _reverse = _f > 180;
}

void MxBundle::resetAnim() {
  if (!rootPart) return;
  const int rf = static_cast<int>(rootPart->f());
  std::vector<MxPartRef> order = _calcOrder;
  for (const auto& part : order) {
    if (!part->exists()) continue;
    FacingInfoRef facing = part->getCurFacing();
    PartCellInfoRef cell = facing ? facing->getDefaultCell() : nullptr;
    if (!cell) continue;
    auto frame = std::make_shared<AnimFrameInfo>();
    frame->duration = 1;
    frame->facing = fold(rf);
    frame->tweenType = AnimFrameInfo::TWEEN_TYPE_NONE;
    frame->cell = cell->id;
    if (rf > 180) frame->reverse();
    part->animate(Value(frame), 0);
  }
}

void MxBundle::leftFacing() {
  if (!rootPart || rootPart->hFacingtab.empty()) return;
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
  if (px == dx && py == dy) return;
  double a = std::fabs(std::ceil(std::atan2(dy - py, dx - px) / MxSprite::DEGREE));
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
  if (zoomTimer) platform::RunLoop::main().clearTimer(zoomTimer);
  zoomTimer = platform::RunLoop::main().setTimeout(700, platform::callable_mp(this, &MxBundle::onZoomTimer));
}

void MxBundle::zOut(double ratio) {
  setZ(z() + ConfigInfo::instance()->focal * ratio);
  if (zoomTimer) platform::RunLoop::main().clearTimer(zoomTimer);
  zoomTimer = platform::RunLoop::main().setTimeout(700, platform::callable_mp(this, &MxBundle::onZoomTimer));
}

void MxBundle::onZoomTimer() {
  zoomTimer = 0;
  dispatchEventWith(EventType::TYPE_ZOOM);
}

void MxBundle::zoomIn(double ratio) {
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
  if (!bytes) return;
  if (_soundChannel) _soundChannel->stop();
  auto sound = std::make_shared<platform::Sound>();
  bytes->setPosition(0);
  sound->loadCompressedDataFromByteArray(*bytes, bytes->length());
  _soundChannel = sound->play(0, 0);
}

void MxBundle::playSound1(const std::string& id) {
  if (auto* scene = dynamic_cast<MxScene*>(_parent.lock().get())) {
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
  stepTimelines_.assign(timelineQueue.begin(), timelineQueue.end());
  for (const auto& timeline : stepTimelines_) timeline->update(passedTime);
  stepTimelines_.clear();

  // Finished cursors left null places behind in the last step; they go now.
  animQueue.erase(std::remove(animQueue.begin(), animQueue.end(), nullptr), animQueue.end());
  const size_t n = animQueue.size();
  mergeAnimFrame.reset();
  dirty = false;
  for (size_t i = 0; i < animQueue.size(); ++i) {
    const AnimFrameTweenRef& cursor = animQueue[i];
    if (!cursor) continue;
    if (AnimFrameInfo* frame = cursor->nextFrame(passedTime)) {
      _curAnim = cursor;
      mergeAnimFrame.merge(*frame);
      dirty = true;
    }
  }
  if (n != 0 && !dirty) animQueue.clear();
  if (dirty) {
    _curAnimFrame->copyFrom(mergeAnimFrame);
    calcFrame();
  }
  for (size_t i = 0; i < animQueue.size(); ++i) {
    AnimFrameTweenRef cursor = animQueue[i];
    if (!cursor || !cursor->finished()) continue;
    animQueue[i] = nullptr;
    cursor->callback();
  }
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
  if (f.rotate != 0) {
    f.chamferX = f.chamferY = f.rotate;
    f.rotate = 0;
  }
  const AnimFrameInfo& fi = *frontFrameInfo;
  if (!samePose(f, fi) || f.visible != visible()) {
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
            if (i >= 0 && j >= 0) group->setChildIndex(this, j < i ? i : i + 1);
          }
        }
      }
    }

    // Pivot, through the base pose.
    if (f.centerx != kNotSet) _pivot.x = f.centerx;
    if (f.centery != kNotSet) _pivot.y = f.centery;
    const double w = originalWidth(), h = originalHeight();
    double px = cut(_reverse ? w - w * _pivot.x : w * _pivot.x);
    double py = cut(h * _pivot.y);
    tmpPoint = _baseMatrix.transformPoint(platform::Point(px, py));
    const double cx = tmpPoint.x, cy = tmpPoint.y;
    if (f.sxa != 0 || f.sya != 0) {
      _calcMatrix.translate(-cx, -cy);
      _calcMatrix.scale(ip * f.sxa / w + 1, ip * f.sya / h + 1);
      _calcMatrix.translate(cx, cy);
    } else if (f.sx != 1 || f.sy != 1) {
      _calcMatrix.translate(-cx, -cy);
      _calcMatrix.scale(f.sx, f.sy);
      _calcMatrix.translate(cx, cy);
    }
    if (f.chamferX != 0 || f.chamferY != 0) {
      _calcMatrix.translate(-cx, -cy);
      BitmapUtil::skew(&_calcMatrix, f.chamferX * DEGREE, f.chamferY * DEGREE);
      _calcMatrix.translate(cx, cy);
    }

    // Position; a character the camera follows takes the camera along.
    const bool followed = _camera && _camera->target().get() == this;
    if (f.x != kNotSet) {
      if (followed) _camera->setX(_camera->x() + (f.x - x()));
      setX(f.x);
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
    const double q = std::floor(initZoom() * scale() * 1000) / 1000;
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
    if (curPoint.x != kNotSet) setX(curPoint.x + offset.x);
    if (curPoint.y != kNotSet) setY(curPoint.y + offset.y);

    // A pegged part becomes the root of the bone tree.
    if (f.peg && f.peg != fi.peg)
      if (auto* part = dynamic_cast<MxPart*>(getChildByAlias(f.peg).get()); part && !part->isBoneRoot())
        initBoneTree(std::static_pointer_cast<MxPart>(part->shared_from_this()));
  }
  if (f.visible != visible()) setVisible(f.visible);
  frontFrameInfo->copyFrom(f);
  dirty = false;
}

void MxBundle::update(double passedTime) {
  stepParts_.assign(_calcOrder.begin(), _calcOrder.end());
  for (const auto& part : stepParts_) {
    if (!part->exists()) continue;
    part->preUpdate(passedTime);
    part->update(passedTime);
    part->postUpdate(passedTime);
  }
  stepParts_.clear();
  stepHolds_.assign(_holds.begin(), _holds.end());
  for (const auto& hold : stepHolds_) {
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
  MxSprite::postUpdate(passedTime);
}

void MxBundle::composeBundleMatrix(bool withCamera) {
  _matrix.identity();
  for (const Matrix* m : {&_baseMatrix, &_scaleMatrix, &_reverseMatrix, &_calcMatrix})
    if (!m->isIdentity()) _matrix.concat(*m);
  if (withCamera) {
    _cameraMatrix.identity();
    if (isDragging) {
      _cameraMatrix.scale(_cameraScale, _cameraScale);
    } else {
      const MxPoint& c = _camera->center();
      _cameraMatrix.translate(-(c.x - x()), -(c.y - y()));
      _cameraMatrix.scale(_cameraScale, _cameraScale);
      _cameraMatrix.translate(c.x - x(), c.y - y());
    }
    _matrix.concat(_cameraMatrix);
  }
  _passiveMatrixs.forEach([this](Matrix& m) {
    if (!m.isIdentity()) _matrix.concat(m);
  });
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
      double s = std::floor((1 / (1 / f - 1 / d)) / d * 1000) / 1000;
      if (s - _cameraScale > 0.0001 || s - _cameraScale < -0.0001) _cameraScale = s;
      _passiveOffsets.put(_camera.get()).make(-_camera->x() * _cameraScale, -_camera->y() * _cameraScale, 0);
    }
    active = !(z() <= -(_camera->z() - f));
  }
  _display->setVisible(hasVisibleArea());
  composeBundleMatrix(true);
}

void MxBundle::predraw(double passedTime) {
  for (size_t i = 0; i < members.size(); ++i)
    if (MxSprite* sprite = members[i]->asSprite()) sprite->draw(passedTime);
  composeBundleMatrix(false);
}

void MxBundle::setScale(double value) {
  if (value == _scale) return;
  _scale = value;
  double q = std::floor(initZoom() * value * 1000) / 1000;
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
  auto fi = std::make_shared<AnimFrameInfo>();
  auto& pool = frameTweenPool();
  if (value.isArray()) {
    auto list = std::make_shared<std::vector<AnimFrameInfoRef>>();
    for (size_t i = 0; i < value.length(); ++i) {
      Value element = value.at(i);
      if (auto key = element.as<AnimFrameInfo>()) {
        list->push_back(key);
      } else if (!element.isNullish()) {
        auto laid = std::make_shared<AnimFrameInfo>(*_curAnimFrame);
        laid->copyAnim(element);
        list->push_back(laid);
      } else {
        list->push_back(list->empty() ? fi : list->back());
      }
    }
    if (list->empty()) return;
    AnimFrameTweenRef cursor = pool.borrowObject();
    cursor->reset(value, list, *_curAnimFrame, 0, reverse(), animateCompleteCall_, true);
    playingQueue.push_back(cursor);
    internalAnimate(cursor, -1);
    return;
  }
  if (auto key = value.as<AnimFrameInfo>()) {
    fi->copyFrom(*key);
  } else {
    fi->copyFrom(*_curAnimFrame);
    fi->copyAnim(value);
  }
  if (time > 0) {
    fi->duration = time / MxGlobal::fullFrameDelay;
    AnimFrameTweenRef cursor = pool.borrowObject();
    cursor->reset(value, std::make_shared<std::vector<AnimFrameInfoRef>>(1, fi), *_curAnimFrame, 0, reverse(),
                  animateCompleteCall_, true);
    playingQueue.push_back(cursor);
    internalAnimate(cursor, -1);
  } else {
    fi->duration = 1;
    _curAnimFrame->copyFrom(*fi);
    dirty = true;
    calcFrame();
  }
}

}  // namespace tarvine
