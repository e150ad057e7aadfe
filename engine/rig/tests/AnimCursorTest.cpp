// The key-frame cursor (stepping, carried time, wrapping, finishing, every
// easing) and the action timeline (delayed calls, embedded sub-actions).

#include <cmath>

#include "engine/foundation/MathUtil.h"
#include "engine/model/NullReferenceError.h"
#include "engine/rig/AnimFrameTween.h"
#include "engine/rig/AnimTimeline.h"
#include "engine/rig/tests/RigFixture.h"
#include "platform/tween/Transitions.h"

using platform::Value;
using rigtest::RigTest;
using tarvine::AnimFrameInfo;
using tarvine::AnimFrameInfoRef;
using tarvine::AnimFrameTween;
using tarvine::AnimTimeline;

namespace {

// The tests step one cursor by hand. The numbers follow from two facts: a key frame's duration
// counts frames of kFrame (1/60 s), and a segment starts from the pose before it, which for key
// frame 1 is the start pose.
class AnimCursorTest : public RigTest {
 protected:
  static AnimFrameTween::Frames track(std::initializer_list<Value> frames) {
    auto list = std::make_shared<std::vector<AnimFrameInfoRef>>();
    for (const Value& f : frames) list->push_back(frame(f));
    return list;
  }
  static AnimFrameInfo start(double x = 0) {
    AnimFrameInfo f;
    f.x = x;
    return f;
  }
  std::shared_ptr<AnimFrameTween> cursor = std::make_shared<AnimFrameTween>();
};

TEST_F(AnimCursorTest, SegmentsRunFromThePreviousKeyFrameToTheNext) {
  cursor->reset(Value(nullptr),
                track({Value::map({{"x", 60}, {"duration", 2}}), Value::map({{"x", 120}, {"duration", 3}})}),
                start());
  EXPECT_FALSE(cursor->finished());
  EXPECT_DOUBLE_EQ(cursor->nextFrame(kFrame)->x, 30);  // ratio 1/2 from the start pose
  EXPECT_DOUBLE_EQ(cursor->nextFrame(kFrame)->x, 60);  // key frame 1
  EXPECT_DOUBLE_EQ(cursor->nextFrame(kFrame)->x, 80);  // ratio 1/3 towards key frame 2
  EXPECT_EQ(cursor->curFrame, 2u);
  // last is set on entering the final key frame, finished only when its time is used up, so the
  // two differ for the steps between.
  EXPECT_TRUE(cursor->last);
  EXPECT_FALSE(cursor->finished());
  cursor->nextFrame(kFrame);
  AnimFrameInfo* end = cursor->nextFrame(kFrame);
  EXPECT_DOUBLE_EQ(end->x, 120);
  EXPECT_EQ(end->duration, 1);
  EXPECT_TRUE(cursor->finished());
  // Stepping on wraps to the first key frame; finished stays set.
  EXPECT_DOUBLE_EQ(cursor->nextFrame(kFrame)->x, 90);
  // The 90 above is halfway back from 120 to 60: after the wrap, key frame 1 is approached from
  // the last pose, not from the start pose.
  EXPECT_TRUE(cursor->finished());
}

TEST_F(AnimCursorTest, TimeThatDoesNotFitIsCarriedIntoTheNextStep) {
  cursor->reset(Value(nullptr),
                track({Value::map({{"x", 60}, {"duration", 1}}), Value::map({{"x", 160}, {"duration", 10}})}),
                start());
  EXPECT_DOUBLE_EQ(cursor->nextFrame(0.05)->x, 60);  // the segment ends at once
  EXPECT_NEAR(cursor->unelapsed, 0.05 - kFrame, 1e-12);
  // The carried 0.0333 s is added to the new 0.05 s, giving 0.0833 s of key frame 2's 0.1667 s:
  // ratio 1/2, so x is 60 + 50 = 110.
  AnimFrameInfo* f = cursor->nextFrame(0.05);
  EXPECT_NEAR(cursor->mCurrentTime, 0.1 - kFrame, 1e-12);
  EXPECT_EQ(cursor->unelapsed, 0);
  EXPECT_NEAR(f->x, 110, 0.0011);
}

TEST_F(AnimCursorTest, ARestBelowATenThousandthSnapsToTheSegmentEnd) {
  cursor->reset(Value(nullptr),
                track({Value::map({{"x", 60}, {"duration", 6}}), Value::map({{"x", 0}, {"duration", 6}})}),
                start());
  // Six frames last 0.1 s. The remaining 0.00005 s is under the 0.0001 s limit, so the cursor
  // counts the segment as complete, sets the time to the full length and leaves curFrame until the
  // next step.
  EXPECT_DOUBLE_EQ(cursor->nextFrame(0.09995)->x, 60);  // 0.00005 s short of 0.1
  EXPECT_EQ(cursor->mCurrentTime, cursor->mTotalTime);
  EXPECT_EQ(cursor->curFrame, 1u);
  cursor->nextFrame(kFrame);
  EXPECT_EQ(cursor->curFrame, 2u);
}

TEST_F(AnimCursorTest, AKeyFrameOfDurationZeroCarriesTheWholeStep) {
  cursor->reset(Value(nullptr),
                track({Value::map({{"x", 60}, {"duration", 0}}), Value::map({{"x", 120}, {"duration", 2}})}),
                start());
  // A segment with no length has no pose to show: the step returns null and keeps its time in
  // unelapsed, so callers must accept null in the middle of a track.
  EXPECT_EQ(cursor->nextFrame(kFrame), nullptr);
  EXPECT_DOUBLE_EQ(cursor->unelapsed, kFrame);
  EXPECT_DOUBLE_EQ(cursor->nextFrame(kFrame)->x, 120);  // both steps' time lands in key frame 2
  EXPECT_TRUE(cursor->finished());
}

TEST_F(AnimCursorTest, ALastKeyFrameOfDurationZeroFinishesAfterTheWrap) {
  cursor->reset(Value(nullptr),
                track({Value::map({{"x", 60}, {"duration", 1}}), Value::map({{"x", 120}, {"duration", 0}})}),
                start());
  EXPECT_DOUBLE_EQ(cursor->nextFrame(kFrame)->x, 60);
  EXPECT_EQ(cursor->nextFrame(kFrame), nullptr);
  EXPECT_TRUE(cursor->last);
  // With no time to use up, the end of a zero-length last key frame is noticed only on the
  // following call, the one that wraps; a caller waiting for finished() sees key frame 1 once
  // more.
  EXPECT_FALSE(cursor->finished());
  EXPECT_NE(cursor->nextFrame(kFrame), nullptr);  // key frame 1 again
  EXPECT_TRUE(cursor->finished());
}

// A step without positive time returns before a key frame is entered, which is why curFrame and
// mTotalTime are still 0 afterwards.
TEST_F(AnimCursorTest, NoTimeOrNegativeTimeChangesNothing) {
  cursor->reset(Value(nullptr), track({Value::map({{"x", 60}})}), start());
  EXPECT_EQ(cursor->nextFrame(0), nullptr);
  EXPECT_EQ(cursor->nextFrame(-1), nullptr);
  EXPECT_EQ(cursor->curFrame, 0u);
  EXPECT_EQ(cursor->mTotalTime, 0);
  EXPECT_EQ(cursor->unelapsed, 0);
}

TEST_F(AnimCursorTest, AMirroredCursorMirrorsCopiesAndLeavesTheTrack) {
  auto frames = track({Value::map({{"rotate", 30}, {"ox", 0.2}, {"facing", 45}, {"tweenType", "none"}})});
  // The fifth argument mirrors: rotate and ox change sign and facing becomes 360 - 45 = 315. The
  // track can be shared with other cursors, so its own key frame must still read 30 and 45.
  cursor->reset(Value(nullptr), frames, AnimFrameInfo(), 0, true);
  AnimFrameInfo* f = cursor->nextFrame(kFrame);
  EXPECT_EQ(f->rotate, -30);
  EXPECT_EQ(f->ox, -0.2);
  EXPECT_EQ(f->facing, 315);
  EXPECT_EQ(frames->front()->rotate, 30);
  EXPECT_EQ(frames->front()->facing, 45);
}

TEST_F(AnimCursorTest, AKeyFrameWithoutTweeningIsHeldForItsWholeSegment) {
  cursor->reset(Value(nullptr), track({Value::map({{"x", 60}, {"duration", 4}, {"tweenType", "none"}})}),
                start());
  for (int i = 0; i < 4; ++i) {
    AnimFrameInfo* f = cursor->nextFrame(kFrame);
    EXPECT_EQ(f->x, 60);
    EXPECT_EQ(f->duration, 1);
  }
}

TEST_F(AnimCursorTest, EveryTransitionEasesTheSegment) {
  const char* const names[] = {"linear",           "easeIn",        "easeOut",        "easeInOut",
                               "easeOutIn",        "easeInBack",    "easeOutBack",    "easeInOutBack",
                               "easeOutInBack",    "easeInElastic", "easeOutElastic", "easeInOutElastic",
                               "easeOutInElastic", "easeInBounce",  "easeOutBounce",  "easeInOutBounce",
                               "easeOutInBounce"};
  for (const char* name : names) {
    auto curve = platform::Transitions::get(name);
    ASSERT_TRUE(curve) << name;
    cursor->reset(Value(nullptr), track({Value::map({{"x", 1000}, {"duration", 10}, {"transition", name}})}),
                  start());
    double passed = 0;
    for (int i = 1; i <= 10; ++i) {
      AnimFrameInfo* f = cursor->nextFrame(kFrame);
      passed += kFrame;
      double ratio = std::min(passed, cursor->mTotalTime) / cursor->mTotalTime;
      // The cursor's snap to the segment end has to be repeated here, or a sum of ten kFrames a
      // hair short of the total would give a ratio just under 1.
      if (cursor->mTotalTime - passed < 0.0001) ratio = 1;
      EXPECT_DOUBLE_EQ(f->x, tarvine::MathUtil::floor(1000 * curve(ratio), 1000)) << name << " step " << i;
    }
    EXPECT_DOUBLE_EQ(cursor->frameInfo.x, tarvine::MathUtil::floor(1000 * curve(1), 1000)) << name;
    EXPECT_NEAR(cursor->frameInfo.x, 1000, 0.0011) << name;
    EXPECT_TRUE(cursor->finished()) << name;
  }
  // A name outside the registry eases linearly.
  cursor->reset(Value(nullptr), track({Value::map({{"x", 1000}, {"duration", 4}, {"transition", "wobble"}})}),
                start());
  EXPECT_DOUBLE_EQ(cursor->nextFrame(kFrame)->x, 250);
}

TEST_F(AnimCursorTest, ResetRefusesEmptyFramesAndCleansAReusedCursor) {
  try {
    cursor->reset(Value("owner"), std::make_shared<std::vector<AnimFrameInfoRef>>(), start());
    FAIL() << "no error";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "sframes is not null!");
  }
  // The owner is stored before the frames are checked, so a refused reset still changes it; the
  // cursor then reads as finished, with no track to step through.
  EXPECT_EQ(cursor->owner, Value("owner"));
  EXPECT_TRUE(cursor->finished());
  EXPECT_THROW(cursor->reset(Value(nullptr), nullptr, start()), std::logic_error);

