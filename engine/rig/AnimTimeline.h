#pragma once
// The scheduler record a character keeps per playing action: one pending
// delayed call (fired by the first update that reaches its delay, at most
// once, never while finality is set) and the choice of the next embedded
// sub-action from a list of embed entries, in order ("looped") or at random
// ("random"). An embed entry is an object with one key, the id of an action,
// mapped to [from, to], the range of its start delay in whole seconds.
//
// A call scheduled by the fired call itself (on the same timeline) stays
// pending: the fired call is taken off the timeline before it runs. The
// arguments are copied into lists the timeline keeps, so a warm timeline
// schedules and fires without allocating.
//
// A character's runs are scheduled typed (delayedRun): the action, its speed,
// finish condition and event type travel as a Run, never as a value list.
//
// Timelines are pooled: reset() leaves a reused one clean. A sub-timeline
// knows its main timeline weakly; a main timeline holds its sub-timelines.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/model/AnimInfo.h"
#include "engine/model/JsonField.h"
#include "platform/core/Callable.h"
#include "platform/core/Object.h"

namespace tarvine {

class AnimTimeline : public platform::Object {
  PLATFORM_OBJECT(AnimTimeline)
 public:
  using Call = platform::Callable<void(const platform::ValueList&)>;
  // [start delay in seconds, action id]; the id is none when nothing was chosen.
  using Embed = std::pair<uint32_t, Text>;
  // One run of an action a character starts on this timeline.
  struct Run {
    AnimInfoRef anim;
    uint32_t speed = 0;
    platform::Value finishCondition = platform::Value(nullptr);
    platform::Value eventType = platform::Value(nullptr);  // a text, or null
  };
  using RunCall = platform::Callable<void(const std::shared_ptr<AnimTimeline>&, const Run&)>;

  AnimTimeline();
  ~AnimTimeline() override;

  virtual void reset(const Text& type, const platform::Value& embeds,
                     const std::shared_ptr<AnimTimeline>& mainTimeline = nullptr);
  virtual Embed generateEmbed();
  // Replaces the pending call: call(callArgs) runs once delay seconds of updates have passed.
  virtual void delayedCall(double delay, Call call, const platform::ValueList& callArgs,
                           const platform::Value& data = platform::Value(nullptr));
  // Replaces the pending call with a typed one: call(this timeline, run) once
  // delay seconds of updates have passed; data as for delayedCall.
  void delayedRun(double delay, RunCall call, Run run, const platform::Value& data);
  virtual void update(double passedTime);
  // Drops the pending call and its arguments.
  void cancelCall();

  std::shared_ptr<AnimTimeline> mainTimeline() const { return _mainTimeline.lock(); }
  bool finality() const { return _finality; }
  void setFinality(bool value) { _finality = value; }
  const platform::Value& data() const { return _data; }
  void setData(const platform::Value& value) { _data = value; }
  std::vector<std::shared_ptr<AnimTimeline>>& subTimelines() { return _subTimelines; }
  void setSubTimelines(const std::vector<std::shared_ptr<AnimTimeline>>& value) { _subTimelines = value; }

  bool hasPendingCall() const { return static_cast<bool>(_start) || static_cast<bool>(_startRun); }

  // The random source of generateEmbed: uniform numbers in [0, 1).
  static std::function<double()> random;

 private:
  int _p = 0;
  Text _type;
  platform::Value _embeds = platform::Value(nullptr);
  Call _start;
  platform::ValueList _startArgs;
  platform::ValueList _firingArgs;  // the arguments of the call being fired
  RunCall _startRun;
  Run _run;
  Run _firingRun;  // the run being fired
  double mTotalTime = 0;
  double mCurrentTime = 0;
  std::weak_ptr<AnimTimeline> _mainTimeline;
  std::vector<std::shared_ptr<AnimTimeline>> _subTimelines;
  bool _finality = false;
  platform::Value _data = platform::Value(nullptr);
};

using AnimTimelineRef = std::shared_ptr<AnimTimeline>;

}  // namespace tarvine
