/*
 * Generates 16-bit sine samples, carrying the phase over from one fill to the next so that blocks
 * join without a jump.
 */
#include "platform/native/ToneSource.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/native/PcmReceiver.h"

namespace platform::native {

ToneSource::ToneSource(double frequency, double amplitude)
    : frequency_(frequency), amplitude_(std::clamp(amplitude, 0.0, 1.0)) {}

void ToneSource::fill(int16_t* out, size_t count) {
  const double step = 2 * std::numbers::pi * frequency_ / PcmReceiver::kSampleRate;
  for (size_t i = 0; i < count; ++i) {
    out[i] = static_cast<int16_t>(std::lround(std::sin(phase_) * amplitude_ * 32767.0));
    // Wrapping at a full turn keeps the phase small, so precision does not fade in a long tone.
    phase_ = std::fmod(phase_ + step, 2 * std::numbers::pi);
  }
}

}  // namespace platform::native
