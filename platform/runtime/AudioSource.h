#pragma once
// The samples of one mixer voice: 16-bit frames at AudioMixer::kRate, one or
// two interleaved channels, from the voice's start position on.
//
// Used by one thread at a time: made on the main thread, then read only by
// the output's thread (inside AudioMixer::mix) until the main thread removes
// the voice. read() and rewind() must not block or call out of the source.

#include <cstddef>
#include <cstdint>

namespace platform {

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual int channels() const = 0;
  // Writes up to `frames` frames into out; fewer only at the end.
  virtual size_t read(int16_t* out, size_t frames) = 0;
  // Back to the start position.
  virtual void rewind() = 0;
};

}  // namespace platform
