/*
 * Runs scheduled callbacks from a single frame source, either a stage event or the run loop.
 * Scheduling first removes an entry with the same function, then appends a holder to a shared
 * pool; each tick stamps the clock and walks the pool backwards, calling what is due and then
 * rearming or removing it. Callbacks may schedule, cancel or re-initialise during the walk, so
 * cancelling only empties a slot, and a generation counter tells the walk when its pool was
 * dropped.
 */
#include "engine/foundation/Ticker.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"

namespace tarvine {

namespace {

// One pool entry. With useFrame, interal and exeTime count frames and exeTime is what is left;
// otherwise they are milliseconds and exeTime is the clock time when the entry is due.
struct tickHolder {
  Callback call;
  double interal = std::numeric_limits<double>::quiet_NaN();
  bool useFrame = false;
  double exeTime = std::numeric_limits<double>::quiet_NaN();
  double times = std::numeric_limits<double>::quiet_NaN();
  // A copy of the caller's arguments: disposing the entry never touches the caller's data.
  platform::ValueList args;
  bool disposed = false;

  void dispose() {
    call = Callback();
    args.clear();
    disposed = true;
  }
};

using HolderRef = std::shared_ptr<tickHolder>;

struct TickerState {
  bool initialised = false;
  double mNow = std::numeric_limits<double>::quiet_NaN();
  std::vector<HolderRef> mPool;                     // null slots are compacted by the next frame walk
  unsigned generation = 0;                          // bumped by init, so a walk over a dropped pool stops
  std::weak_ptr<platform::EventDispatcher> mStage;  // not owned
  platform::Listener stageListener;
  platform::RunLoop::Id frameHandler = 0;
};

void unbind();

TickerState& state() {
  static TickerState s;
  static const bool registered = platform::ProcessWide::registerReset("Ticker", [] { Ticker::reset(); });
  (void)registered;
  return s;
}

void requireInit() {
  if (!state().initialised) throw std::logic_error("Ticker is not initialised: call Ticker::init first");
}

void unbind() {
  TickerState& s = state();
  if (auto stage = s.mStage.lock(); stage && s.stageListener)
    stage->removeEventListener("enterFrame", s.stageListener);
  s.mStage.reset();
  s.stageListener.reset();
  if (s.frameHandler) platform::RunLoop::main().removeFrameHandler(s.frameHandler);
  s.frameHandler = 0;
}

void resetPool() {
  TickerState& s = state();
  s.mPool.clear();
  ++s.generation;
  s.mNow = platform::RunLoop::main().now();
  s.initialised = true;
}

// Calls through copies: the callback may dispose its own entry while it runs.
void callWith(Callback call, platform::ValueList args) {
  call(args);
}

// Removes the live entry at the highest index whose call is this function.
bool removeEntry(const Callback& call) {
  auto& pool = state().mPool;
  for (size_t i = pool.size(); i-- > 0;) {
    const HolderRef& h = pool[i];
    if (!h) continue;
    if (h->call == call) {
      h->dispose();
      // The slot is emptied, not erased, so that the indexes of a frame walk in progress stay
      // valid.
      pool[i].reset();
      return true;
    }
  }
  return false;
}

void removeHolder(const HolderRef& holder) {
  auto& pool = state().mPool;
  for (size_t i = pool.size(); i-- > 0;) {
    if (pool[i] == holder) {
      holder->dispose();
      pool[i].reset();
      return;
    }
  }
}

}  // namespace

void Ticker::init(const std::shared_ptr<platform::EventDispatcher>& stage) {
  unbind();
  resetPool();
  if (!stage) throw std::invalid_argument("Ticker::init: null stage");
  TickerState& s = state();
  s.mStage = stage;
  s.stageListener = platform::makeListener([](platform::Event&) { onFrame(); });
  stage->addEventListener("enterFrame", s.stageListener);
}

void Ticker::reset() {
  unbind();
  TickerState& s = state();
  s.mPool.clear();
  ++s.generation;
  s.mNow = std::numeric_limits<double>::quiet_NaN();
  s.initialised = false;
}

void Ticker::init() {
  unbind();
  resetPool();
  state().frameHandler = platform::RunLoop::main().addFrameHandler([](double) { onFrame(); });
}

double Ticker::now() {
  return state().mNow;
}

void Ticker::doLoop(double interval, const Callback& call, bool callImmediately, double times,
                    platform::ValueList args) {
  addListener(interval, call, false, callImmediately, times, std::move(args));
}

void Ticker::doOnce(double interval, const Callback& call, platform::ValueList args) {
  addListener(interval, call, false, false, 1, std::move(args));
}

void Ticker::doFrameLoop(double interval, const Callback& call, bool callImmediately, double times,
                         platform::ValueList args) {
  addListener(interval, call, true, callImmediately, times, std::move(args));
}

void Ticker::doFrameOnce(double interval, const Callback& call, platform::ValueList args) {
  addListener(interval, call, true, false, 1, std::move(args));
}

void Ticker::removeListener(const Callback& call) {
  requireInit();
  removeEntry(call);
}

size_t Ticker::pendingCount() {
  size_t n = 0;
  for (const auto& h : state().mPool) n += h && h->call.alive() ? 1 : 0;
  return n;
}

void Ticker::addListener(double interval, const Callback& call, bool useFrame, bool callImmediately,
                         double times, platform::ValueList args) {
  // Also the check that init has run: it throws before anything is stored.
  removeListener(call);
  auto holder = std::make_shared<tickHolder>();
  holder->call = call;
  holder->interal = interval;
  holder->useFrame = useFrame;
  holder->times = times;
  holder->args = std::move(args);
  // Counted from the start of the current tick: interval 50 during a tick stamped 1000 is due at
  // 1050.
  holder->exeTime = useFrame ? interval : state().mNow + interval;
  // The immediate call is not counted in times, so times 3 gives four calls; if it throws, nothing
  // is scheduled.
  if (callImmediately) {
    if (call.isNull()) throw std::invalid_argument("Ticker: null callback cannot be called immediately");
    call(holder->args);
  }
  state().mPool.push_back(std::move(holder));
}

void Ticker::onFrame() {
  TickerState& s = state();
  if (!s.initialised) return;
  s.mNow = platform::RunLoop::main().now();
  const unsigned generation = s.generation;
  // Walking down lets the current slot be erased without skipping an entry, and entries added by
  // callbacks land behind the walk and wait for the next tick.
  for (size_t i = s.mPool.size(); i-- > 0;) {
    if (s.generation != generation) return;  // re-initialised by a callback
    if (i >= s.mPool.size()) continue;
    // The extra reference keeps the entry alive when its callback removes it from the pool.
    HolderRef holder = s.mPool[i];
    if (holder && !holder->call.alive()) {  // its owner is gone: dropped unrun
      holder->dispose();
      holder.reset();
    }
    if (!holder) {
      s.mPool.erase(s.mPool.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    double wait;
    if (holder->useFrame) {
      // Interval 3 counts 2, 1, 0 and so runs on the third tick.
      holder->exeTime -= 1;
      wait = holder->exeTime;
    } else {
      wait = holder->exeTime - s.mNow;
    }
    // With a NaN interval the entry never becomes due and just stays pending.
    if (wait > 0 || std::isnan(wait)) continue;

    callWith(holder->call, holder->args);

    // Rearmed from this tick, not from the missed due time, so delays are not caught up: interval
    // 100, due at 1100 and run at 1116, is next due at 1216.
    holder->exeTime = holder->useFrame ? holder->interal : s.mNow + holder->interal;
    // Times 3 counts 3, 2, 1 and is removed after the third run; 0, negatives and NaN match
    // neither branch and repeat without end.
    if (holder->times == 1) {
      if (!holder->disposed) removeHolder(holder);
    } else if (holder->times > 1) {
      holder->times -= 1;
    }
  }
}

}  // namespace tarvine
