/*
 * Tests how callables bound to an owner behave once that owner is gone, and how RunLoop and
 * EventDispatcher use this. The usual pattern makes an owner with make_shared, binds a method or
 * lambda to it, resets the pointer and then drives the loop or dispatcher, with hit counters
 * showing which calls arrived. Loop tests use the manual clock, so time passes only through
 * advance() and the results do not depend on real delays.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/core/Callable.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/RunLoop.h"

namespace platform {
namespace {

class Counter : public EventDispatcher {
 public:
  int hits = 0;
  void hit() { ++hits; }
  void onEvent(Event&) { ++hits; }
  // Returns a value so that a test can see what a call gives when its owner is gone.
  int twice(int v) { return v * 2; }
};

// Not derived from Object, so it is bound through its shared_ptr instead of a raw pointer.
struct Plain {
  int hits = 0;
  void hit() { ++hits; }
};

TEST(CallableTest, SameOwnerAndMethodCompareEqualOthersDoNot) {
  auto a = std::make_shared<Counter>();
  auto b = std::make_shared<Counter>();
  EXPECT_EQ(callable_mp(a.get(), &Counter::hit), callable_mp(a.get(), &Counter::hit));
  EXPECT_NE(callable_mp(a.get(), &Counter::hit), callable_mp(b.get(), &Counter::hit));
  EXPECT_NE(callable_mp(a.get(), &Counter::onEvent), Listener());
  auto f = Callable<void()>::function([] {});
  EXPECT_EQ(f, f);
  // Plain functions compare by identity: two lambdas with the same body, wrapped separately, are
  // different callables.
  EXPECT_NE(f, Callable<void()>::function([] {}));
  Callable<void()> bound = callable_fn(a.get(), [] {});
  EXPECT_EQ(bound, bound);
  EXPECT_NE(bound, callable_mp(a.get(), &Counter::hit));
  EXPECT_EQ(Callable<void()>(), Callable<void()>());
}

TEST(CallableTest, CallsAfterTheOwnerIsGoneDoNothing) {
  auto a = std::make_shared<Counter>();
  auto call = callable_mp(a.get(), &Counter::twice);
  EXPECT_EQ(call(4), 8);
  auto plain = std::make_shared<Plain>();
  auto plainCall = callable_mp(plain, &Plain::hit);
  plainCall();
  EXPECT_EQ(plain->hits, 1);
  a.reset();
  plain.reset();
  EXPECT_FALSE(call.alive());
  // With no owner to ask, the call yields a zero int instead of 8.
  EXPECT_EQ(call(4), 0);
  plainCall();  // no crash
  EXPECT_FALSE(plainCall.alive());
}

// While a constructor runs, no shared_ptr manages the object yet, so its lifetime cannot be
// tracked and the binding must throw.
TEST(CallableTest, BindingInsideAConstructorIsRefused) {
  struct Early : Object {
    Early() { (void)callable_mp(this, &Early::noop); }
    void noop() {}
  };
  EXPECT_THROW(Early(), std::logic_error);
}

TEST(CallableTest, OwnerStaysAliveWhileItsCallRuns) {
  struct SelfDropping : Object {
    std::shared_ptr<SelfDropping>* holder = nullptr;
    bool aliveAfter = false;
    int marker = 42;
    void run() {
      // From here only the running call can keep the object alive; otherwise the read of marker on
      // the next line would touch freed memory.
      holder->reset();  // drop the last outside reference
      aliveAfter = marker == 42;
    }
  };
  auto holder = std::make_shared<SelfDropping>();
  holder->holder = &holder;
  std::weak_ptr<SelfDropping> watch = holder;
  auto call = callable_mp(holder.get(), &SelfDropping::run);
  auto* raw = holder.get();
  call();
  // The hold must end with the call: a reference that outlived it would keep the owner alive for
  // good.
  EXPECT_TRUE(watch.expired());
  (void)raw;
}

TEST(CallableTest, RunLoopDropsTimersPostsAndFramesOfGoneOwners) {
  RunLoop loop;
  loop.useManualClock();
  auto alive = std::make_shared<Counter>();
  auto gone = std::make_shared<Counter>();
  Counter* goneRaw = gone.get();
  loop.setTimeout(10, callable_mp(alive.get(), &Counter::hit));
  loop.setTimeout(10, callable_mp(goneRaw, &Counter::hit));
  loop.setInterval(5, callable_mp(goneRaw, &Counter::hit));
  loop.post(callable_mp(goneRaw, &Counter::hit));
  // The lambda captures a raw pointer, which is acceptable only because callable_fn ties it to the
  // owner: once that is gone the body must not run.
  loop.addFrameHandler(callable_fn(goneRaw, [goneRaw](double) { goneRaw->hit(); }));
  gone.reset();  // the loop's entries must not touch it again
  loop.advance(100);
  // The timeout at 10 fires once within the 100 advanced. The timer beside it, the interval, the
  // post and the frame handler belonged to the dropped owner.
  EXPECT_EQ(alive->hits, 1);
}

// The frame list holds only handlers that can run: an entry left for a gone
// owner would keep that owner's memory through its weak reference, so
// owners made and dropped without a frame ever running must not pile up.
TEST(CallableTest, FrameListHoldsOnlyHandlersThatCanRun) {
  RunLoop loop;
  loop.useManualClock();
  auto kept = std::make_shared<Counter>();
  Counter* keptRaw = kept.get();
  loop.addFrameHandler(callable_fn(keptRaw, [keptRaw](double) { keptRaw->hit(); }));
  for (int i = 0; i < 10000; ++i) {
    auto owner = std::make_shared<Counter>();
    Counter* raw = owner.get();
    // The owner dies at the end of each pass, so the next pass adds a handler while a dead one may
    // still be listed.
    loop.addFrameHandler(callable_fn(raw, [raw](double) { raw->hit(); }));
    ASSERT_LE(loop.frameHandlerCount(), 2u);  // the kept one and this one; earlier gone ones left
  }
  // A removed handler leaves at once, whether it was a plain function or bound.
  const RunLoop::Id plain = loop.addFrameHandler([](double) {});
  EXPECT_EQ(loop.frameHandlerCount(), 2u);
  loop.removeFrameHandler(plain);
  EXPECT_EQ(loop.frameHandlerCount(), 1u);
  loop.advance(1000.0 / 60);
  EXPECT_EQ(kept->hits, 1);
}

// Removing or dropping during a frame leaves the walk undisturbed (the one
// after the removed handler still runs once); the list is short again after.
TEST(CallableTest, FrameListIsTidiedAfterAFrameThatRemoves) {
  RunLoop loop;
  loop.useManualClock();
  int first = 0, last = 0;
  // Captured by reference, because the first handler is registered before the second one's id is
  // known.
  RunLoop::Id second = 0;
  auto gone = std::make_shared<Counter>();
  Counter* goneRaw = gone.get();
  loop.addFrameHandler([&](double) {
    ++first;
    loop.removeFrameHandler(second);
    gone.reset();
  });
  second = loop.addFrameHandler([](double) { ADD_FAILURE() << "removed before its turn"; });
  loop.addFrameHandler(callable_fn(goneRaw, [goneRaw](double) { goneRaw->hit(); }));
  loop.addFrameHandler([&](double) { ++last; });
  EXPECT_EQ(loop.frameHandlerCount(), 4u);
  loop.advance(1000.0 / 60);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 1);
  // Four entries minus the one removed by id and the one whose owner was dropped leave the first
  // and the last.
  EXPECT_EQ(loop.frameHandlerCount(), 2u);
}

TEST(CallableTest, DispatcherDropsListenersOfGoneOwnersAndRemovesByValue) {
  auto source = std::make_shared<EventDispatcher>();
  auto keep = std::make_shared<Counter>();
  auto gone = std::make_shared<Counter>();
  source->addEventListener("x", callable_mp(keep.get(), &Counter::onEvent));
  source->addEventListener("x", callable_mp(keep.get(), &Counter::onEvent));  // one subscription
  source->addEventListener("x", callable_mp(gone.get(), &Counter::onEvent));
  gone.reset();
  source->dispatchEventWith("x");
  // One hit although the listener was added twice: an equal callable is not subscribed again.
  EXPECT_EQ(keep->hits, 1);
  // Removal works with a newly built callable because equality rests on owner and method, so
  // callers need not store the one they added.
  source->removeEventListener("x", callable_mp(keep.get(), &Counter::onEvent));
  EXPECT_FALSE(source->hasEventListener("x"));  // the dead one was dropped on delivery
}

TEST(CallableTest, AnObjectListensToItselfFromItsConstructorAndRemovesByMethod) {
  struct Self : EventDispatcher {
    int hits = 0;
    // Works in a constructor, where callable_mp would throw, because an own listener is bound
    // without tracking its owner.
    Self() { addOwnListener("x", &Self::onX); }
    void onX(Event&) { ++hits; }
    void stop() { removeOwnListener("x", &Self::onX); }
    Listener own() { return ownListener(&Self::onX); }
  };
  auto s = std::make_shared<Self>();
  s->dispatchEventWith("x");
  EXPECT_EQ(s->hits, 1);
  EXPECT_EQ(s->own(), s->own());
  EXPECT_NE(s->own(), callable_mp(s.get(), &Self::onX));  // owned and owner-less calls differ
  s->stop();
  EXPECT_FALSE(s->hasEventListener("x"));
}

TEST(CallableTest, CopiesOfAPlainFunctionShareItsState) {
  int seen = 0;
  auto counting = Callable<void()>::function([n = 0, &seen]() mutable { seen = ++n; });
  auto copy = counting;
  counting();
  copy();
  // The counter n lives in state common to both: the first call makes it 1 and the copy's call 2.
  // Separate states would leave seen at 1.
  EXPECT_EQ(seen, 2);
}

TEST(CallableTest, ThreadPostsAreDeliveredOnTheLoop) {
  RunLoop loop;
  loop.useManualClock();
  std::vector<int> order;
  std::thread worker([&] { loop.postFromThread([&] { order.push_back(1); }); });
  // Joining first guarantees that the post is queued before pump() runs, and that the worker is
  // finished when order is read.
  worker.join();
  loop.pump();
  EXPECT_EQ(order, std::vector<int>{1});
}

}  // namespace
}  // namespace platform
