#pragma once
// Mixes the playing voices into interleaved stereo 16-bit frames at kRate.
// A voice reads its AudioSource from the source's start to its end, then
// `loops` more passes after rewinding it, scaled by its transform's volume
// and pan (a balance: pan -1 keeps only the left side, +1 only the right).
// Sums beyond the 16-bit range are clipped. A volume above kMaxGain mixes as
// kMaxGain (any sample but 0 then clips), so gains stay finite floats.
//
// Thread-safe: the main thread adds and removes voices while the output's
// thread calls mix(); one mutex guards the voice table and is held for one
// mix() call. mix() never calls out of the mixer (other than into the
// sources) and never frees: a voice that ran out stays in the table, silent,
// until the main thread removes it (the channel's completion is decided on
// the run-loop clock), and a removed voice is destroyed outside the lock.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/runtime/AudioSource.h"
#include "platform/runtime/SoundTransform.h"

namespace platform {

class AudioMixer {
 public:
  using VoiceId = uint64_t;
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;
  // The largest gain a side takes: one step of a 16-bit sample reaches the clip.
  static constexpr double kMaxGain = 32768;

  // Returns 0 (no voice) for a null source.
  VoiceId add(std::unique_ptr<AudioSource> source, int loops, const SoundTransform& transform);
  void remove(VoiceId id);

  size_t voiceCount() const;
  bool hasVoice(VoiceId id) const;
  // True until the voice's last pass ran out.
  bool isSounding(VoiceId id) const;

  // Writes `frames` stereo frames (2 * frames samples) and moves every voice on.
  void mix(int16_t* out, size_t frames);

 private:
  struct Voice {
    VoiceId id;
    std::unique_ptr<AudioSource> source;
    int loopsLeft;
    float left;
    float right;
    size_t passFrames;  // read in the current pass
    bool ended;
  };
  static void render(Voice& v, float* acc, size_t frames);

  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  VoiceId nextId_ = 1;
};

}  // namespace platform
