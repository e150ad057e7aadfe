// The step engine's phases and the one transition function that changes them.

#include <gtest/gtest.h>

#include "engine/player/StepEngineState.h"

namespace tarvine {
namespace {

using Phase = StepEngineState::Phase;

// A state brought to a phase through allowed changes.
StepEngineState at(Phase phase) {
  StepEngineState s;
  if (phase == Phase::WaitingStepEnd || phase == Phase::Ended) s.to(Phase::RunningStep);
  s.to(phase);
  return s;
}

TEST(StepEngineState, OnlyTheChangesTheEngineMakesAreAllowed) {
  const Phase all[] = {Phase::Stopped, Phase::RunningStep, Phase::WaitingStepEnd, Phase::Ended,
                       Phase::Paused};
  struct Refused {
    Phase from, to;
  };
  // A step's statements finish only while it runs, and play ends by itself
  // only while it plays.
  const Refused refused[] = {
      {Phase::Stopped, Phase::WaitingStepEnd}, {Phase::Ended, Phase::WaitingStepEnd},
      {Phase::Paused, Phase::WaitingStepEnd},  {Phase::Stopped, Phase::Ended},
      {Phase::Paused, Phase::Ended},
  };
  for (Phase from : all)
    for (Phase to : all) {
      bool expected = true;
      for (const auto& r : refused) expected &= !(r.from == from && r.to == to);
      SCOPED_TRACE(std::string(StepEngineState::name(from)) + " -> " + StepEngineState::name(to));
      EXPECT_EQ(StepEngineState::allowed(from, to), expected);
      StepEngineState s = at(from);
      if (expected) {
        s.to(to);
        EXPECT_EQ(s.phase(), to);
      } else {
        EXPECT_THROW(s.to(to), StepEngineState::IllegalTransition);
        EXPECT_EQ(s.phase(), from) << "a refused change leaves the phase";
      }
    }
}

TEST(StepEngineState, PlayingFrozenAndWhatAPauseInterrupted) {
  struct Row {
    Phase phase;
    bool playing, frozen;
  };
  for (const Row& r : {Row{Phase::Stopped, false, false}, Row{Phase::RunningStep, true, false},
                       Row{Phase::WaitingStepEnd, true, false}, Row{Phase::Ended, false, false},
                       Row{Phase::Paused, false, true}}) {
    StepEngineState s = at(r.phase);
    EXPECT_EQ(s.isPlaying(), r.playing) << StepEngineState::name(r.phase);
    EXPECT_EQ(s.isStopped(), !r.playing) << StepEngineState::name(r.phase);
    EXPECT_EQ(s.isFrozen(), r.frozen) << StepEngineState::name(r.phase);
  }
  StepEngineState s = at(Phase::WaitingStepEnd);
  s.pause(s.isPlaying(), true);
  EXPECT_EQ(s.phase(), Phase::Paused);
  EXPECT_TRUE(s.interrupted().playing);
  EXPECT_TRUE(s.interrupted().preview);
  // A second pause finds play stopped.
  s.pause(s.isPlaying(), false);
  EXPECT_FALSE(s.interrupted().playing);
  EXPECT_FALSE(s.interrupted().preview);
}

}  // namespace
}  // namespace tarvine
