#pragma once
// The running actions of one character: what it is playing, apart from what
// it is. A character (MxBundle) owns exactly one and forwards its action
// methods to it; it never outlives its character. Its queues, holds and
// walk are its own: the character and tests read them, and change them only
// through the operations below.
//
// A play starts a run: a main timeline (plus one sub-timeline per embedded
// sub-action), a wait entry per action record with the cursors of the run
// that have not finished (one for the character itself, one per part or held
// prop with a track in the current facing). A run ends when its last cursor
// ends: a looped action repeats (from the current pose), a walk repeats until
// the character stands at its target, a follow-up action starts, and a run
// the player waits for (queued: delay > 0) reports its event type with
// {obj, anim id} to the owner stored under "register_player". A looped
// queued run that is not walking reports after its first run and loops on; a
// walk that cannot be planned puts the character at its target. Runs are
// scheduled on the timelines typed (AnimTimeline::Run).
//
// The members a record's tracks go to are resolved once per record, facing
// and member list, not looked up by alias at every run.
//
// It works on its character through the character's public face, and
// changes what only the character may change (a final action taken, the
// cursor its pose follows, a report to the player) through the
// BundleActionsHost the character gives it.
//
// Holds: the props the parts carry during an action, one per holding part.
// Cursors and timelines come from class-wide pools and go back once they
// have left every queue that steps them; stop() hands back everything.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/foundation/MxPoint.h"
#include "engine/model/AnimInfo.h"
#include "engine/rig/AnimFrameTween.h"
#include "engine/rig/AnimTimeline.h"
#include "engine/rig/BundleActionsHost.h"

namespace tarvine {

class MxBundle;
class MxPart;
class MxObject;

class BundleActions {
 public:
  // The members one record's tracks go to in one facing.
  struct Target {
    MxPart* part = nullptr;    // a part of the character, or
    MxBundle* held = nullptr;  // a held prop
    AnimPartInfoRef track;     // its track (null: none in this facing)
  };
  struct Resolved {
    int facing = 0;
    std::vector<std::weak_ptr<MxObject>> members;  // the member list it was resolved against
    std::vector<Target> targets;                   // one per member, in member order
  };

  // The bookkeeping of one action record's current run.
  struct WaitEntry {
    std::vector<AnimFrameTweenRef> queue;  // cursors of the run that have not finished
    uint32_t speed = 0;
    AnimTimelineRef timeline;
    platform::Value loopCondition = platform::Value(nullptr);
    AnimInfoRef anim;
    platform::Value eventType = platform::Value(nullptr);  // a text, or null
    // The record as a value (the cursors' owner), made once for the runs that repeat.
    platform::Value animValue = platform::Value(nullptr);
    Resolved resolved;
  };

  BundleActions(MxBundle& bundle, BundleActionsHost& host);
  ~BundleActions();
  BundleActions(const BundleActions&) = delete;
  BundleActions& operator=(const BundleActions&) = delete;

  // The character's calls, bound once it is shared (its attach).
  void bind(AnimFrameTween::Completion partEnded, AnimFrameTween::Completion walkEnded,
            AnimTimeline::RunCall startRun);

  // Plays.
  double playAnim(const AnimInfoRef& anim, int speed, const platform::Value& finishCondition,
                  const platform::Value& eventType, const platform::Value& holds, double delay);
  void playLastFrame(const AnimInfoRef& anim, int speed, const platform::Value& holds);
  void run(const AnimInfoRef& anim, uint32_t speed, const platform::Value& finishCondition,
           const AnimTimelineRef& timeline, const platform::Value& eventType, int callIndex);
  void playNext(const AnimInfoRef& record, int speed, const platform::Value& finishCondition,
                const platform::Value& eventType);
  void enterCursor(const AnimFrameTweenRef& cursor, int index);

  // Ends.
  void cursorEnded(const AnimFrameTweenRef& cursor);
  void runEnded(const AnimInfoRef& key);
  void walkEnded(const AnimInfoRef& owner);
  bool isMoveFinish(double dx, double dy, double dz) const;

