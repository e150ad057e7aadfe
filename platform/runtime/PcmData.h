#pragma once
// Decoded sound: 16-bit samples at the mixer's one rate (44.1 kHz), mono or
// interleaved stereo as the source was. Made once per Sound and shared,
// read-only, by every voice that plays it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct PcmData {
  static constexpr int kRate = 44100;

  int channels = 1;  // 1 or 2
  std::vector<int16_t> samples;

  size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
  double lengthMs() const { return static_cast<double>(frames()) * 1000.0 / kRate; }
};

}  // namespace platform
