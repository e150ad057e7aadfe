#pragma once
// One frame of film: how many seconds it advances the film and what drives
// it, the scene graph's clock (the player's own frames, skipped while it is
// paused or recorded) or a recorder's fixed step (taken whatever the player
// does). Player::stepFrame is the one frame path for both.

#include "engine/player/FilmFrameRate.h"

namespace tarvine {

class FrameStep {
 public:
  enum class Source { Clock, Recorder };

  static FrameStep clock(double seconds) { return FrameStep(seconds, Source::Clock); }
  static FrameStep recorded(double seconds = FilmFrameRate::kTickSeconds) {
    return FrameStep(seconds, Source::Recorder);
  }

  double seconds() const { return seconds_; }
  Source source() const { return source_; }
  bool isRecorded() const { return source_ == Source::Recorder; }

 private:
  FrameStep(double seconds, Source source) : seconds_(seconds), source_(source) {}

  double seconds_;
  Source source_;
};

}  // namespace tarvine
