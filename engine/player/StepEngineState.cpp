/*
 * Decides which phase follows each event by looking it up in a constant table of 7 phases by 12
 * events. on() is the one method here that changes phase_; next() and isPlaying(Phase) only answer
 * questions about the phases they are given. Resume leads from Paused to Stopped, not back to a
 * playing phase, so the table alone does not restore play: what ran before the pause is kept
 * apart, in interrupted().
 */
#include "engine/player/StepEngineState.h"

#include <array>
#include <cstddef>

namespace tarvine {

namespace {

using Phase = StepEngineState::Phase;
using Event = StepEngineState::Event;

constexpr Phase S = Phase::Stopped;
constexpr Phase R = Phase::RunningStep;
constexpr Phase A = Phase::RunningStepActionEnded;
constexpr Phase W = Phase::WaitingStepEnd;
constexpr Phase O = Phase::StepOver;
constexpr Phase E = Phase::Ended;
constexpr Phase P = Phase::Paused;

using Row = std::array<Phase, StepEngineState::kEventCount>;

// Rows by phase, columns by event:
//   Play  StatementsRun[StageIdle]  ActionEnded[StageIdle]  LengthPassed
//   NextStep  TargetReached  Stop  Show  Pause  Resume
// An event that means nothing in a phase leaves it.
constexpr std::array<Row, StepEngineState::kPhaseCount> kTable = {{
    /* Stopped        */ {R, S, S, S, S, S, S, S, S, S, P, S},
    /* RunningStep    */ {R, W, W, A, A, R, R, R, S, S, P, R},
    /* ...ActionEnded */ {R, W, O, A, A, A, A, A, S, S, P, A},
    /* WaitingStepEnd */ {R, W, W, W, O, O, W, W, S, S, P, W},
    /* StepOver       */ {R, O, O, O, O, O, R, E, S, S, P, O},
    /* Ended          */ {R, E, E, E, E, E, E, E, E, S, P, E},
    /* Paused         */ {R, P, P, P, P, P, P, P, P, S, P, S},
}};

}  // namespace

bool StepEngineState::isPlaying(Phase phase) {
  return phase == Phase::RunningStep || phase == Phase::RunningStepActionEnded || phase == Phase::WaitingStepEnd ||
         phase == Phase::StepOver;
}

// The enum values are the row and column indexes, so reordering either enum without the table
// changes its meaning. From RunningStep, ActionEnded gives RunningStepActionEnded, and
// StatementsRunStageIdle then gives StepOver. StatementsRunStageIdle straight from RunningStep
// gives WaitingStepEnd instead, which LengthPassed turns into StepOver.
Phase StepEngineState::next(Phase from, Event event) {
  return kTable[static_cast<std::size_t>(from)][static_cast<std::size_t>(event)];
}

// The phase left is returned because phase_ is already overwritten by then; a caller can compare
// the two to see whether anything changed.
Phase StepEngineState::on(Event event) {
  const Phase left = phase_;
  phase_ = next(phase_, event);
  return left;
}

const char* StepEngineState::name(Phase phase) {
  switch (phase) {
    case Phase::Stopped:
      return "Stopped";
    case Phase::RunningStep:
      return "RunningStep";
    case Phase::RunningStepActionEnded:
      return "RunningStepActionEnded";
    case Phase::WaitingStepEnd:
      return "WaitingStepEnd";
    case Phase::StepOver:
      return "StepOver";
    case Phase::Ended:
      return "Ended";
    case Phase::Paused:
      return "Paused";
  }
  // Reached only by a value that is none of the enumerators.
  return "?";
}

const char* StepEngineState::name(Event event) {
  switch (event) {
    case Event::Play:
      return "Play";
    case Event::StatementsRun:
      return "StatementsRun";
    case Event::StatementsRunStageIdle:
      return "StatementsRunStageIdle";
    case Event::ActionEnded:
      return "ActionEnded";
    case Event::ActionEndedStageIdle:
      return "ActionEndedStageIdle";
    case Event::LengthPassed:
      return "LengthPassed";
    case Event::NextStep:
      return "NextStep";
    case Event::TargetReached:
      return "TargetReached";
    case Event::Stop:
      return "Stop";
    case Event::Show:
      return "Show";
    case Event::Pause:
      return "Pause";
    case Event::Resume:
      return "Resume";
  }
  return "?";
}

}  // namespace tarvine
