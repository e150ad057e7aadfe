#pragma once
// Where the player's step engine is, as one named phase, and what each
// named event makes of it: one table of (phase, event) -> phase. A phase
// changes only through that table.
//
// Phases:
//   Stopped         no step sequence runs; frames still update and draw the
//                   film root (the start, gotoAndStop, doStop from outside)
//   RunningStep     a step was entered while playing and its statements run
//   RunningStepActionEnded
//                   its statements still run, and an action or timed move
//                   they started has ended already
//   WaitingStepEnd  its statements have run; the step ends with the actions
//                   and timed moves they started, or with its length
//   StepOver        the step has ended; the engine goes on to the next step
//                   or, at the target step, ends (never rested in)
//   Ended           the target step ended and play stopped by itself
//   Paused          pause(): stopped and frozen (no frame phases) until
//                   resume() or a play control
//
// Events (the "StageIdle" forms say that nothing on the film root plays
// any more when they happen):
//   Play            a play control or the next step enters a step
//   StatementsRun[StageIdle]  the entered step's statements have run
//   ActionEnded[StageIdle]    an action or timed move reported its end
//   LengthPassed    the step's length of film time has passed with nothing
//                   left to await (at once for a step of length 0)
//   NextStep        the step over has been announced: the next one follows
//   TargetReached   the step that ended was the target: play ends
//   Stop            doStop(): a playing engine stops
//   Show            gotoAndStop(): a step is shown still, from any phase
//   Pause, Resume   pause() and resume()
//
// Playing (film time runs, postUpdate runs) is RunningStep,
// RunningStepActionEnded, WaitingStepEnd or StepOver. pause() also
// remembers whether play ran and whether it was a preview, for resume().

#include <cstdint>

namespace tarvine {

class StepEngineState {
 public:
  enum class Phase : uint8_t {
    Stopped,
    RunningStep,
    RunningStepActionEnded,
    WaitingStepEnd,
    StepOver,
    Ended,
    Paused,
  };
  static constexpr int kPhaseCount = 7;

  enum class Event : uint8_t {
    Play,
    StatementsRun,
    StatementsRunStageIdle,
    ActionEnded,
    ActionEndedStageIdle,
    LengthPassed,
    NextStep,
    TargetReached,
    Stop,
    Show,
    Pause,
    Resume,
  };
  static constexpr int kEventCount = 12;

  Phase phase() const { return phase_; }
  bool isPlaying() const { return isPlaying(phase_); }
  bool isStopped() const { return !isPlaying(); }
  bool isFrozen() const { return phase_ == Phase::Paused; }
  static bool isPlaying(Phase phase);

  // The table: the phase an event leads to from a phase (the same phase
  // where the event means nothing there).
  static Phase next(Phase from, Event event);
  // Moves along the table; answers the phase left.
  Phase on(Event event);

  static const char* name(Phase phase);
  static const char* name(Event event);

  // What pause() found, for resume(): whether play ran, and as a preview.
  struct Interrupted {
    bool playing = false;
    bool preview = false;
  };
  // Remembers, as a pause is taken, whether play ran (a second pause
  // remembers a stopped player) and whether it was a preview.
  void interrupt(bool wasPlaying, bool preview) { interrupted_ = Interrupted{wasPlaying, preview}; }
  const Interrupted& interrupted() const { return interrupted_; }

 private:
  Phase phase_ = Phase::Stopped;
  Interrupted interrupted_;
};

}  // namespace tarvine
