#pragma once
// One playback of a Sound. Its position (ms) follows the main run loop's
// clock, and "soundComplete" is dispatched on that clock when the last pass
// ends, so playback is timed the same with or without a device (and under
// the manual clock of tests and exports). When the output takes sound, the
// channel also holds a voice in the audio mixer, given the channel's
// transform, and removes it when it stops, completes or is destroyed.

#include <memory>

#include "platform/core/EventDispatcher.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/AudioMixer.h"
#include "platform/runtime/AudioSource.h"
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
  // The transform given at play (volume and pan of the channel's voice).
  const SoundTransform soundTransform;
  // The channel's voice in the mixer (0 when it has none).
  AudioMixer::VoiceId voiceId() const { return voiceId_; }

 private:
  friend class Sound;
  // Starts the clock and, given a source and a mixer, the voice.
  void begin(std::unique_ptr<AudioSource> source, std::shared_ptr<AudioMixer> mixer);
  void complete();
  void releaseVoice();

  double length_;
  double start_;
  int loops_;
  double startedAt_ = 0;
  double stoppedPosition_ = 0;
  bool playing_ = false;
  RunLoop::Id timer_ = 0;
  std::shared_ptr<AudioMixer> mixer_;
  AudioMixer::VoiceId voiceId_ = 0;
};

}  // namespace platform
