#pragma once
// MP3 bytes to sound with mpg123: the length in milliseconds (a scan of the
// frames, no decoding) and the decoded samples, resampled to PcmData::kRate.
// Bytes that hold no MP3 frames give a length of 0 and no samples. Decoding
// stops at maxMs of sound, so a hostile file cannot make it allocate without
// bound. Safe to call from any thread.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/runtime/PcmData.h"

namespace platform {

class Mp3Decoder {
 public:
  // Longest sound decoded: 15 minutes (about 80 MB mono, 160 MB stereo).
  static constexpr double kMaxDecodedMs = 15 * 60 * 1000;

  static double lengthMs(const uint8_t* data, size_t size);
  static std::shared_ptr<const PcmData> decode(const uint8_t* data, size_t size,
                                               double maxMs = kMaxDecodedMs);
  // Linear resampling of interleaved frames from `fromRate` to PcmData::kRate.
  static std::vector<int16_t> resample(const std::vector<int16_t>& samples, int channels, long fromRate);
};

}  // namespace platform
