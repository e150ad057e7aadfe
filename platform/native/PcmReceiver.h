#pragma once
// Receives captured sound: 16-bit signed PCM, one channel, 44,100 samples per
// second (the recorder's one format, kSampleRate). Called on whichever thread
// captures (SDL's audio thread for a device, the main thread for a clocked
// source), one block at a time, never concurrently; the samples are valid
// only during the call.

#include <cstddef>
#include <cstdint>

namespace platform::native {

class PcmReceiver {
 public:
  static constexpr int kSampleRate = 44100;

  virtual void receive(const int16_t* samples, size_t count) = 0;

  virtual ~PcmReceiver() = default;
};

}  // namespace platform::native
