#include "engine/player/StepEngineState.h"

#include <string>

namespace tarvine {

namespace {

using Phase = StepEngineState::Phase;

}  // namespace

StepEngineState::IllegalTransition::IllegalTransition(Phase from, Phase to)
    : std::logic_error(std::string("step engine: no transition from ") + StepEngineState::name(from) +
                       " to " + StepEngineState::name(to)) {}

const char* StepEngineState::name(Phase phase) {
  switch (phase) {
    case Phase::Stopped:
      return "Stopped";
    case Phase::RunningStep:
      return "RunningStep";
    case Phase::WaitingStepEnd:
      return "WaitingStepEnd";
    case Phase::Ended:
      return "Ended";
    case Phase::Paused:
      return "Paused";
  }
  return "?";
}

bool StepEngineState::allowed(Phase from, Phase to) {
  switch (to) {
    // Any phase may stop, pause, or start playing a step.
    case Phase::Stopped:
    case Phase::Paused:
    case Phase::RunningStep:
      return true;
    // Only a step that runs finishes its statements.
    case Phase::WaitingStepEnd:
      return from == Phase::RunningStep || from == Phase::WaitingStepEnd;
    // Only play ends by itself.
    case Phase::Ended:
      return from == Phase::RunningStep || from == Phase::WaitingStepEnd || from == Phase::Ended;
  }
  return false;
}

void StepEngineState::to(Phase next) {
  if (!allowed(phase_, next)) throw IllegalTransition(phase_, next);
  phase_ = next;
}

void StepEngineState::pause(bool wasPlaying, bool preview) {
  interrupted_ = Interrupted{wasPlaying, preview};
  to(Phase::Paused);
}

}  // namespace tarvine