  cursor->reset(Value(nullptr), track({Value::map({{"x", 60}, {"duration", 1}})}), start());
  cursor->nextFrame(0.5);
  ASSERT_TRUE(cursor->finished());
  AnimFrameInfo from = start(7);
  cursor->reset(Value(1), track({Value::map({{"x", 17}, {"duration", 2}})}), from, 3, false, {}, false);
  EXPECT_FALSE(cursor->finished());
  EXPECT_FALSE(cursor->last);
  EXPECT_EQ(cursor->curFrame, 0u);
  EXPECT_EQ(cursor->unelapsed, 0);
  EXPECT_EQ(cursor->speed, 3u);
  EXPECT_FALSE(cursor->looped);
  EXPECT_EQ(cursor->currentKeyFrameInfo.x, 7);
  // NOT_SET marks that no key frame has been passed yet. The first segment runs from
  // currentKeyFrameInfo, so one frame of two gives 7 + (17 - 7) / 2 = 12.
  EXPECT_EQ(cursor->previousKeyFrameInfo.x, AnimFrameInfo::NOT_SET);
  EXPECT_DOUBLE_EQ(cursor->nextFrame(kFrame)->x, 12);
}

TEST_F(AnimCursorTest, CallbackCopyAndDestroy) {
  std::vector<std::shared_ptr<AnimFrameTween>> done;
  auto frames = track({Value::map({{"x", 60}, {"duration", 2}})});
  cursor->reset(Value(nullptr), frames, start(), 0, false,
                AnimFrameTween::Completion::function(
                    [&](const std::shared_ptr<AnimFrameTween>& c) { done.push_back(c); }));
  cursor->nextFrame(kFrame);
  auto copy = std::make_shared<AnimFrameTween>();
  // copyFrom shares the track but takes over the position by value: from one frame of two, the
  // copy and the original each reach 60 by a step of their own.
  copy->copyFrom(cursor.get());
  EXPECT_EQ(copy->frames, frames);
  EXPECT_DOUBLE_EQ(copy->nextFrame(kFrame)->x, 60);
  EXPECT_DOUBLE_EQ(cursor->nextFrame(kFrame)->x, 60);
  // Reaching the end does not run the completion by itself: both cursors are finished here, and
  // the single entry in done comes from this call.
  cursor->callback();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0], cursor);
  EXPECT_THROW(copy->copyFrom(nullptr), tarvine::NullReferenceError);
  cursor->destroy();
  EXPECT_EQ(cursor->frames, nullptr);
  // destroy() lets go of the completion as well as the track, so a late callback() does nothing.
  cursor->callback();
  EXPECT_EQ(done.size(), 1u);
}

