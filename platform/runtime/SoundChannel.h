#pragma once
// One playback of a Sound. Its position (ms) follows the main run loop's
// clock; "soundComplete" is dispatched when the last pass ends. Output goes
// to the null device: playback is timed but silent.

#include <memory>

#include "platform/core/EventDispatcher.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/SoundTransform.h"

namespace platform {

class SoundChannel : public EventDispatcher {
  PLATFORM_OBJECT(SoundChannel)
 public:
  static constexpr const char* SOUND_COMPLETE = "soundComplete";

  // Playback of a sound of `length` ms from `startTime`, repeated `loops`
  // more times from `startTime`. Started by Sound::play.
  SoundChannel(double length, double startTime, int loops, SoundTransform transform);
  ~SoundChannel() override;

  double position() const;
  void stop();
  bool isPlaying() const { return playing_; }
  SoundTransform soundTransform;

 private:
  friend class Sound;
  void begin();
  void complete();

  double length_;
  double start_;
  int loops_;
  double startedAt_ = 0;
  double stoppedPosition_ = 0;
  bool playing_ = false;
  RunLoop::Id timer_ = 0;
};

}  // namespace platform
