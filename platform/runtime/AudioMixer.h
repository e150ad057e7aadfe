#pragma once
// Mixes the playing voices into interleaved stereo 16-bit frames at
// PcmData::kRate. A voice plays shared decoded samples from a start frame to
// their end, then `loops` more passes from the start frame, scaled by its
// transform's volume and pan (a balance: pan -1 keeps only the left side,
// +1 only the right). Sums beyond the 16-bit range are clipped.
//
// Thread-safe: the main thread adds and removes voices while the output's
// thread calls mix(); one mutex guards the voice table and is held for one
// mix() call. mix() never calls out of the mixer and never frees samples: a
// voice that ran out stays in the table, silent, until the main thread
// removes it (the channel's completion is decided on the run-loop clock).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/runtime/PcmData.h"
#include "platform/runtime/SoundTransform.h"

namespace platform {

class AudioMixer {
 public:
  using VoiceId = uint64_t;
  static constexpr int kChannels = 2;

  // Returns 0 (no voice) for empty samples or a start at or past their end.
  VoiceId add(std::shared_ptr<const PcmData> pcm, size_t startFrame, int loops, const SoundTransform& transform);
  void remove(VoiceId id);

  size_t voiceCount() const;
  bool hasVoice(VoiceId id) const;
  // True while the voice has samples left to play.
  bool isSounding(VoiceId id) const;

  // Writes `frames` stereo frames (2 * frames samples) and moves every voice on.
  void mix(int16_t* out, size_t frames);

 private:
  struct Voice {
    VoiceId id;
    std::shared_ptr<const PcmData> pcm;
    size_t start;
    size_t next;
    int loopsLeft;
    float left;
    float right;
  };
  static void render(Voice& v, float* acc, size_t frames);

  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  VoiceId nextId_ = 1;
};

}  // namespace platform