TEST_F(AnimCursorTest, TweenFrameInterpolatesOutsideACursor) {
  AnimFrameInfo a = start(0), b = start(100);
  b.transition = "easeIn";
  // The curve is taken from the later frame: easeIn cubes the ratio, 100 * 0.5^3 = 12.5.
  EXPECT_DOUBLE_EQ(AnimFrameTween::tweenFrame(a, b, 0.5)->x, 12.5);
  b.tweenType = "none";
  // Here "none" leaves the earlier frame's value in place, 0, unlike a cursor, which shows the key
  // frame being entered.
  EXPECT_DOUBLE_EQ(AnimFrameTween::tweenFrame(a, b, 0.5)->x, 0);
}

// ---------------------------------------------------------------- timelines

class AnimTimelineTest : public RigTest {
 protected:
  // AnimTimeline::random is static, so a replaced source would leak into later tests unless it is
  // put back.
  void TearDown() override {
    AnimTimeline::random = saved;
    RigTest::TearDown();
  }
  // Replays the given numbers in a circle; the position lives inside the lambda. The list must not
  // be empty, as its size is the divisor of the modulo.
  void randoms(std::vector<double> values) {
    AnimTimeline::random = [values, i = size_t(0)]() mutable { return values[i++ % values.size()]; };
  }
  std::function<double()> saved = AnimTimeline::random;
  std::shared_ptr<AnimTimeline> timeline = std::make_shared<AnimTimeline>();
};

