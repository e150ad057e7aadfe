/*
 * Counts down to one pending call and picks the next entry from an embed list. delayedCall and
 * delayedRun each replace whatever is pending and restart the clock; update advances it and fires
 * the call once the delay is reached, so even a delay of 0 waits for the next update.
 * generateEmbed works apart from that clock and only moves its own place in the list.
 */
#include "engine/rig/AnimTimeline.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace tarvine {

using platform::Value;

namespace {
// Nearest whole number, halves upward.
double roundHalfUp(double v) {
  // 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
  return std::floor(v + 0.5);
}

// Drops the fraction (2.9 gives 2); negative and non-finite values give 0, since casting NaN or -5
// to an unsigned integer is undefined.
uint32_t wholeNumber(const Value& v) {
  double d = v.toNumber();
  return std::isfinite(d) && d > 0 ? static_cast<uint32_t>(d) : 0;
}
}  // namespace

// One engine, seeded on first use, serves all timelines. Assigning another function here makes the
// choices of generateEmbed repeatable.
std::function<double()> AnimTimeline::random = [] {
  static std::mt19937 engine{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
};

const platform::ClassInfo& AnimTimeline::staticClassInfo() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<AnimTimeline>("AnimTimeline", &platform::Object::staticClassInfo())
          .custom(
              "finality", [](const AnimTimeline& t) { return Value(t.finality()); },
              [](AnimTimeline& t, const Value& v) { t.setFinality(v.truthy()); })
          .custom(
              "data", [](const AnimTimeline& t) { return t.data(); },
              [](AnimTimeline& t, const Value& v) { t.setData(v); })
          .custom("mainTimeline",
                  [](const AnimTimeline& t) {
                    auto main = t.mainTimeline();
                    return main ? Value(main) : Value(nullptr);
                  })
          .build();
  return info;
}

AnimTimeline::AnimTimeline() = default;
AnimTimeline::~AnimTimeline() = default;

// Leaves _firingArgs and _firingRun alone: the fired call reads them by reference and may itself
// cause a reset.
void AnimTimeline::reset(const Text& type, const Value& embeds,
                         const std::shared_ptr<AnimTimeline>& mainTimeline) {
  _type = type;
  _embeds = embeds;
  _start.reset();
  _startArgs.clear();
  _startRun.reset();
  _run = Run();
  _p = 0;
  mTotalTime = mCurrentTime = 0;
  _mainTimeline = mainTimeline;
  _subTimelines.clear();
  _finality = false;
  _data = Value(nullptr);
}

AnimTimeline::Embed AnimTimeline::generateEmbed() {
  if (!_embeds.isArray() || _embeds.length() == 0) return {0, std::nullopt};
  int count = static_cast<int>(_embeds.length());
  Value entry;
  uint32_t index = 0;
  if (_type == "looped") {
    // _p is the next entry to take; it wraps before the read, so the index stays below count.
    if (_p == count) _p = 0;
    entry = _embeds.at(static_cast<size_t>(_p));
    _p += 1;
  } else if (_type == "random") {
    // Three entries and a random number of 0.8: 2 * 0.8 = 1.6 rounds to index 2.
    index = static_cast<uint32_t>(roundHalfUp((count - 1) * random()));
    entry = _embeds.at(index);
  } else {
    return {0, std::nullopt};
  }
  std::vector<std::string> keys = entry.keys();
  if (keys.empty()) return {index, std::nullopt};
  const std::string& id = keys.front();
  Value range = entry.get(id);
  uint32_t from = wholeNumber(range.at(0)), to = wholeNumber(range.at(1));
  uint32_t n = from;
  // [2, 5] with a random number of 0.5 gives 3.5, rounded to 4 seconds. The cast to double lets a
  // reversed range such as [5, 2] count down rather than wrap around as unsigned.
  if (from != to) n = static_cast<uint32_t>(roundHalfUp(from + (static_cast<double>(to) - from) * random()));
  return {n, id};
}

void AnimTimeline::delayedCall(double delay, Call call, const platform::ValueList& callArgs, const Value& data) {
  mTotalTime = delay;
  mCurrentTime = 0;
  _start = std::move(call);
  _startArgs.assign(callArgs.begin(), callArgs.end());
  _startRun.reset();
  _run = Run();
  _data = data;
}

void AnimTimeline::delayedRun(double delay, RunCall call, Run run, const Value& data) {
  mTotalTime = delay;
  mCurrentTime = 0;
  _start.reset();
  _startArgs.clear();
  _startRun = std::move(call);
  _run = std::move(run);
  _data = data;
}

void AnimTimeline::cancelCall() {
  _start.reset();
  _startArgs.clear();
  _startRun.reset();
  _run = Run();
}

void AnimTimeline::update(double passedTime) {
  mCurrentTime = std::min(mTotalTime, mCurrentTime + passedTime);
  if (_start && !_finality && mCurrentTime >= mTotalTime) {
    // Off the timeline before it runs, so a call it schedules stays pending.
    Call call = std::move(_start);
    _start.reset();
    // The call reads _firingArgs while a call it schedules fills _startArgs, so neither disturbs
    // the other.
    _firingArgs.swap(_startArgs);
    _startArgs.clear();
    call(_firingArgs);
    _firingArgs.clear();
  } else if (_startRun && !_finality && mCurrentTime >= mTotalTime) {
    RunCall call = std::move(_startRun);
    _startRun.reset();
    std::swap(_firingRun, _run);
    _run = Run();
    // The fired call may give this timeline back to its pool: it stays alive until the call returns.
    auto self = std::static_pointer_cast<AnimTimeline>(shared_from_this());
    call(self, _firingRun);
    _firingRun = Run();
  }
}

}  // namespace tarvine
