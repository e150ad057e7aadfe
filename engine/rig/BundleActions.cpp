/*
 * Turns a play request into timelines and frame cursors and follows each run to its end. playAnim
 * starts a run at once, playNext through a timeline; run hands cursors to the body and the
 * animated members and lists them in waitQueue_ under the action's record. When cursorEnded has
 * removed the last one the run is complete, and runEnded loops it, picks the next sub-action or
 * ends it and reports. timelineQueue_ holds the live timelines, playQueue_ those whose end is to
 * be reported. bind has to come before the first play, since runs copy the callbacks.
 */
#include "engine/rig/BundleActions.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/ObjectPool.h"
#include "engine/rig/Facing.h"
#include "engine/rig/MxBundle.h"
#include "engine/rig/MxGlobal.h"
#include "engine/rig/MxPart.h"
#include "engine/rig/StagePosition.h"

namespace tarvine {

using platform::Value;

namespace {

constexpr double kNotSet = AnimFrameInfo::NOT_SET;

ObjectPool<AnimTimeline>& timelinePool() {
  return ObjectPool<AnimTimeline>::getPool();
}
ObjectPool<AnimFrameTween>& frameTweenPool() {
  return ObjectPool<AnimFrameTween>::getPool();
}

// Ends a timeline and gives it back to the pool without its pending call:
// the call of a looped action carries its own timeline (and the action), so
// a pooled timeline that kept it would keep itself.
void endTimeline(const AnimTimelineRef& timeline) {
  timeline->setFinality(true);
  timeline->cancelCall();
  timelinePool().returnObject(timeline);
}

bool isSet(const MxPoint& p) {
  return p.x != kNotSet && p.y != kNotSet && p.z != kNotSet;
}

void clearPoint(MxPoint& p) {
  p.make(kNotSet, kNotSet, kNotSet);
}

// The frames of a track shared with the record that owns them (no copy).
AnimFrameTween::Frames framesOf(const std::shared_ptr<const void>& owner,
                                const std::vector<AnimFrameInfoRef>* frames) {
  // The aliasing constructor points at the frame list but counts references on owner, so the
  // record lives as long as a cursor reads it.
  return AnimFrameTween::Frames(owner, frames);
}

AnimFrameTween::Frames oneFrame(const AnimFrameInfoRef& frame) {
  return std::make_shared<std::vector<AnimFrameInfoRef>>(1, frame);
}

// The one-frame track that shows a part's default cell in a facing; null
// for a part without a current facing or default cell.
AnimFrameInfoRef defaultCellFrame(MxPart& part, Facing facing) {
  const FacingInfoRef& current = part.getCurFacing();
  PartCellInfoRef cell = current ? current->getDefaultCell() : nullptr;
  if (!cell) return nullptr;
  auto frame = std::make_shared<AnimFrameInfo>();
  frame->duration = 1;
  frame->facing = facing.folded();
  // With this type the cursor yields the cell as it stands, without blending from the start pose.
  frame->tweenType = AnimFrameInfo::TWEEN_TYPE_NONE;
  frame->cell = cell->id;
  return frame;
}

}  // namespace

BundleActions::BundleActions(MxBundle& bundle, BundleActionsHost& host) : bundle_(bundle), host_(host) {
  clearPoint(movePoint_);
  animQueue_.reserve(8);
}

BundleActions::~BundleActions() {
  // A character dropped without being destroyed or stopped still holds its
  // timelines: their pending calls name the timelines themselves.
  for (const auto& timeline : timelineQueue_) timeline->cancelCall();
}

void BundleActions::bind(AnimFrameTween::Completion partEnded, AnimFrameTween::Completion walkEnded,
                         AnimTimeline::RunCall startRun) {
  partEnded_ = std::move(partEnded);
  walkEnded_ = std::move(walkEnded);
  startRun_ = std::move(startRun);
}

int BundleActions::rootFacing() const {
  return bundle_.rootPart ? static_cast<int>(bundle_.rootPart->f()) : static_cast<int>(bundle_.f());
}

// ---------------------------------------------------------------- plays

void BundleActions::takeHolds(const AnimInfoRef& anim, const Value& given, bool merge) {
  // Without merge a given hold is used as it is. With merge, the action's own hold of the same
  // alias overwrites it except for the id, so the caller contributes the id and the action the
  // rest.
  for (size_t i = 0; i < given.length() && given.isArray(); ++i) {
    Value object = given.at(i);
    if (object.isNullish()) continue;
    auto hold = std::make_shared<AnimHoldInfo>();
    hold->copyObject(object);
    if (merge)
      for (const auto& own : anim->holds)
        if (own && own->alias == hold->alias) {
          Text keep = hold->id;
          hold->copyFrom(*own);
          hold->id = keep;
          break;
        }
    bundle_.addHold(hold);
  }
  // The action's own holds are copied: the record is not changed by playing it.
  for (const auto& own : anim->holds)
    if (own && !bundle_.getHoldInfo(own->alias)) bundle_.addHold(own->clone());
}

// Answers the expected length in seconds: the walk time for a movable action with a finish
// condition, else the duration of a final action that is not looped, else 0. delay does not
// postpone the start; a value above 0 only marks the run's end for reporting.
double BundleActions::playAnim(const AnimInfoRef& anim, int speed, const Value& finishCondition,
                               const Value& eventType, const Value& given, double delay) {
  if (!anim) return 0;
  double result = 0;
  if (anim->finality) {
    clearPoint(bundle_.curPoint);
    if (!anim->looped) bundle_.curPoint.make(bundle_.x(), bundle_.y(), bundle_.z());
    host_.takeFinalAction(Value::array({JsonField::toValue(anim->id), speed, Value(nullptr), given}));
    bundle_.resetLayerOrder(static_cast<int>(bundle_.f()));
    result = anim->looped ? 0 : anim->duration;
    // The old holds go before takeHolds adds new ones; the other way round the new ones would go
    // too.
    dropHolds();
  }
  takeHolds(anim, given, true);

  const uint32_t runSpeed = static_cast<uint32_t>(std::max(speed, 0));
  if (anim->isMovable()) {
    // Cleared before planning, so a walk without a usable target leaves movePoint_ unset and
    // runEnded treats the action as a plain loop.
    clearPoint(movePoint_);
    isMoved_ = true;
    moveAnim_ = anim;
    if (!finishCondition.isNullish()) result = planWalk(anim, finishCondition);
  }
  AnimTimelineRef timeline = startTimeline(anim, delay > 0);
  // A call index of 0 starts every track on its own first frame; other values, such as the -1 of
  // sub-actions, blend from the current pose.
  run(anim, runSpeed, finishCondition, timeline, eventType, 0);
  startEmbeds(timeline, anim, runSpeed, false);
  return result;
}

// A main timeline is made without a parent, and runEnded tells main runs from sub-actions by that.
// Its embed list is the action itself with a delay of [0, 0].
AnimTimelineRef BundleActions::startTimeline(const AnimInfoRef& anim, bool queued) {
  AnimTimelineRef timeline = timelinePool().borrowObject();
  timeline->reset(AnimInfo::EMBED_TYPE_LOOPED,
                  Value::array({Value::map({{anim->id.value_or("null"), Value::array({0, 0})}})}), nullptr);
  timelineQueue_.push_back(timeline);
  timeline->setData(Value(anim));
  if (queued) playQueue_.push_back(timeline);
  return timeline;
}

void BundleActions::startEmbeds(const AnimTimelineRef& timeline, const AnimInfoRef& anim, uint32_t speed,
                                bool delayAll) {
  // Each entry maps the way of choosing (looped or random) to a list of actions. Its timeline is
  // registered even when nothing is chosen, and is released with the main run.
  for (size_t i = 0; i < anim->embeds.length() && anim->embeds.isArray(); ++i) {
    Value entry = anim->embeds.at(i);
    std::vector<std::string> keys = entry.keys();
    if (keys.empty()) continue;
    AnimTimelineRef sub = timelinePool().borrowObject();
    sub->reset(keys.front(), entry.get(keys.front()), timeline);
    timeline->subTimelines().push_back(sub);
    timelineQueue_.push_back(sub);
    AnimTimeline::Embed e = sub->generateEmbed();
    AnimInfoRef action = e.second ? bundle_.getAnimInfo(*e.second) : nullptr;
    if (!action) continue;
    // With delayAll even a delay of 0 goes through the timeline; the sub-action then fires in the
    // same step as the main run at the earliest, and after it, because its timeline stands later
    // in timelineQueue_.
    if (e.first == 0 && !delayAll) {
      sub->setData(Value(action));
      run(action, speed, Value(nullptr), sub, Value(nullptr), -1);
    } else {
      schedule(sub, e.first, {action, speed, Value(nullptr), Value(nullptr)}, Value(action));
    }
  }
}

void BundleActions::schedule(const AnimTimelineRef& timeline, double delay, AnimTimeline::Run next,
                             const Value& data) {
  timeline->delayedRun(delay, startRun_, std::move(next), data);
}

bool BundleActions::hasTimeline(const AnimTimelineRef& timeline) const {
  return timeline &&
         std::find(timelineQueue_.begin(), timelineQueue_.end(), timeline) != timelineQueue_.end();
}

// The argument must not refer to an element of timelineQueue_: the erase would shift another
// timeline into its place before endTimeline sees it.
void BundleActions::releaseTimeline(const AnimTimelineRef& timeline) {
  auto it = std::find(timelineQueue_.begin(), timelineQueue_.end(), timeline);
  if (it != timelineQueue_.end()) timelineQueue_.erase(it);
  endTimeline(timeline);
}

double BundleActions::planWalk(const AnimInfoRef& anim, const Value& finishCondition) {
  MxBundle& b = bundle_;
  auto fi = std::make_shared<AnimFrameInfo>(*b.curAnimFrame());
  const MxPoint target =
      StagePosition(finishCondition.get("x").toNumber(), finishCondition.get("y").toNumber(),
                    finishCondition.get("z").toNumber())
          .pixels();
  fi->x = target.x;
  fi->y = target.y;
  fi->z = target.z;
  if (!std::isfinite(fi->x) || !std::isfinite(fi->y) || !std::isfinite(fi->z)) return 0;  // no target
  movePoint_.make(fi->x, fi->y, fi->z);
  // The longest of the three axis distances counts, not the diagonal: 300, 40 and 0 give 300. r is
  // the distance one play of the action covers.
  double d = std::max({std::fabs(fi->x - b.x()), std::fabs(fi->y - b.y()), std::fabs(fi->z - b.z())});
  double r = anim->range * b.originalHeight() * b.scale();
  // With d 300, r 100, a duration of 1 s and a fullFrameDelay of 0.05 s, the walk takes 3 * 20 =
  // 60 frames, which is 3 s; both results are cut to thousandths.
  fi->duration = std::floor(d / r * (anim->duration / MxGlobal::fullFrameDelay) * 1000) / 1000;
  double walkTime = std::floor(d / r * anim->duration * 1000) / 1000;
  // An r of 0 gives an infinite or undefined quotient and a d of 0 gives no frames; both take the
  // path below.
  if (std::isfinite(fi->duration) && fi->duration > 0) {
    b.curAnimFrame()->x = b.x();
    b.curAnimFrame()->y = b.y();
    b.curAnimFrame()->z = b.z();
    AnimFrameTweenRef cursor = frameTweenPool().borrowObject();
    // This cursor is not listed in waitQueue_, so its end goes to walkEnded_ and does not count
    // among the run's open cursors.
    cursor->reset(Value(anim), oneFrame(fi), *b.curAnimFrame(), anim->speed, b.reverse(), walkEnded_, true);
    bundle_.internalAnimate(cursor, -1);
    return walkTime;
  }
  // Nothing to walk (no distance, or no length of step): stand at the
  // target now, so the first run's end ends the walk.
  b.setX(movePoint_.x);
  b.setY(movePoint_.y);
  b.setZ(movePoint_.z);
  return 0;
}

// Each record is checked once, in the facing of its first run; it is noted before the loop, so
// later runs log nothing.
void BundleActions::checkTracks(const AnimInfoRef& anim, int facing) {
  if (std::find(checkedActions_.begin(), checkedActions_.end(), anim.get()) != checkedActions_.end()) return;
  checkedActions_.push_back(anim.get());
  for (const auto& track : anim->loadAnimPartInfoByFacing(facing)) {
    if (!track || bundle_.getChildByAlias(track->alias)) continue;
    bool held = std::any_of(anim->holds.begin(), anim->holds.end(),
                            [&](const AnimHoldInfoRef& h) { return h && h->alias == track->alias; });
    if (!held)
      bundle_.logger.warn("action names an unknown part", JsonField::toValue(anim->id),
                          JsonField::toValue(track->alias));
  }
}

// Finds what each member plays and keeps the answer until the facing or the member list changes.
// targets has one entry for each member at the same index, left empty for those that are neither
// part nor bundle.
const std::vector<BundleActions::Target>& BundleActions::resolve(Resolved& resolved, const AnimInfo& anim,
                                                                 int facing) {
  const auto& members = bundle_.members;
  bool same = resolved.facing == facing && resolved.members.size() == members.size() &&
              resolved.targets.size() == members.size();
  // Neither ordered before the other means the same owner, so a new object at a reused address is
  // not taken for the old one.
  for (size_t i = 0; same && i < members.size(); ++i)
    same = !resolved.members[i].owner_before(members[i]) && !members[i].owner_before(resolved.members[i]);
  if (same) return resolved.targets;
  resolved.facing = facing;
  resolved.members.assign(members.begin(), members.end());
  resolved.targets.assign(members.size(), Target());
  for (size_t i = 0; i < members.size(); ++i) {
    MxSprite* sprite = members[i] ? members[i]->asSprite() : nullptr;
    if (!sprite) continue;
    Target& t = resolved.targets[i];
    t.part = dynamic_cast<MxPart*>(sprite);
    t.held = t.part ? nullptr : dynamic_cast<MxBundle*>(sprite);
    if (t.part || t.held) t.track = anim.getAnimPartInfo(facing, sprite->alias().value_or(""));
  }
  return resolved.targets;
}

void BundleActions::run(const AnimInfoRef& anim, uint32_t speed, const Value& finishCondition,
                        const AnimTimelineRef& timeline, const Value& eventType, int callIndex) {
  if (!anim) return;
  MxBundle& b = bundle_;
  // The key is a raw pointer; entry.anim keeps the record alive under it.
  WaitEntry& entry = waitQueue_[anim.get()];
  // A record has one entry, so a repeated run forgets the cursors of the one before, and
  // cursorEnded then ignores them.
  entry.queue.clear();
  entry.speed = speed;
  entry.timeline = timeline;
  entry.loopCondition = finishCondition;
  if (entry.anim != anim || entry.animValue.isNull()) {
    entry.anim = anim;
    entry.animValue = Value(anim);
  }
  entry.eventType = eventType;
  // The timeline's place in timelineQueue_ is passed on as the index of each member's cursor; it
  // stays -1 for a timeline that is not listed.
  int idx = -1;
  auto at = std::find(timelineQueue_.begin(), timelineQueue_.end(), timeline);
  if (at != timelineQueue_.end()) idx = static_cast<int>(at - timelineQueue_.begin());
  if (b.members.empty()) {
    b.playComplete(anim);
    return;
  }
  const Facing rf(rootFacing());
  const bool reversed = rf.isMirrored();
  checkTracks(anim, rf.degrees());
  const Value owner = entry.animValue;
  auto& pool = frameTweenPool();

  if (const std::vector<AnimFrameInfoRef>* frames = anim->getFrames(rf.degrees());
      frames && !frames->empty()) {
    AnimFrameTweenRef cursor = pool.borrowObject();
    cursor->reset(owner, framesOf(anim, frames), callIndex != 0 ? *b.curAnimFrame() : *frames->front(), speed,
                  reversed, partEnded_, anim->looped);
    entry.queue.push_back(cursor);
    b.internalAnimate(cursor, -1);
  }
  const std::vector<Target>& targets = resolve(entry.resolved, *anim, rf.degrees());
  for (size_t i = 0; i < targets.size() && i < b.members.size(); ++i) {
    const Target& t = targets[i];
    if (!t.part && !t.held) continue;
    MxObjectRef keep = b.members[i];  // a call below may change the member list
    MxSprite* sprite = t.part ? static_cast<MxSprite*>(t.part) : static_cast<MxSprite*>(t.held);
    // targets was resolved by index; if a call has shifted the list, this place holds another
    // object, and it is skipped.
    if (keep->asSprite() != sprite || !sprite->exists()) continue;
    if (t.track && !t.track->frames.empty()) {
      AnimFrameTweenRef cursor = pool.borrowObject();
      const AnimFrameInfo& start = callIndex != 0 ? *sprite->curAnimFrame() : *t.track->frames.front();
      if (t.part) {
        // A part gets the completion through play and the cursor carries none; a held bundle has
        // it in its cursor.
        cursor->reset(owner, framesOf(t.track, &t.track->frames), start, speed, reversed, {}, anim->looped);
        entry.queue.push_back(cursor);
        t.part->play(cursor, idx, partEnded_);
      } else {
        cursor->reset(owner, framesOf(t.track, &t.track->frames), start, speed, reversed, partEnded_,
                      anim->looped);
        entry.queue.push_back(cursor);
        t.held->internalAnimate(cursor, idx);
      }
    } else if (anim->finality && t.part) {
      // A final action shows every part it does not animate in its default cell.
      AnimFrameInfoRef frame = defaultCellFrame(*t.part, rf);
      if (!frame) continue;
      AnimFrameTweenRef cursor = pool.borrowObject();
      cursor->reset(owner, oneFrame(frame), callIndex != 0 ? *t.part->curAnimFrame() : *frame, speed,
                    reversed, {}, anim->looped);
      entry.queue.push_back(cursor);
      t.part->play(cursor, idx, partEnded_);
    }
  }
  // A run that animates nothing ends at once, so a waiting player goes on.
  if (entry.queue.empty()) b.playComplete(anim);
}

void BundleActions::enterCursor(const AnimFrameTweenRef& cursor, int index) {
  if (!cursor) return;
  // With three cursors queued, index 1 inserts as the second, while -1 and 3 append.
  if (index < 0 || index >= static_cast<int>(animQueue_.size()))
    animQueue_.push_back(cursor);
  else
    animQueue_.insert(animQueue_.begin() + index, cursor);
}

// Starts nothing itself: the run and its sub-actions wait for a later timeline update. No holds
// are added or dropped here.
void BundleActions::playNext(const AnimInfoRef& record, int speed, const Value& finishCondition,
                             const Value& eventType) {
  if (!record) return;
  if (record->finality) {
    // Index 3 is the place of the given holds in the arrays passed to takeFinalAction, so they are
    // carried over to this final action.
    Value given = bundle_.lasta().length() > 3 ? bundle_.lasta().at(3) : Value(nullptr);
    host_.takeFinalAction(Value::array({JsonField::toValue(record->id), speed, Value(nullptr), given}));
  }
  const uint32_t runSpeed = static_cast<uint32_t>(std::max(speed, 0));
  AnimTimelineRef timeline = startTimeline(record, false);
  schedule(timeline, 0, {record, runSpeed, finishCondition, eventType}, Value(record));
  startEmbeds(timeline, record, runSpeed, true);
}

// Shows the pose an action ends in, without timeline, wait entry or completion, so nothing follows
// or gets reported when these cursors end.
void BundleActions::playLastFrame(const AnimInfoRef& anim, int speed, const Value& given) {
  if (!anim) return;
  MxBundle& b = bundle_;
  if (anim->finality) {
    host_.takeFinalAction(Value::array({JsonField::toValue(anim->id), speed, Value(nullptr), given}));
  }
  dropHolds();
  takeHolds(anim, given, false);
  if (b.members.empty()) return;
  const Facing rf(rootFacing());
  const uint32_t runSpeed = static_cast<uint32_t>(std::max(speed, 0));
  const Value owner(anim);
  Resolved resolved;
  const std::vector<Target>& targets = resolve(resolved, *anim, rf.degrees());
  for (size_t i = 0; i < targets.size() && i < b.members.size(); ++i) {
    const Target& t = targets[i];
    if (!t.part && !t.held) continue;
    MxObjectRef keep = b.members[i];  // a call below may change the member list
    MxSprite* sprite = t.part ? static_cast<MxSprite*>(t.part) : static_cast<MxSprite*>(t.held);
    if (keep->asSprite() != sprite || !sprite->exists()) continue;
    if (t.track && !t.track->frames.empty() && t.track->frames.back()) {
      auto f = t.track->frames.back()->clone();
      f->tweenType = AnimFrameInfo::TWEEN_TYPE_NONE;
      f->duration = 1;
      // The facing is read before the next line clears it; the frame is mirrored when the root
      // faces the mirror image of it.
      const Facing fac(f->facing != kNotSet ? static_cast<int>(f->facing) : rf.folded());
      f->facing = kNotSet;  // the part keeps its facing
      if (t.part && t.part == b.rootPart.get()) f->ox = f->oy = f->oz = 0;
      AnimFrameTweenRef cursor = frameTweenPool().borrowObject();
      cursor->reset(owner, oneFrame(f), *sprite->curAnimFrame(), runSpeed, rf == fac.mirror(), {}, true);
      if (t.part)
        t.part->play(cursor);
      else
        t.held->internalAnimate(cursor);
    } else if (anim->finality && t.part) {
      AnimFrameInfoRef frame = defaultCellFrame(*t.part, rf);
      if (!frame) continue;
      AnimFrameTweenRef cursor = frameTweenPool().borrowObject();
      cursor->reset(owner, oneFrame(frame), *frame, runSpeed, rf.isMirrored(), {}, true);
      t.part->play(cursor);
    }
  }
}

// ---------------------------------------------------------------- ends

void BundleActions::cursorEnded(const AnimFrameTweenRef& cursor) {
  if (!cursor) return;
  AnimInfoRef owner = cursor->owner.as<AnimInfo>();
  if (!owner) return;
  auto it = waitQueue_.find(owner.get());
  if (it == waitQueue_.end()) return;
  auto& queue = it->second.queue;
  auto at = std::find(queue.begin(), queue.end(), cursor);
  if (at == queue.end()) return;  // a cursor of an earlier run of the record
  // The caller needs a reference of its own here: one into the queue would be gone after the
  // erase, and the return to the pool still uses it.
  queue.erase(at);
  frameTweenPool().returnObject(cursor);  // it has left the queue that stepped it
  if (queue.empty()) bundle_.playComplete(owner);
}

// One of three things follows: a sub-action picks its successor, a looped action is scheduled
// again, or the run ends and its timelines go back to the pool.
void BundleActions::runEnded(const AnimInfoRef& key) {
  if (!key) return;
  auto it = waitQueue_.find(key.get());
  if (it == waitQueue_.end()) return;
  // Copies: what runs below may stop everything and empty the wait table.
  AnimTimelineRef timeline = it->second.timeline;
  const uint32_t speed = it->second.speed;
  const Value loopCondition = it->second.loopCondition;
  const Value eventType = it->second.eventType;
  const Value animValue = it->second.animValue;
  if (!hasTimeline(timeline)) return;  // the run was stopped

  if (AnimTimelineRef main = timeline->mainTimeline()) {
    // A sub-action: the next one follows on the same timeline while the main run lives.
    if (!hasTimeline(main)) return;
    AnimTimeline::Embed e = timeline->generateEmbed();
    if (AnimInfoRef next = e.second ? bundle_.getAnimInfo(*e.second) : nullptr)
      schedule(timeline, e.first, {next, speed, loopCondition, Value(nullptr)}, Value(next));
    return;
  }

  if (key->looped) {
    bool walking = isSet(movePoint_) && key->isMovable();
    // A looped walk ends here once the target is reached; with movePoint_ cleared, control falls
    // through to the end of the run.
    if (walking && bundle_.isMoveFinish(movePoint_.x, movePoint_.y, movePoint_.z)) {
      isMoved_ = false;
      clearPoint(movePoint_);
    } else {
      schedule(timeline, 0, {key, speed, loopCondition, eventType}, animValue);
      // A looped run that walks to no target would repeat for ever: its first
      // run's end is reported, and it loops on.
      if (!walking) report(timeline, eventType, key);
      return;
    }
  }

  // The run ends.
  for (const auto& sub : timeline->subTimelines()) {
    // The sub-action's open cursors are only flagged. By the time their ends arrive the timeline
    // has left timelineQueue_, so no further sub-action is scheduled.
    if (auto action = sub->data().as<AnimInfo>()) {
      auto entry = waitQueue_.find(action.get());
      if (entry != waitQueue_.end())
        for (const auto& cursor : entry->second.queue) cursor->setFinished(true);
    }
    releaseTimeline(sub);
  }
  timeline->subTimelines().clear();
  releaseTimeline(timeline);
  if (key->next && !key->next->empty() && key->next != key->id)
    bundle_.internalNextPlay(*key->next, static_cast<int>(speed), Value(nullptr), eventType);
  report(timeline, eventType, key);
}

void BundleActions::report(const AnimTimelineRef& timeline, const Value& eventType, const AnimInfoRef& anim) {
  // Only a run started with a delay is listed, and the list is emptied with the first end that
  // gets here, even when eventType is no text.
  if (std::find(playQueue_.begin(), playQueue_.end(), timeline) == playQueue_.end()) return;
  playQueue_.clear();
  if (!eventType.isString()) return;
  host_.reportToPlayer(eventType.str(),
                       Value::map({{"obj", Value(bundle_.self())}, {"anim", JsonField::toValue(anim->id)}}));
}

// The walk has arrived, so the action's cycle is cut short: its flagged cursors end, and runEnded
// then finds the target reached.
void BundleActions::walkEnded(const AnimInfoRef& owner) {
  if (!owner) return;
  auto it = waitQueue_.find(owner.get());
  if (it == waitQueue_.end()) return;
  for (const auto& cursor : it->second.queue) cursor->setFinished(true);
}

bool BundleActions::isMoveFinish(double dx, double dy, double dz) const {
  if (dx == kNotSet || dy == kNotSet || dz == kNotSet) return true;
  double ex = dx - bundle_.x(), ey = dy - bundle_.y(), ez = dz - bundle_.z();
  // An error in y may come close to 1 on one side: with a target of 10, a y of 10.5 gives -0.5 and
  // passes, a y of 9.5 gives 0.5 and fails.
  return -0.01 < ex && ex < 0.01 && -1 < ey && ey < 0.01 && -0.01 < ez && ez < 0.01;
}

// ---------------------------------------------------------------- each frame

bool BundleActions::step(double passedTime, AnimFrameInfo& merged) {
  // A copy, because a fired run may add or remove timelines. One ended during the loop has
  // finality set and no call left, so its update fires nothing.
  stepTimelines_.assign(timelineQueue_.begin(), timelineQueue_.end());
  for (const auto& timeline : stepTimelines_) timeline->update(passedTime);
  stepTimelines_.clear();

  // Finished cursors left null places behind in the last step; they go now.
  animQueue_.erase(std::remove(animQueue_.begin(), animQueue_.end(), nullptr), animQueue_.end());
  const size_t n = animQueue_.size();
  merged.reset();
  bool posed = false;
  for (size_t i = 0; i < animQueue_.size(); ++i) {
    const AnimFrameTweenRef& cursor = animQueue_[i];
    if (!cursor) continue;
    if (AnimFrameInfo* frame = cursor->nextFrame(passedTime)) {
      host_.followCursor(cursor);
      merged.merge(*frame);
      posed = true;
    }
  }
  // Cursors were queued but none yielded a pose: all leave without their completions.
  if (n != 0 && !posed) animQueue_.clear();
  return posed;
}

void BundleActions::endFinishedCursors() {
  // The loop goes by index and copies the reference because a completion may add to the queue or
  // empty it. The place is set to null rather than erased, so the cursors behind it keep their
  // indexes.
  for (size_t i = 0; i < animQueue_.size(); ++i) {
    AnimFrameTweenRef cursor = animQueue_[i];
    if (!cursor || !cursor->finished()) continue;
    animQueue_[i] = nullptr;
    cursor->callback();
  }
}

void BundleActions::dropCursor(const AnimFrameTweenRef& cursor) {
  auto queued = std::find(animQueue_.begin(), animQueue_.end(), cursor);
  if (queued != animQueue_.end()) *queued = nullptr;
}

// ---------------------------------------------------------------- stopping

void BundleActions::stop() {
  // Emptied first, so that no cursor is still queued here when the pool takes it back.
  animQueue_.clear();
  for (auto& [record, entry] : waitQueue_) {
    for (const auto& cursor : entry.queue) frameTweenPool().returnObject(cursor);
    entry.queue.clear();
  }
  waitQueue_.clear();
  for (const auto& timeline : timelineQueue_) endTimeline(timeline);
  timelineQueue_.clear();
  clearPoint(movePoint_);
  isMoved_ = false;
}

// Leaves animQueue_ and the holds alone. Cursors still queued there find no wait entry when they
// end, so nothing follows them.
void BundleActions::reset() {
  clearPoint(movePoint_);
  waitQueue_.clear();
  endTimelines();
  isMoved_ = false;
}

void BundleActions::forgetRuns() {
  endTimelines();
  waitQueue_.clear();
  clearPoint(movePoint_);
}

void BundleActions::destroy() {
  holds_.clear();
  endTimelines();
  waitQueue_.clear();
}

// The runs go on; only the report of their end is given up.
void BundleActions::dropQueuedRuns() {
  playQueue_.clear();
}

void BundleActions::endTimelines() {
  playQueue_.clear();
  for (const auto& timeline : timelineQueue_) endTimeline(timeline);
  timelineQueue_.clear();
}

// ---------------------------------------------------------------- holds

void BundleActions::addHold(const AnimHoldInfoRef& hold) {
  if (!hold) return;
  MxBundle& b = bundle_;
  auto prop = std::dynamic_pointer_cast<MxBundle>(b.getChildByAlias(hold->alias));
  if (!prop) {
    prop = MxBasic::create<MxBundle>(b.mAssetManager);
    prop->setAlias(hold->alias);
    b.addChild(prop);
  }
  prop->setId(hold->id);
  prop->setExists(true);
  prop->setVisible(false);
  // A hold without a facing shows the prop in its record's initial facing.
  double wanted = hold->facing;
  if (wanted == kNotSet) wanted = prop->bundleInfo() ? prop->bundleInfo()->initFacing : 0;
  // A mirrored character turns the prop the other way: a wanted facing of 90 becomes 270.
  const bool mirrored = b.f() != kNotSet && Facing::mirrors(b.f());
  prop->facing(mirrored ? static_cast<int>(360 - wanted) : static_cast<int>(wanted));
  hold->target = prop;
  prop->animateBase(Value::map({{"centerx", hold->centerx},
                                {"centery", hold->centery},
                                {"chamferX", hold->chamferX},
                                {"chamferY", hold->chamferY},
                                {"sx", hold->sx},
                                {"sy", hold->sy}}));
  b.pushHoldInfo(hold);
}

// Keeps one hold for each partAlias. The old prop is switched off before the new one is switched
// on, so a prop that serves both ends up existing.
void BundleActions::pushHoldInfo(const AnimHoldInfoRef& hold) {
  for (auto it = holds_.begin(); it != holds_.end(); ++it)
    if ((*it)->partAlias == hold->partAlias) {
      if (auto prop = std::dynamic_pointer_cast<MxBundle>((*it)->target.lock())) prop->setExists(false);
      holds_.erase(it);
      break;
    }
  if (auto prop = std::dynamic_pointer_cast<MxBundle>(hold->target.lock())) prop->setExists(true);
  holds_.push_back(hold);
}

AnimHoldInfoRef BundleActions::getHoldInfo(const Text& alias) const {
  for (const auto& hold : holds_)
    if (hold->alias == alias) return hold;
  return nullptr;
}

// The props are not removed from the bundle here, so addHold can find them again by alias.
void BundleActions::dropHolds() {
  for (const auto& hold : holds_) {
    auto prop = std::dynamic_pointer_cast<MxBundle>(hold->target.lock());
    if (!prop) continue;
    prop->frontFrameInfo->front.reset();
    prop->setExists(false);
  }
  holds_.clear();
}

}  // namespace tarvine