TEST_F(AnimTimelineTest, LoopedEmbedsAreTakenInOrderAndStartOver) {
  Value embeds =
      Value::array({Value::map({{"a", Value::array({0, 0})}}), Value::map({{"b", Value::array({1, 1})}}),
                    Value::map({{"c", Value::array({2, 2})}})});
  // An embed maps an action id to a least and a greatest delay. Equal bounds make the delay
  // certain, whatever random gives.
  timeline->reset(tarvine::Text("looped"), embeds);
  std::vector<std::string> ids;
  for (int i = 0; i < 5; ++i) ids.push_back(*timeline->generateEmbed().second);
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c", "a", "b"}));
  timeline->reset(tarvine::Text("looped"), Value::array({Value::map({{"x", Value::array({2, 2})}})}));
  EXPECT_EQ(timeline->generateEmbed(), AnimTimeline::Embed(2, tarvine::Text("x")));
  timeline->reset(tarvine::Text("looped"), Value::array({Value::map()}));
  EXPECT_EQ(timeline->generateEmbed(), AnimTimeline::Embed(0, std::nullopt));
}

TEST_F(AnimTimelineTest, RandomEmbedsAndDelaysRoundHalvesUpward) {
  Value embeds =
      Value::array({Value::map({{"a", Value::array({0, 0})}}), Value::map({{"b", Value::array({1, 3})}}),
                    Value::map({{"c", Value::array({0, 0})}})});
  timeline->reset(tarvine::Text("random"), embeds);
  struct Case {
    double pick, delay;
    const char* id;
    uint32_t n;
  };
  const Case cases[] = {
      {0.2, 0, "a", 0}, {0.25, 0.2, "b", 1}, {0.5, 0.25, "b", 2}, {0.74, 0.75, "b", 3}, {0.75, 0, "c", 0}};
  for (const auto& c : cases) {
    // The first number picks the embed, the second the delay. The pick is scaled by the last index
    // and rounded: 0.25 * 2 = 0.5 goes up to "b", 0.74 * 2 = 1.48 stays there, 0.75 * 2 = 1.5 goes
    // up to "c". The delay of "b" runs from 1 to 3 the same way: 1 + 0.25 * 2 = 1.5 becomes 2.
    randoms({c.pick, c.delay});
    EXPECT_EQ(timeline->generateEmbed(), AnimTimeline::Embed(c.n, tarvine::Text(c.id)))
        << c.pick << " " << c.delay;
  }
  randoms({0.6});
  timeline->reset(tarvine::Text("random"),
                  Value::array({Value::map({{"a", Value::array({0, 0})}}), Value::map()}));
  // 0.6 * 1 rounds to index 1, the empty map. In random mode it gives delay 1, where looped mode
  // gives 0.
  EXPECT_EQ(timeline->generateEmbed(), AnimTimeline::Embed(1, std::nullopt));
  for (const char* type : {"other", ""}) {
    timeline->reset(tarvine::Text(type), embeds);
    EXPECT_EQ(timeline->generateEmbed(), AnimTimeline::Embed(0, std::nullopt));
  }
  timeline->reset(tarvine::Text("looped"), Value(nullptr));
  EXPECT_EQ(timeline->generateEmbed(), AnimTimeline::Embed(0, std::nullopt));
}

