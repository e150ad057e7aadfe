// The step engine's phases and its table of (phase, event) -> phase.

#include <gtest/gtest.h>

#include <string>

#include "engine/player/StepEngineState.h"

namespace tarvine {
namespace {

using Phase = StepEngineState::Phase;
using Event = StepEngineState::Event;

// Shorthands of the table below.
constexpr Phase S = Phase::Stopped;
constexpr Phase R = Phase::RunningStep;
constexpr Phase A = Phase::RunningStepActionEnded;
constexpr Phase W = Phase::WaitingStepEnd;
constexpr Phase O = Phase::StepOver;
constexpr Phase E = Phase::Ended;
constexpr Phase P = Phase::Paused;

constexpr Phase kPhases[] = {S, R, A, W, O, E, P};
constexpr Event kEvents[] = {Event::Play,         Event::StatementsRun, Event::StatementsRunStageIdle,
                             Event::ActionEnded,  Event::ActionEndedStageIdle,
                             Event::LengthPassed, Event::NextStep,      Event::TargetReached,
                             Event::Stop,         Event::Show,          Event::Pause,
                             Event::Resume};

// Every cell, written out by what the engine does (a row per phase, the
// columns in the order of kEvents).
struct Row {
  Phase from;
  Phase to[StepEngineState::kEventCount];
};
const Row kExpected[] = {
    //    Play SR SRi AE AEi LP Next Target Stop Show Pause Resume
    {S, {R, S, S, S, S, S, S, S, S, S, P, S}},  // ends and lengths of a stopped film mean nothing
    {R, {R, W, W, A, A, R, R, R, S, S, P, R}},  // an early end is kept for when the statements have run
    {A, {R, W, O, A, A, A, A, A, S, S, P, A}},  // ...and ends the step then if nothing plays
    {W, {R, W, W, W, O, O, W, W, S, S, P, W}},  // the last end or the length ends the step
    {O, {R, O, O, O, O, O, R, E, S, S, P, O}},  // the next step follows, or play ends at the target
    {E, {R, E, E, E, E, E, E, E, E, S, P, E}},
    {P, {R, P, P, P, P, P, P, P, P, S, P, S}},  // only resume, a shown step or play unfreeze
};

TEST(StepEngineState, TheTableSaysWhereEachEventLeadsFromEachPhase) {
  static_assert(sizeof(kPhases) / sizeof(kPhases[0]) == StepEngineState::kPhaseCount);
  static_assert(sizeof(kEvents) / sizeof(kEvents[0]) == StepEngineState::kEventCount);
  ASSERT_EQ(std::size(kExpected), std::size(kPhases));
  for (const Row& row : kExpected)
    for (int e = 0; e < StepEngineState::kEventCount; ++e) {
      const Event event = kEvents[e];
      SCOPED_TRACE(std::string(StepEngineState::name(row.from)) + " + " + StepEngineState::name(event));
      EXPECT_EQ(StepEngineState::next(row.from, event), row.to[e]);
    }
}

// A state brought to a phase through the table.
StepEngineState at(Phase phase) {
  StepEngineState s;
  const std::vector<Event> path = [&]() -> std::vector<Event> {
    switch (phase) {
      case S:
        return {};
      case R:
        return {Event::Play};
      case A:
        return {Event::Play, Event::ActionEnded};
      case W:
        return {Event::Play, Event::StatementsRun};
      case O:
        return {Event::Play, Event::StatementsRun, Event::LengthPassed};
      case E:
        return {Event::Play, Event::StatementsRun, Event::LengthPassed, Event::TargetReached};
      case P:
        return {Event::Pause};
    }
    return {};
  }();
  for (Event e : path) s.on(e);
  EXPECT_EQ(s.phase(), phase);
  return s;
}

TEST(StepEngineState, MovingAlongTheTableAnswersThePhaseLeft) {
  for (Phase from : kPhases)
    for (Event event : kEvents) {
      StepEngineState s = at(from);
      EXPECT_EQ(s.on(event), from);
      EXPECT_EQ(s.phase(), StepEngineState::next(from, event));
    }
}

TEST(StepEngineState, PlayingFrozenAndWhatAPauseInterrupted) {
  struct Expect {
    Phase phase;
    bool playing, frozen;
  };
  for (const Expect& r : {Expect{S, false, false}, Expect{R, true, false}, Expect{A, true, false},
                          Expect{W, true, false}, Expect{O, true, false}, Expect{E, false, false},
                          Expect{P, false, true}}) {
    StepEngineState s = at(r.phase);
    EXPECT_EQ(s.isPlaying(), r.playing) << StepEngineState::name(r.phase);
    EXPECT_EQ(StepEngineState::isPlaying(r.phase), r.playing) << StepEngineState::name(r.phase);
    EXPECT_EQ(s.isStopped(), !r.playing) << StepEngineState::name(r.phase);
    EXPECT_EQ(s.isFrozen(), r.frozen) << StepEngineState::name(r.phase);
  }
  StepEngineState s = at(W);
  s.interrupt(s.isPlaying(), true);
  s.on(Event::Pause);
  EXPECT_EQ(s.phase(), P);
  EXPECT_TRUE(s.interrupted().playing);
  EXPECT_TRUE(s.interrupted().preview);
  // A second pause finds play stopped.
  s.interrupt(s.isPlaying(), false);
  s.on(Event::Pause);
  EXPECT_FALSE(s.interrupted().playing);
  EXPECT_FALSE(s.interrupted().preview);
}

TEST(StepEngineState, EveryPhaseAndEventHasAName) {
  for (Phase p : kPhases) EXPECT_STRNE(StepEngineState::name(p), "?");
  for (Event e : kEvents) EXPECT_STRNE(StepEngineState::name(e), "?");
}

}  // namespace
}  // namespace tarvine