  // Each frame: the timelines fire what is due; the character's own cursors
  // are merged into merged; answers whether any yielded a pose.
  bool step(double passedTime, AnimFrameInfo& merged);
  // The cursors that finished in the last step leave the queue and run their completions.
  void endFinishedCursors();
  // A cursor leaves the character's own queue (its place is cleared).
  void dropCursor(const AnimFrameTweenRef& cursor);

  // Stopping: everything goes back to the pools; the walk ends.
  void stop();
  // The timelines end and the queues empty; cursors handed out are left to their owners.
  void endTimelines();

  // Holds.
  void addHold(const AnimHoldInfoRef& hold);
  void pushHoldInfo(const AnimHoldInfoRef& hold);
  AnimHoldInfoRef getHoldInfo(const Text& alias) const;
  // The holds' props disappear (front cleared, exists false); holds emptied.
  void dropHolds();

  // The character's own resets: reset (the walk and the runs' entries end,
  // timelines end, not moving), forgetRuns (it left the stage: timelines,
  // entries and walk target go), destroy (holds, timelines and entries go),
  // dropQueuedRuns (the runs the player waits for are no longer waited for).
  void reset();
  void forgetRuns();
  void destroy();
  void dropQueuedRuns();

  // What runs (read by the character and tests).
  const std::vector<AnimTimelineRef>& playQueue() const { return playQueue_; }
  const std::map<const AnimInfo*, WaitEntry>& waitQueue() const { return waitQueue_; }
  const std::vector<AnimFrameTweenRef>& animQueue() const { return animQueue_; }
  const std::vector<AnimTimelineRef>& timelineQueue() const { return timelineQueue_; }
  const std::vector<AnimHoldInfoRef>& holds() const { return holds_; }
  // Where the walk under way goes (unset when none).
  const MxPoint& movePoint() const { return movePoint_; }
  bool isMoved() const { return isMoved_; }
  void setMoved(bool value) { isMoved_ = value; }
  const AnimInfoRef& moveAnim() const { return moveAnim_; }

 private:
  void takeHolds(const AnimInfoRef& anim, const platform::Value& holds, bool merge);
  double planWalk(const AnimInfoRef& anim, const platform::Value& finishCondition);
  AnimTimelineRef startTimeline(const AnimInfoRef& anim, bool queued);
  void startEmbeds(const AnimTimelineRef& timeline, const AnimInfoRef& anim, uint32_t speed, bool delayAll);
  // Starts run on timeline after delay seconds (data: the timeline's data meanwhile).
  void schedule(const AnimTimelineRef& timeline, double delay, AnimTimeline::Run run,
                const platform::Value& data);
  void report(const AnimTimelineRef& timeline, const platform::Value& eventType, const AnimInfoRef& anim);
  void releaseTimeline(const AnimTimelineRef& timeline);
  bool hasTimeline(const AnimTimelineRef& timeline) const;
  void checkTracks(const AnimInfoRef& anim, int facing);
  // The targets of anim's tracks in facing, resolved again only when the members changed.
  const std::vector<Target>& resolve(Resolved& resolved, const AnimInfo& anim, int facing);
  int rootFacing() const;

  MxBundle& bundle_;
  BundleActionsHost& host_;
  AnimFrameTween::Completion partEnded_;
  AnimFrameTween::Completion walkEnded_;
  AnimTimeline::RunCall startRun_;
  std::vector<AnimTimelineRef> playQueue_;
  std::map<const AnimInfo*, WaitEntry> waitQueue_;
  std::vector<AnimFrameTweenRef> animQueue_;
  std::vector<AnimTimelineRef> timelineQueue_;
  std::vector<AnimHoldInfoRef> holds_;
  MxPoint movePoint_;
  bool isMoved_ = false;
  AnimInfoRef moveAnim_;
  std::vector<AnimTimelineRef> stepTimelines_;
  std::vector<const AnimInfo*> checkedActions_;
};

}  // namespace tarvine