TEST_F(AnimTimelineTest, ADelayedCallFiresOnceWhenItsDelayHasPassed) {
  std::vector<platform::ValueList> calls;
  auto record = AnimTimeline::Call::function([&](const platform::ValueList& a) { calls.push_back(a); });
  timeline->reset(std::nullopt, Value(nullptr));
  timeline->delayedCall(1.0, record, {Value("run"), Value(2)}, Value("data"));
  EXPECT_EQ(timeline->data(), Value("data"));
  timeline->update(0.5);
  EXPECT_TRUE(calls.empty());
  timeline->update(0.5);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (platform::ValueList{Value("run"), Value(2)}));
  timeline->update(5);
  EXPECT_EQ(calls.size(), 1u);

  timeline->delayedCall(0, record, {});
  timeline->update(0);  // a delay of 0 fires on the next update whatever its time
  EXPECT_EQ(calls.size(), 2u);

  timeline->delayedCall(0, record, {});
  timeline->setFinality(true);
  // A final timeline holds its call back: the update neither fires it nor drops it.
  timeline->update(1);
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_TRUE(timeline->hasPendingCall());
}

TEST_F(AnimTimelineTest, ACallScheduledByTheFiredCallStaysPending) {
  int runs = 0;
  AnimTimeline::Call again;
  again = AnimTimeline::Call::function([&](const platform::ValueList&) {
    ++runs;
    if (runs < 3) timeline->delayedCall(0, again, {});
  });
  timeline->reset(std::nullopt, Value(nullptr));
  timeline->delayedCall(0, again, {});
  timeline->update(kFrame);
  // Even with delay 0, a call scheduled while firing waits for the next update, which keeps one
  // update from looping on. The pending slot must be emptied before the call runs, or the new call
  // would be lost with the old.
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(timeline->hasPendingCall());
  timeline->update(kFrame);
  timeline->update(kFrame);
  timeline->update(kFrame);
  EXPECT_EQ(runs, 3);
  EXPECT_FALSE(timeline->hasPendingCall());
}

