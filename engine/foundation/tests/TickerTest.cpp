/*
 * Drives the static Ticker and separate Listeners lists through recorded callbacks. The fixture
 * binds the ticker to a plain EventDispatcher; tick() sends the frame event, the due entries run,
 * and recorders write to log, which take() joins and empties. Some tests swap that source for
 * another dispatcher, the run loop's frames or a real Stage. Both classes run newest entries
 * first, hold an equal callback once, and let callbacks bound to an owner go away with it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Listeners.h"
#include "engine/foundation/Ticker.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/RunLoop.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/scene/Stage.h"

using platform::Value;
using platform::ValueList;
using tarvine::Listeners;
using tarvine::Ticker;

namespace {

// Ticks driven by a stand-in stage: tick(ms) moves the manual clock, then
// dispatches "enterFrame" with the passed seconds.
class TickerTest : public platform::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    stage = std::make_shared<platform::EventDispatcher>();
    Ticker::init(stage);
  }
  void TearDown() override { TestWorld::TearDown(); }

  void tick(double ms = 10) {
    // The clock moves first, so callbacks in this tick read the new time from Ticker::now().
    platform::RunLoop::main().advance(ms);
    stage->dispatchEventWith("enterFrame", false, ms / 1000);
  }
  // A callback that logs its name and arguments ("f" or "f:1:a").
  Value recorder(const std::string& name) {
    return Value::function([this, name](const ValueList& args) {
      std::string entry = name;
      for (const auto& a : args) entry += ":" + a.toString();
      log.push_back(entry);
      return Value();
    });
  }
  std::string take() {
    std::string out;
    for (const auto& e : log) out += (out.empty() ? "" : " ") + e;
    log.clear();
    return out;
  }

  std::shared_ptr<platform::EventDispatcher> stage;
  std::vector<std::string> log;
};

TEST_F(TickerTest, OnceRunsOnTheNextTickOnly) {
  Value f = recorder("f");
  tick();
  Ticker::doOnce(0, f, {1, "a"});
  EXPECT_EQ(take(), "");
  tick();
  EXPECT_EQ(take(), "f:1:a");
  tick();
  EXPECT_EQ(take(), "");
  EXPECT_EQ(Ticker::pendingCount(), 0u);
}

TEST_F(TickerTest, TimedLoopCallsImmediatelyThenCountsFromTickTimes) {
  std::vector<double> at;
  Value f = Value::function([&](const ValueList&) {
    at.push_back(Ticker::now());
    return Value();
  });
  // The immediate call is extra to the 3 counted runs, so there are four times. Each next due time
  // counts from the tick that ran: 120 is the first tick past 100, then 220 falls to 240 and 340
  // to 360. Counting from the due times instead would give 120, 200 and 320.
  Ticker::doLoop(100, f, true, 3);
  for (int i = 0; i < 20; ++i) tick(40);
  // Immediately (tick time 0), then at the first ticks at or after +100 ms.
  EXPECT_EQ(at, (std::vector<double>{0, 120, 240, 360}));
  EXPECT_EQ(Ticker::pendingCount(), 0u);
}

TEST_F(TickerTest, FrameEntriesCountTicks) {
  Value once = recorder("once");
  Value every2 = recorder("two");
  Value every0 = recorder("zero");
  Ticker::doFrameOnce(1, once);
  Ticker::doFrameLoop(2, every2);
  // A period of 0 runs on each tick. This entry is added last, so "zero" comes first in a tick.
  Ticker::doFrameLoop(0, every0);
  std::vector<std::string> perTick;
  for (int i = 0; i < 6; ++i) {
    tick();
    perTick.push_back(take());
  }
  EXPECT_EQ(perTick,
            (std::vector<std::string>{"zero once", "zero two", "zero", "zero two", "zero", "zero two"}));
}

TEST_F(TickerTest, ReschedulingReplacesTheEntryAndMovesItToTheFront) {
  Value f = recorder("f");
  Value g = recorder("g");
  Ticker::doFrameLoop(1, f);
  Ticker::doFrameLoop(1, g);
  tick();
  EXPECT_EQ(take(), "g f");  // newest first
  // The new period counts from here, so f skips two ticks and runs on the third, now ahead of g
  // because replacing made it the newest entry.
  Ticker::doFrameLoop(3, f);
  EXPECT_EQ(Ticker::pendingCount(), 2u);
  tick();
  tick();
  EXPECT_EQ(take(), "g g");
  tick();
  EXPECT_EQ(take(), "f g");
  Ticker::removeListener(g);
  Ticker::removeListener(recorder("unknown"));  // no entry: nothing happens
  tick();
  tick();
  tick();
  EXPECT_EQ(take(), "f");
}

TEST_F(TickerTest, CallbackReschedulingItselfKeepsItsArguments) {
  ValueList received;
  // The function holds self, and self holds the function; emptying it in the last line breaks that
  // cycle so both can be freed.
  auto self = std::make_shared<Value>();
  *self = Value::function([&, self](const ValueList& args) {
    received = args;
    Ticker::doOnce(0, *self, args);  // the old entry is disposed while its arguments are in use
    return Value();
  });
  ValueList args{1, "x"};
  Ticker::doOnce(0, *self, args);
  for (int i = 0; i < 3; ++i) {
    received.clear();
    tick();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].toString(), "x");
  }
  EXPECT_EQ(args.size(), 2u);  // the caller's list is never emptied
  EXPECT_EQ(Ticker::pendingCount(), 1u);
  *self = Value();
}

TEST_F(TickerTest, RemovalDuringATickSkipsEntriesNotYetExamined) {
  Value older = recorder("older");
  Value newer = Value::function([&](const ValueList&) {
    log.push_back("newer");
    Ticker::removeListener(older);
    return Value();
  });
  // older has to be added first: entries run newest first, so newer is reached before it and can
  // still remove it.
  Ticker::doFrameLoop(1, older);
  Ticker::doFrameLoop(1, newer);
  tick();
  EXPECT_EQ(take(), "newer");
  tick();
  EXPECT_EQ(take(), "newer");
  EXPECT_EQ(Ticker::pendingCount(), 1u);
}

TEST_F(TickerTest, RepeatCountsThatNeverReachOneRunWithoutEnd) {
  struct Case {
    double times;
    int expectedRuns;
  };
  // The results fit a count that drops by 1 per run and ends the entry at exactly 1: 2 goes to 1
  // and stops after two runs, while 2.5 goes to 1.5 and 0.5 and passes it. The 10 is simply the
  // number of ticks made.
  for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{2.5, 10}, Case{0, 10}, Case{-1, 10}, Case{0.5, 10}}) {
    SCOPED_TRACE(c.times);
    int runs = 0;
    Value f = Value::function([&](const ValueList&) {
      ++runs;
      return Value();
    });
    Ticker::doFrameLoop(1, f, false, c.times);
    for (int i = 0; i < 10; ++i) tick();
    EXPECT_EQ(runs, c.expectedRuns);
    // Endless entries must go before the next row, because f refers to runs, which ends with this
    // one.
    Ticker::removeListener(f);
  }
}

TEST_F(TickerTest, NullCallbacksAreStoredButNeverCalled) {
  Ticker::doFrameOnce(1, Value());
  EXPECT_EQ(Ticker::pendingCount(), 1u);
  tick();
  EXPECT_EQ(Ticker::pendingCount(), 0u);
  // With the immediate flag the null callback would have to run at once, so this throws.
  EXPECT_THROW(Ticker::doLoop(10, Value(), true), std::invalid_argument);
}

TEST_F(TickerTest, ThrowingCallbackEndsTheTickAndStaysDue) {
  int throws = 0;
  Value bad = Value::function([&](const ValueList&) -> Value {
    ++throws;
    throw std::runtime_error("boom");
  });
  Value older = recorder("older");
  Ticker::doOnce(0, older);
  // Added last, so it runs first, and its exception leaves the tick before older is reached. The
  // entry is not removed either, so it throws again on the next tick and holds older back until
  // removeListener.
  Ticker::doOnce(0, bad);
  EXPECT_THROW(tick(), std::runtime_error);
  EXPECT_EQ(take(), "");  // the older entry was not reached
  EXPECT_THROW(tick(), std::runtime_error);
  EXPECT_EQ(throws, 2);
  Ticker::removeListener(bad);
  tick();
  EXPECT_EQ(take(), "older");
}

TEST_F(TickerTest, InitRebindsAndDropsPendingEntries) {
  Value f = recorder("f");
  Ticker::doFrameLoop(1, f);
  auto other = std::make_shared<platform::EventDispatcher>();
  Ticker::init(other);
  Ticker::doFrameLoop(1, f);
  tick();  // the old stage no longer drives the ticker
  EXPECT_EQ(take(), "");
  other->dispatchEventWith("enterFrame");
  EXPECT_EQ(take(), "f");

  // Although this call throws, it drops the pending entries, so a failed init leaves nothing
  // scheduled.
  EXPECT_THROW(Ticker::init(nullptr), std::invalid_argument);
  EXPECT_EQ(Ticker::pendingCount(), 0u);
  other->dispatchEventWith("enterFrame");
  EXPECT_EQ(take(), "");
}

TEST_F(TickerTest, WithoutAStageTheRunLoopFramesDriveIt) {
  platform::RunLoop::main().setFrameRate(10);
  Ticker::init();
  std::vector<double> at;
  // Frames come every 100 ms at this rate, so 250 is met at 300. The next due times are 550 and
  // 850, met at 600 and 900; 1150 lies past the advance.
  Ticker::doLoop(250, Value::function([&](const ValueList&) {
                   at.push_back(Ticker::now());
                   return Value();
                 }));
  platform::RunLoop::main().advance(1000);
  EXPECT_EQ(at, (std::vector<double>{300, 600, 900}));
}

TEST_F(TickerTest, TheSceneGraphStageDrivesItOnEveryFrame) {
  platform::RunLoop::main().setFrameRate(10);
  auto sceneStage = std::make_shared<platform::Stage>(750, 1334);
  sceneStage->start();
  Ticker::init(sceneStage);
  int frames = 0;
  Ticker::doFrameLoop(1, Value::function([&](const ValueList&) {
                        ++frames;
                        return Value();
                      }));
  platform::RunLoop::main().advance(1000);
  EXPECT_EQ(frames, 10);
  EXPECT_EQ(Ticker::now(), 1000);
  sceneStage->stop();
}

// An owner of bound callbacks: they must not outlive it.
struct Owner : platform::Object {
  // Not owned; must be set before a callback runs, since both methods write through it.
  std::vector<std::string>* log = nullptr;
  void onTick(const ValueList& args) { log->push_back(args.empty() ? "tick" : "tick:" + args[0].toString()); }
  void onOther(const ValueList&) { log->push_back("other"); }
};

TEST_F(TickerTest, BoundCallbacksAreReplacedByValueAndDroppedWithTheirOwner) {
  auto owner = std::make_shared<Owner>();
  owner->log = &log;
  Ticker::doFrameLoop(1, platform::callable_mp(owner.get(), &Owner::onTick), false, 0, {7});
  // Two callables for the same object and method are equal. The new entry also replaces the
  // arguments, so the log shows "tick" and not "tick:7".
  Ticker::doFrameLoop(1, platform::callable_mp(owner.get(), &Owner::onTick));  // the same callback: replaced
  EXPECT_EQ(Ticker::pendingCount(), 1u);
  tick();
  EXPECT_EQ(take(), "tick");
  auto other = std::make_shared<Owner>();
  Owner* raw = other.get();
  raw->log = &log;
  // The function takes the raw pointer because a captured shared_ptr would keep the owner alive,
  // and the entry would then not be dropped.
  Ticker::doFrameLoop(1, platform::callable_fn(raw, [raw](const ValueList&) { raw->log->push_back("fn"); }));
  tick();
  EXPECT_EQ(take(), "fn tick");
  owner.reset();
  other.reset();
  // The entries stop counting as soon as their owners are gone, without waiting for a tick.
  EXPECT_EQ(Ticker::pendingCount(), 0u);
  tick();
  EXPECT_EQ(take(), "");
}

TEST(ListenersTest, BoundCallbacksAreRemovedByValueAndDroppedWithTheirOwner) {
  std::vector<std::string> log;
  auto owner = std::make_shared<Owner>();
  owner->log = &log;
  Listeners listeners;
  listeners.add(platform::callable_mp(owner.get(), &Owner::onTick));
  listeners.add(platform::callable_mp(owner.get(), &Owner::onTick));
  listeners.add(platform::callable_mp(owner.get(), &Owner::onOther));
  EXPECT_EQ(listeners.length(), 2);
  listeners.trigger({1});
  EXPECT_EQ(log, (std::vector<std::string>{"other", "tick:1"}));
  listeners.remove(platform::callable_mp(owner.get(), &Owner::onOther));
  EXPECT_EQ(listeners.length(), 1);
  owner.reset();
  listeners.trigger();
  EXPECT_EQ(listeners.length(), 0);  // dropped, not called
  EXPECT_EQ(log.size(), 2u);
}

TEST(ListenersTest, TriggerCallsNewestFirstWithTheTriggerArguments) {
  Listeners listeners;
  std::string calls;
  auto named = [&](char name) {
    return Value::function([&, name](const ValueList& args) {
      calls += name;
      for (const auto& a : args) calls += a.toString();
      return Value();
    });
  };
  Value a = named('A'), b = named('B'), c = named('C');
  listeners.add(a);
  listeners.add(b);
  // Adding a again changes neither the count nor the order: A still runs last, as the oldest. The
  // two null values below count as one entry, which makes 4, and are not called.
  listeners.add(a);
  listeners.add(c);
  listeners.add(Value());
  listeners.add(Value());
  EXPECT_EQ(listeners.length(), 4);
  listeners.trigger({1, 2});
  EXPECT_EQ(calls, "C12B12A12");
  listeners.remove(b);
  calls.clear();
  listeners.trigger();
  EXPECT_EQ(calls, "CA");
  listeners.clear();
  EXPECT_EQ(listeners.length(), 0);
}

TEST(ListenersTest, ChangesDuringTriggerNeverReadPastTheEnd) {
  Listeners listeners;
  std::string calls;
  Value a, b, c, late;
  a = Value::function([&](const ValueList&) {
    calls += 'A';
    return Value();
  });
  b = Value::function([&](const ValueList&) {
    calls += 'B';
    return Value();
  });
  late = Value::function([&](const ValueList&) {
    calls += 'L';
    return Value();
  });
  c = Value::function([&](const ValueList&) {
    calls += 'C';
    listeners.add(late);  // waits for the next trigger
    listeners.remove(a);  // two entries below the walk go away
    listeners.remove(b);
    return Value();
  });
  listeners.add(a);
  listeners.add(b);
  // c is the newest, so it runs before a and b and can remove them in time. In the second trigger
  // late is newer than c and runs first.
  listeners.add(c);
  listeners.trigger();
  // The walk goes over the list it started with: a and b are gone, late waits.
  EXPECT_EQ(calls, "C");
  calls.clear();
  listeners.trigger();
  EXPECT_EQ(calls, "LC");
}

TEST(ListenersTest, EveryOperationAfterDisposeThrows) {
  Listeners listeners;
  listeners.add(Value::function([](const ValueList&) { return Value(); }));
  listeners.dispose();
  EXPECT_THROW(listeners.length(), std::logic_error);
  EXPECT_THROW(listeners.add(Value()), std::logic_error);
  EXPECT_THROW(listeners.trigger(), std::logic_error);
  // Disposing twice is an error as well, so an owner must do it once.
  EXPECT_THROW(listeners.dispose(), std::logic_error);
}

}  // namespace
