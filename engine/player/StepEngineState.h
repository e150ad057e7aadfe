#pragma once
// Where the player's step engine is, as one named phase, with every change
// of phase made by one transition function that refuses the changes the
// engine never makes.
//
//   Stopped        no step sequence runs; frames still update and draw the
//                  film root (the start, gotoAndStop, doStop from outside)
//   RunningStep    a step was entered while playing and its statements run
//   WaitingStepEnd its statements have run; the step ends with the actions
//                  and timed moves they started, or with its length
//   Ended          the target step ended and play stopped by itself
//   Paused         pause(): stopped and frozen (no frame phases) until
//                  resume() or a play control
//
// Playing (film time runs, postUpdate runs) is RunningStep or
// WaitingStepEnd. pause() also remembers whether play ran and whether it
// was a preview, for resume(). A change the table does not allow throws
// IllegalTransition: it names a fault of the engine, not of a film.

#include <cstdint>
#include <stdexcept>

namespace tarvine {

class StepEngineState {
 public:
  enum class Phase : uint8_t { Stopped, RunningStep, WaitingStepEnd, Ended, Paused };

  class IllegalTransition : public std::logic_error {
   public:
    IllegalTransition(Phase from, Phase to);
  };

  Phase phase() const { return phase_; }
  bool isPlaying() const { return phase_ == Phase::RunningStep || phase_ == Phase::WaitingStepEnd; }
  bool isStopped() const { return !isPlaying(); }
  bool isFrozen() const { return phase_ == Phase::Paused; }

  // The one transition function; a change to the same phase is allowed
  // wherever the phase itself may be entered.
  void to(Phase next);
  static bool allowed(Phase from, Phase to);
  static const char* name(Phase phase);

  // What pause() found, for resume(): whether play ran, and as a preview.
  struct Interrupted {
    bool playing = false;
    bool preview = false;
  };
  // Enters Paused, remembering whether play ran when it was called (a
  // second pause remembers a stopped player) and whether it was a preview.
  void pause(bool wasPlaying, bool preview);
  const Interrupted& interrupted() const { return interrupted_; }

 private:
  Phase phase_ = Phase::Stopped;
  Interrupted interrupted_;
};

}  // namespace tarvine