TEST_F(AnimTimelineTest, ATypedRunFiresOnceWithItsTimelineAndReplacesAValueCall) {
  struct Fired {
    tarvine::AnimTimelineRef on;
    tarvine::AnimInfoRef anim;
    uint32_t speed;
    Value eventType;
  };
  std::vector<Fired> fired;
  int valueCalls = 0;
  auto run =
      AnimTimeline::RunCall::function([&](const tarvine::AnimTimelineRef& t, const AnimTimeline::Run& r) {
        fired.push_back({t, r.anim, r.speed, r.eventType});
      });
  auto anim = std::make_shared<tarvine::AnimInfo>();
  timeline->reset(std::nullopt, Value(nullptr));
  timeline->delayedCall(0, AnimTimeline::Call::function([&](const platform::ValueList&) { ++valueCalls; }),
                        {});
  // A timeline has one pending slot for both kinds of call; the run set here overwrites the value
  // call set just before, which therefore never fires.
  timeline->delayedRun(0.5, run, {anim, 3, Value(nullptr), Value("animComplete")}, Value(anim));
  EXPECT_EQ(timeline->data().as<tarvine::AnimInfo>(), anim);
  timeline->update(0.25);
  EXPECT_TRUE(fired.empty());
  timeline->update(0.25);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].on, timeline);
  EXPECT_EQ(fired[0].anim, anim);
  EXPECT_EQ(fired[0].speed, 3u);
  EXPECT_EQ(fired[0].eventType, Value("animComplete"));
  EXPECT_EQ(valueCalls, 0);  // the run took the value call's place
  EXPECT_FALSE(timeline->hasPendingCall());
  timeline->update(1);
  EXPECT_EQ(fired.size(), 1u);

  // A dropped run neither fires nor keeps its action.
  timeline->delayedRun(0, run, {anim, 1, Value(nullptr), Value(nullptr)}, Value(nullptr));
  EXPECT_TRUE(timeline->hasPendingCall());
  timeline->cancelCall();
  EXPECT_FALSE(timeline->hasPendingCall());
  timeline->update(1);
  EXPECT_EQ(fired.size(), 1u);
  // fired holds its own references to anim and must be emptied first. The timeline's data held one
  // too until the second delayedRun replaced it with null.
  fired.clear();
  EXPECT_EQ(anim.use_count(), 1);  // the timeline keeps nothing of it
}

TEST_F(AnimTimelineTest, ResetCleansAPooledTimeline) {
  auto main = std::make_shared<AnimTimeline>();
  // Taken by reference to check that reset empties the list in place: whoever holds the list must
  // still see the live one afterwards.
  auto& subs = main->subTimelines();
  subs.push_back(timeline);
  timeline->reset(tarvine::Text("random"), Value::array(), main);
  EXPECT_EQ(timeline->mainTimeline(), main);
  timeline->setFinality(true);
  timeline->setData(Value(1));
  timeline->delayedCall(3, AnimTimeline::Call::function([](const platform::ValueList&) {}), {});
  main->reset(tarvine::Text("looped"), Value::array());
  EXPECT_TRUE(main->subTimelines().empty());
  EXPECT_EQ(&main->subTimelines(), &subs);  // the same list for the timeline's whole life
  timeline->reset(tarvine::Text("looped"), Value::array());
  EXPECT_EQ(timeline->mainTimeline(), nullptr);
  EXPECT_FALSE(timeline->finality());
  EXPECT_TRUE(timeline->data().isNull());
  EXPECT_FALSE(timeline->hasPendingCall());
}

}  // namespace
